#pragma once
// A progress object that records its calls and can cancel at a chosen step.

#include <string>
#include <vector>

#include "MeshSimplifierAdapter/SimplifierProgress.h"

namespace mstest {

class RecordingProgress : public SimplifierProgress {
public:
    void BeforeUpdate() override { calls.push_back("BeforeUpdate"); }
    void AfterTriangulate() override { calls.push_back("AfterTriangulate"); }
    void BeforeSimplify(int triangleCount, int target) override
    {
        calls.push_back("BeforeSimplify");
        simplifyCount = triangleCount;
        simplifyTarget = target;
    }
    bool Step(int triangleCount) override
    {
        if (calls.empty() || calls.back() != "Step")
            calls.push_back("Step");
        stepCounts.push_back(triangleCount);
        return static_cast<int>(stepCounts.size()) < stopAtStep || stopAtStep < 0;
    }
    void AfterSimplify() override { calls.push_back("AfterSimplify"); }
    void BeforeBuild() override { calls.push_back("BeforeBuild"); }
    void AfterBuild() override { calls.push_back("AfterBuild"); }

    // Step returns false at this call (1 = the first); negative never stops.
    int stopAtStep = -1;
    std::vector<std::string> calls;  // consecutive Step calls appear once
    std::vector<int> stepCounts;
    int simplifyCount = -1;
    int simplifyTarget = -1;
};

}  // namespace mstest

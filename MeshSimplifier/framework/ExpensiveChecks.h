#pragma once
// The bookkeeping checks a family's loop runs in the expensive-checks build (MS_EXPENSIVE_CHECKS;
// in other builds every call here does nothing and costs nothing).
//
// A family's check walks every pair, so running it after every step would make large runs
// quadratic. It runs on meshes up to kLimit triangles: after set-up; after every step up to
// kEveryStepLimit triangles and after every (triangles / kEveryStepLimit)-th step above, so that
// the checking of a run grows linearly with its size; and after the last step. A broken link
// stays broken, so a later check still finds it. Any problem is written to stderr and aborts.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#ifdef MS_EXPENSIVE_CHECKS
#include <cstdio>
#include <cstdlib>
#endif

namespace MO {

class ExpensiveChecks {
public:
    static constexpr std::int32_t kLimit = 20000;
    static constexpr std::int32_t kEveryStepLimit = 250;

    // family names the checker in the messages; initialTriangles is the run's input size.
    ExpensiveChecks(const char* family, std::int32_t initialTriangles)
        : family_(family),
          active_(initialTriangles <= kLimit),
          interval_(std::max<std::int32_t>(1, initialTriangles / kEveryStepLimit))
    {
    }

    // check: a callable returning the problems found, empty when none.
    template <class Check>
    void AfterSetUp(const Check& check)
    {
        if (Enabled() && active_)
            AbortIfAny(check(), "after set-up");
    }
    template <class Check>
    void AfterStep(const Check& check)
    {
        if (Enabled() && active_ && ++steps_ % interval_ == 0)
            AbortIfAny(check(), "after a contraction step");
    }
    template <class Check>
    void AfterLoop(const Check& check)
    {
        if (Enabled() && active_ && steps_ % interval_ != 0)
            AbortIfAny(check(), "after the last contraction step");
    }

private:
    static constexpr bool Enabled()
    {
#ifdef MS_EXPENSIVE_CHECKS
        return true;
#else
        return false;
#endif
    }

    void AbortIfAny(const std::vector<std::string>& problems, const char* where) const
    {
#ifdef MS_EXPENSIVE_CHECKS
        if (problems.empty())
            return;
        std::fprintf(stderr, "%s: bookkeeping broken %s:\n", family_, where);
        for (const std::string& problem : problems)
            std::fprintf(stderr, "  %s\n", problem.c_str());
        std::abort();
#else
        (void)problems;
        (void)where;
#endif
    }

    [[maybe_unused]] const char* family_;
    bool active_;
    std::int32_t interval_;
    std::int64_t steps_ = 0;
};

}  // namespace MO

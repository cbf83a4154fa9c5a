#pragma once
// The two simplifier families as types, for typed test suites: each names its own factory and
// the other family's, so that a suite can hand a family a mesh it does not own. n2 appears twice,
// as it runs by default and with best quality, since every promise holds for both.

#include <string>
#include <type_traits>

#include "n2/MeshSimplifier_n2Factory.h"
#include "withalltests/MeshSimplifierWithAllTestsFactory.h"

namespace conformance {

struct N2Family {
    using Factory = MO::MeshSimplifier_n2Factory;
    using OtherFactory = MO::MeshSimplifierWithAllTestsFactory;
};

// n2's factory set to best quality.
class MeshSimplifier_n2BestFactory : public MO::MeshSimplifier_n2Factory {
public:
    MeshSimplifier_n2BestFactory() : MeshSimplifier_n2Factory(MO::SimplifierQuality::kBest) {}
};

struct N2BestFamily {
    using Factory = MeshSimplifier_n2BestFactory;
    using OtherFactory = MO::MeshSimplifierWithAllTestsFactory;
};

struct WithAllTestsFamily {
    using Factory = MO::MeshSimplifierWithAllTestsFactory;
    using OtherFactory = MO::MeshSimplifier_n2Factory;
};

// Test names: "N2", "N2Best" and "WithAllTests".
class FamilyNames {
public:
    template <typename Family>
    static std::string GetName(int /*index*/)
    {
        if (std::is_same<Family, N2Family>::value)
            return "N2";
        return std::is_same<Family, N2BestFamily>::value ? "N2Best" : "WithAllTests";
    }
};

}  // namespace conformance

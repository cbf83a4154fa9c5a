#pragma once
// The two simplifier families as types, for typed test suites: each names its own factory and
// the other family's, so that a suite can hand a family a mesh it does not own.

#include <string>
#include <type_traits>

#include "n2/MeshSimplifier_n2Factory.h"
#include "withalltests/MeshSimplifierWithAllTestsFactory.h"

namespace conformance {

struct N2Family {
    using Factory = MO::MeshSimplifier_n2Factory;
    using OtherFactory = MO::MeshSimplifierWithAllTestsFactory;
};

struct WithAllTestsFamily {
    using Factory = MO::MeshSimplifierWithAllTestsFactory;
    using OtherFactory = MO::MeshSimplifier_n2Factory;
};

// Test names: "N2" and "WithAllTests".
class FamilyNames {
public:
    template <typename Family>
    static std::string GetName(int /*index*/)
    {
        return std::is_same<Family, N2Family>::value ? "N2" : "WithAllTests";
    }
};

}  // namespace conformance

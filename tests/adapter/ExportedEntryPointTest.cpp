// Loads the shared library as a host would and calls the exported names.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

#include "HostSurfaces.h"
#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"

namespace {

using EntryPoint = decltype(&QSlimSimplifierAdapter);
using SettingsEntryPoint = decltype(&QSlimSimplifierAdapterWithSettings);

// Loads the shared library by path, finds the plain entry point by name, and checks that a sphere
// is simplified to a quarter of its count.
TEST(ExportedEntryPointTest, LoadsAndSimplifiesThroughTheUnmangledName)
{
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here with dlerror's
    // text; RTLD_LOCAL keeps the library's symbols out of global lookup.
    void* library = dlopen(MESHSIMPLIFIER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // The lookup succeeds only if the name is exported without C++ mangling; the result is cast to
    // the header's declared type.
    auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "QSlimSimplifierAdapter"));
    ASSERT_NE(entry, nullptr) << dlerror();

    auto surface = mstest::MakeSurface(mstest::MakeSphere(12, 16));
    const int before = surface->GetFacetCount();
    int status = -1;
    std::unique_ptr<G3Surface> result(
        entry(surface.get(), 1, &status, before / 4, 0.0, 0, 0, nullptr));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(status, 1);
    // At most a quarter of the sphere's facets remain, and at least one.
    EXPECT_LE(result->GetFacetCount(), before / 4);
    EXPECT_GT(result->GetFacetCount(), 0);
    // The library stays loaded: its object pools live as long as the process, and unloading it
    // would only make them unreachable.
}

// Same run through the entry point that also takes a settings structure.
TEST(ExportedEntryPointTest, LoadsAndSimplifiesWithSettingsThroughTheUnmangledName)
{
    void* library = dlopen(MESHSIMPLIFIER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry =
        reinterpret_cast<SettingsEntryPoint>(dlsym(library, "QSlimSimplifierAdapterWithSettings"));
    ASSERT_NE(entry, nullptr) << dlerror();

    // The first field holds the structure's size as the caller compiled it; the second asks for
    // QSLIM_QUALITY_BEST.
    const QSlimSettings settings{static_cast<int>(sizeof(QSlimSettings)), QSLIM_QUALITY_BEST};
    auto surface = mstest::MakeSurface(mstest::MakeSphere(12, 16));
    const int before = surface->GetFacetCount();
    int status = -1;
    std::unique_ptr<G3Surface> result(
        entry(surface.get(), 1, &status, before / 4, 0.0, 0, 0, nullptr, &settings));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_LE(result->GetFacetCount(), before / 4);
    EXPECT_GT(result->GetFacetCount(), 0);
}

}  // namespace

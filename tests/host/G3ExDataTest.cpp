// Geometry library: extended data and its copy through a provider.

#include <gtest/gtest.h>

#include "SurfaceBuilder.h"

namespace {

using namespace host_test;

G3ExData Sample()
{
    G3ExData data;
    data.materialId = 7;
    data.rgba = 0xFF8000C0u;
    data.name = "painted";
    return data;
}

TEST(G3ExDataTest, NewObjectsHaveDefaultData)
{
    G3Point p(0, 0, 0);
    EXPECT_TRUE(p.GetExData().IsDefault());
    EXPECT_EQ(p.GetExData().materialId, -1);
    EXPECT_EQ(p.GetExDataProvider(), nullptr);
    EXPECT_FALSE(Sample().IsDefault());
}

// The exact sequence used when a new facet takes over the data of its source facet.
TEST(G3ExDataTest, SetOpenSetNullCopiesTheSourceDataAndLeavesNoProvider)
{
    BuiltSurface source = BuildSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    BuiltSurface target = BuildSurface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    G3Facet* s = source.facets[0];
    G3Facet* f = target.facets[0];
    s->SetExData(Sample());

    f->ProviderSetExData(s);
    EXPECT_TRUE(f->GetExData().IsDefault());  // setting the provider alone copies nothing
    EXPECT_TRUE(f->ProviderOpenExData(f));
    f->ProviderSetExData(nullptr);

    EXPECT_EQ(f->GetExData(), Sample());
    EXPECT_EQ(f->GetExDataProvider(), nullptr);
    EXPECT_EQ(s->GetExData(), Sample());
    EXPECT_EQ(s->GetExDataProvider(), nullptr);

    // The copy is independent of the source from then on, also once the source is gone.
    G3ExData changed = Sample();
    changed.materialId = 99;
    s->SetExData(changed);
    EXPECT_EQ(f->GetExData(), Sample());
    source.surface.reset();
    EXPECT_EQ(f->GetExData().name, "painted");
}

TEST(G3ExDataTest, OpenWithoutProviderOrTargetChangesNothing)
{
    G3Point a(0, 0, 0);
    G3Point b(1, 1, 1);
    b.SetExData(Sample());
    EXPECT_FALSE(b.ProviderOpenExData(&b));
    EXPECT_EQ(b.GetExData(), Sample());

    a.SetExData(Sample());
    b.SetExData(G3ExData());
    b.ProviderSetExData(&a);
    EXPECT_FALSE(b.ProviderOpenExData(nullptr));
    EXPECT_TRUE(b.GetExData().IsDefault());
}

TEST(G3ExDataTest, OpenCanCopyOntoAnotherTargetAndFromItself)
{
    G3Point provider(0, 0, 0);
    G3Point holder(1, 0, 0);
    G3Point other(2, 0, 0);
    provider.SetExData(Sample());
    holder.ProviderSetExData(&provider);
    EXPECT_TRUE(holder.ProviderOpenExData(&other));
    EXPECT_EQ(other.GetExData(), Sample());
    EXPECT_TRUE(holder.GetExData().IsDefault());

    provider.ProviderSetExData(&provider);
    EXPECT_TRUE(provider.ProviderOpenExData(&provider));
    EXPECT_EQ(provider.GetExData(), Sample());
}

// Copies made through a provider, changed or reset one by one, never show through each other.
TEST(G3ExDataTest, CopiesStayIndependentWhenChangedOrReset)
{
    G3Point provider(0, 0, 0);
    G3Point copies[3] = {G3Point(1, 0, 0), G3Point(2, 0, 0), G3Point(3, 0, 0)};
    provider.SetExData(Sample());
    for (G3Point& copy : copies) {
        copy.ProviderSetExData(&provider);
        ASSERT_TRUE(copy.ProviderOpenExData(&copy));
        copy.ProviderSetExData(nullptr);
    }
    G3ExData changed = Sample();
    changed.name = "repainted";
    copies[0].SetExData(changed);
    copies[1].SetExData(G3ExData());
    EXPECT_EQ(copies[0].GetExData(), changed);
    EXPECT_TRUE(copies[1].GetExData().IsDefault());
    EXPECT_EQ(copies[2].GetExData(), Sample());
    EXPECT_EQ(provider.GetExData(), Sample());
    provider.SetExData(Sample());  // the same value again
    EXPECT_EQ(provider.GetExData(), Sample());
}

}  // namespace

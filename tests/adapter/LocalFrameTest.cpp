// The simplifier's frame: centred on the bounding box, and scaled by a power of two only when the
// box lies far from unit size, so that ordinary surfaces keep their results bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "MeshSimplifierAdapter/LocalFrame.h"

namespace {

using MO::LocalFrame;

// The frame of the box [centre - half, centre + half] on every axis.
LocalFrame FrameOf(double centre, double half)
{
    const double low[3] = {centre - half, centre - half, centre - half};
    const double high[3] = {centre + half, centre + half, centre + half};
    return LocalFrame::AroundBox(low, high);
}

TEST(LocalFrame, OnlyBoxesFarFromUnitSizeAreScaled)
{
    const double below = std::nextafter(std::ldexp(1.0, -65), 0.0);
    const double top = std::nextafter(std::ldexp(1.0, 64), 0.0);
    const struct {
        double half;
        int exponent;
    } cases[] = {
        {1.0, 0},
        {1e-12, 0},
        {1e12, 0},
        {std::ldexp(1.0, -65), 0},  // the lowest half extent kept
        {below, 65},                // just below it: brought to [0.5, 1)
        {top, 0},                   // the highest kept
        {std::ldexp(1.0, 64), -65},
        {1e-100, 332},
        {1e-310, 1029},
        {1e300, -997},
        {0.0, 0},  // a single point has no size to bring anywhere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("half extent " + std::to_string(c.half));
        const LocalFrame frame = FrameOf(0.0, c.half);
        EXPECT_EQ(frame.exponent, c.exponent);
        if (c.half > 0.0) {
            const double scaled = std::ldexp(c.half, frame.exponent);
            if (frame.exponent != 0) {
                EXPECT_GE(scaled, 0.5);
                EXPECT_LT(scaled, 1.0);
            }
        }
    }
}

TEST(LocalFrame, TheBoxExtentNeverOverflows)
{
    const double max = std::numeric_limits<double>::max();
    const double low[3] = {-max, -max, 0.0};
    const double high[3] = {max, max, 1.0};
    const LocalFrame frame = LocalFrame::AroundBox(low, high);
    EXPECT_EQ(frame.origin.x, 0.0);
    EXPECT_EQ(frame.origin.z, 0.5);
    EXPECT_EQ(frame.exponent, -1024);
    const double corner[3] = {max, -max, 1.0};
    const MO::Vec4 local = frame.ToLocal(corner);
    EXPECT_TRUE(std::isfinite(local.x));
    EXPECT_LT(local.x, 1.0);
    EXPECT_EQ(frame.ToHost(local).x, max);
    EXPECT_EQ(frame.ToHost(local).y, -max);
}

// Unscaled, the frame is a plain translation; scaled, a point comes back exactly when its local
// coordinates are exact (every point of a box that is not huge, and every corner of a huge one).
TEST(LocalFrame, PointsComeBackFromTheFrame)
{
    const struct {
        double centre;
        double half;
    } boxes[] = {{0.0, 1.0}, {12345.678, 0.25}, {3e-118, 1e-120}, {0.0, 1e-310}, {-1e300, 1e299}};
    for (const auto& box : boxes) {
        SCOPED_TRACE("centre " + std::to_string(box.centre) + " half " + std::to_string(box.half));
        const LocalFrame frame = FrameOf(box.centre, box.half);
        const double p[3] = {box.centre + box.half, box.centre - box.half * 0.5, box.centre};
        const MO::Vec4 local = frame.ToLocal(p);
        EXPECT_EQ(local.w, 1.0);
        const MO::Vec4 back = frame.ToHost(local);
        if (frame.exponent == 0) {
            EXPECT_EQ(local.x, p[0] - frame.origin.x);
            EXPECT_EQ(back.x, local.x + frame.origin.x);
        }
        EXPECT_NEAR(back.x, p[0], std::fabs(p[0]) * 1e-15);
        EXPECT_NEAR(back.y, p[1], std::fabs(p[1]) * 1e-15);
        EXPECT_NEAR(back.z, p[2], std::fabs(p[2]) * 1e-15);
    }
}

}  // namespace

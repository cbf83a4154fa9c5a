#pragma once
// How hard a simplifier works for a result close to its input.
//
// kStandard is the scheme as the library has always run it: targets on the segment between a
// pair's vertices, every face plane of weight 1. kBest places a target at the point of least
// error of the pair's quadric when that point is well defined and near the pair, else exactly at
// the segment's least error, weighs face planes by their triangle's area, so that large flat
// regions pull harder than slivers, holds borders by where targets may go rather than by
// constraint planes heavy enough to drown every cost in rounding, and refuses contractions that
// turn a triangle by more than 60 degrees.

namespace MO {

enum class SimplifierQuality { kStandard = 0, kBest = 1 };

}  // namespace MO

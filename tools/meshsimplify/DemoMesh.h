#pragma once
// The built-in demo mesh, used when the program is run without an input file.
//
// A wavy annulus (a ring-shaped height field, 200 units across) of 250 x 400 quads, 200,000
// triangles once triangulated: smooth waves and a round bump, a V-shaped groove around the ring and
// four radial ridges (sharp creases along grid lines), and two open borders, the outer and the
// inner circle, whose height varies along their length, so that freeing, keeping or locking the
// border gives visibly different results. The groove's faces carry the material "groove", all
// others "surface". Deterministic: the same bits on every run.

#include "PolygonMesh.h"

PolygonMesh BuildDemoMesh();

#pragma once
// How much G3Surface::Update checks while it rebuilds the edges. A plain int so that any value
// may be passed; the named values mark the thresholds.
//
//   <= 0        rebuild the edges only; the check report is all zero.
//   1 .. 1000   also count topological defects: degenerate sides (a side from a vertex to
//               itself), non-manifold sides (an undirected side carried by three or more
//               facets) and misoriented sides (two facets running the same way along a side).
//   > 1000      also count geometric defects: unused vertices and zero-area facets. 1001 is the
//               level the simplifier asks for on the surfaces it builds.
//
// Checking never changes the surface and never fails; it only fills G3CheckReport.
typedef int CHECK_LEVEL;

constexpr CHECK_LEVEL CHECK_LEVEL_NONE = 0;
constexpr CHECK_LEVEL CHECK_LEVEL_TOPOLOGY = 1;
constexpr CHECK_LEVEL CHECK_LEVEL_FULL = 1001;

#pragma once
// How a requested target becomes the entry point's targetTris and percentMode arguments. Shared
// by the command-line program and the Python module, so that both ask the library for the same.

enum class TargetKind { Ratio, Percent, Triangles };

struct EntryPointTarget {
    int targetTriangles = 0;
    int percentMode = 0;  // 1: the entry point takes the percentage itself
};

// Ratio: floor(ratio * inputTriangles), the triangles after triangulation; Percent: left to the
// entry point's percentage mode; Triangles: targetTriangles as given. ratio lies in [0, 1] and
// inputTriangles in [0, INT_MAX], so the ratio's target fits an int.
EntryPointTarget TargetFor(TargetKind kind, double ratio, int targetTriangles,
                           long long inputTriangles);

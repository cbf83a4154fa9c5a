#pragma once
// --html: one self-contained page per job that shows the input and the result side by side
// (one camera for both, a wireframe switch), the result coloured by its distance to the input
// with a legend in model units, and a table of counts, border mode, status, times and error
// figures. The page's script (three.js and the viewer, report/) is bundled and embedded at
// build time; the meshes go in as base64 of little-endian Float32/Uint32 arrays. The page
// needs no network.

#include <ostream>
#include <string>
#include <vector>

#include "MeasuredError.h"
#include "SurfaceDistance.h"

// What the page's table shows about one run.
struct PageFacts {
    std::string input;   // the input's path or description
    std::string output;  // the output's path
    std::string border;  // free, keep or lock
    int status = 0;      // the entry point's status word
    bool interrupted = false;
    long long inputVertices = 0;
    long long inputFaces = 0;
    long long inputTriangles = 0;
    int droppedFaces = 0;
    int target = -1;
    long long outputVertices = 0;
    long long outputTriangles = 0;
    double loadSeconds = 0.0;
    double simplifySeconds = 0.0;
    double prepareSeconds = 0.0;
    double contractSeconds = 0.0;
    double buildSeconds = 0.0;
    double writeSeconds = 0.0;
    MeasuredError distance;
};

// False in a build configured without npm: three.js could not be embedded.
bool HtmlReportAvailable();
// The usage message for --html in such a build.
std::string HtmlReportUnavailableReason();

// Writes the page to out. output's triangles match triangleDistance one to one. Empty on
// success, else the problem (the stream's own state is the caller's to check).
std::string WriteHtmlReport(std::ostream& out, const PageFacts& facts, const CompactMesh& input,
                            const CompactMesh& output, const std::vector<float>& triangleDistance);

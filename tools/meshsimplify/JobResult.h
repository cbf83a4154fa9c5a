#pragma once
// What one job did: counts, status, phase times, the measured error and any message.

#include <string>

#include "MeasuredError.h"

struct JobResult {
    std::string input;  // the input path, or a description of the demo mesh
    std::string output;
    bool ok = false;      // the output was written
    std::string error;    // "<file>: <problem>" when not ok
    std::string warning;  // "<file>: <what was ignored>", or empty

    int status = 0;            // the entry point's status word
    bool interrupted = false;  // stopped by an interrupt; a written output is partial
    // Not interrupted, yet ended above the target: no contraction left keeps the surface valid.
    bool stoppedAboveTarget = false;
    long long inputVertices = 0;
    long long inputFaces = 0;
    long long inputTriangles = 0;  // after triangulation
    int droppedFaces = 0;
    int target = -1;  // the target the library used
    long long outputVertices = 0;
    long long outputTriangles = 0;

    double loadSeconds = 0.0;
    double simplifySeconds = 0.0;  // the whole entry point call, of which:
    double prepareSeconds = 0.0;   //   update, triangulation and conversion
    double contractSeconds = 0.0;  //   the contraction loop
    double buildSeconds = 0.0;     //   building the result surface
    double writeSeconds = 0.0;
    // In blocks (blocks > 0): prepare, contract and build above are the second pass's.
    long long blocks = 0;
    int blockWorkers = 0;
    double partitionSeconds = 0.0;
    double firstPassSeconds = 0.0;
    double stitchSeconds = 0.0;
    double secondPassSeconds = 0.0;

    MeasuredError distance;  // --error
    std::string page;        // --html: the page written, or empty
    double pageSeconds = 0.0;
};

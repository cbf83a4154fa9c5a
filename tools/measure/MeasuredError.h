#pragma once
// What --error measured for one job (ErrorReport.h measures and reports it).

#include <cstdint>
#include <string>

#include "SurfaceDistance.h"

struct MeasuredError {
    bool measured = false;
    std::string note;                // why nothing was measured, when asked and not measured
    bool interrupted = false;        // an interrupt stopped the measurement (or the page)
    OneSidedDistance inputToOutput;  // from the input's surface to the result's
    OneSidedDistance outputToInput;  // from the result's surface to the input's
    double hausdorff = 0.0;          // the larger of the two maxima
    double diagonal = 0.0;           // the input's bounding-box diagonal
    long long samples = 0;           // area samples per direction
    std::uint64_t seed = 0;
    double seconds = 0.0;  // the measurement's wall time
};

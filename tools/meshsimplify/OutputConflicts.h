#pragma once
// The files a run writes (each output, its companion .mtl or .bin, each page) may not be one of
// its inputs nor another file it writes: checked before any work, as a usage error. An output
// may replace its own input (simplifying in place), and two batch inputs of one file name are
// left to the batch (the second is refused on its own).

#include <string>

#include "Options.h"

// The output a run without input files (the built-in demo mesh) writes.
std::string DemoOutputPath(const Options& options);

// Empty when the run's files are apart, else the message.
std::string OutputConflict(const Options& options);

#pragma once
// Simplifies several files at once on worker threads. Each input's output goes to the output
// folder under the input's file name. A failed file is reported and does not stop the others;
// after an interrupt, running jobs write their partial results and no new job starts.
//
// The library may be called from several threads: its pools are thread-safe and it keeps no
// other state between calls (the trace settings, which are process-wide, are set before).

#include <functional>
#include <string>
#include <vector>

#include "SimplifyJob.h"

// Returns one result per input, in input order. onDone is called once per job as it ends, one
// call at a time (from the worker threads). settings.bar must be null.
std::vector<JobResult> RunBatch(const std::vector<std::string>& inputs,
                                const std::string& outputDir, const JobSettings& settings,
                                int workers, const std::function<void(const JobResult&)>& onDone);

// The output path of an input in a batch: outputDir / the input's file name.
std::string BatchOutputPath(const std::string& input, const std::string& outputDir);

#pragma once
// One simplification from start to finish: load (from a file, or take a mesh built in memory),
// simplify through the library's entry point, write the result. Never throws; every failure
// ends up in the result with a message.

#include <string>

#include "JobResult.h"
#include "JobSettings.h"
#include "Options.h"
#include "PolygonMesh.h"

JobSettings SettingsFrom(const Options& options);

// Reads input, simplifies, writes output (staged: never a partial file).
JobResult RunFileJob(const std::string& input, const std::string& output,
                     const JobSettings& settings);

// As RunFileJob, for a mesh already in memory; label names it in messages, loadSeconds is the
// time it took to make.
JobResult RunMeshJob(const std::string& label, PolygonMesh mesh, double loadSeconds,
                     const std::string& output, const JobSettings& settings);

#pragma once
// What the program reports about its jobs: a few lines per run for people, one line per file
// in a batch, or JSON for programs.

#include <cstdio>
#include <string>
#include <vector>

#include "SimplifyJob.h"
#include "StatusText.h"

// For a run that stopped above its target: where it stopped, and why, in a user's words (with
// what would allow more where an option would). Empty for any other run.
std::string StopNote(const JobResult& result, const std::string& border);

// Peak resident memory of this process so far, in MiB.
double PeakMemoryMiB();

// The summary of one successful run: counts, target, status, phase times, peak memory.
void PrintSummary(std::FILE* out, const JobResult& result, const std::string& border);

// One line for a file of a batch, success or failure.
std::string BatchLine(const JobResult& result);

// A JSON document: for a single run the object of its job, for a batch an object with "files"
// (one object per job, in input order) and the totals.
void PrintJson(std::FILE* out, const std::vector<JobResult>& results, bool batch,
               const std::string& border);

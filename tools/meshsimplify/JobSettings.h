#pragma once
// How one job runs: the target, the border mode, what to measure and where its page goes.

#include <atomic>
#include <functional>
#include <string>

#include "SimplifyTarget.h"

class ProgressBar;
struct JobResult;

struct JobSettings {
    TargetKind targetKind = TargetKind::Ratio;
    double ratio = 0.5;
    double percent = 50.0;
    int targetTriangles = 0;
    int qslimType = 2;
    bool best = false;      // --quality best
    bool weld = false;      // weld vertices at one position in OBJ, OFF and PLY inputs too
    long long blocks = -1;  // --blocks: -1 auto, 0 off, else triangles per block
    int blockWorkers = 1;   // threads of the first pass in blocks
    const std::atomic<bool>* cancel = nullptr;  // read by Step; not owned
    ProgressBar* bar = nullptr;                 // not owned; null for none
    // When set, called on the job's thread as soon as an interrupt is found before the first
    // contraction, with the job's result (nothing written); it reports and ends the process,
    // sparing the library the result surface it would otherwise build and the job discard.
    // Unset (a batch): the job returns that result.
    std::function<void(const JobResult&)> endIfInterruptedInSetUp;

    bool measureError = false;   // --error: measure the result against the input
    long long errorSamples = 0;  // area samples per direction; 0: the default
    int errorThreads = 0;        // threads of the measurement; 0: all cores
    std::string page;            // --html: this job's page, or empty
    std::string pageDir;         // a batch's --html folder: one page per input (BatchRunner)
};

#pragma once
// One simplification from start to finish: load (from a file, or take a mesh built in memory),
// simplify through the library's entry point, write the result. Never throws; every failure
// ends up in the result with a message.

#include <atomic>
#include <functional>
#include <string>

#include "MeasuredError.h"
#include "Options.h"
#include "PolygonMesh.h"

class ProgressBar;
struct JobResult;

struct JobSettings {
    TargetKind targetKind = TargetKind::Ratio;
    double ratio = 0.5;
    double percent = 50.0;
    int targetTriangles = 0;
    int qslimType = 2;
    bool weld = false;  // weld vertices at one position in OBJ, OFF and PLY inputs too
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

JobSettings SettingsFrom(const Options& options);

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

    MeasuredError distance;  // --error
    std::string page;        // --html: the page written, or empty
    double pageSeconds = 0.0;
};

// Reads input, simplifies, writes output (staged: never a partial file).
JobResult RunFileJob(const std::string& input, const std::string& output,
                     const JobSettings& settings);

// As RunFileJob, for a mesh already in memory; label names it in messages, loadSeconds is the
// time it took to make.
JobResult RunMeshJob(const std::string& label, PolygonMesh mesh, double loadSeconds,
                     const std::string& output, const JobSettings& settings);

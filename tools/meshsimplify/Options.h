#pragma once
// The command line: what to read, where to write, how far to simplify and how to report.

#include <string>
#include <vector>

#include "SimplifyTarget.h"

struct Options {
    std::vector<std::string> inputs;  // none: simplify the built-in demo mesh
    std::string output;               // -o: the output file of a single input or of the demo
    std::string outputDir;            // --output-dir: one output per input, same file name

    TargetKind targetKind = TargetKind::Ratio;
    double ratio = 0.5;       // fraction of the triangles to keep, 0..1
    double percent = 50.0;    // the entry point's percentage mode, 0..100
    int targetTriangles = 0;  // --target

    std::string border = "keep";       // free, keep or lock
    int qslimType = 2;                 // 1, 2 or 4, from border
    std::string quality = "standard";  // standard or best

    bool weld = false;                // --weld: merge OBJ/OFF/PLY vertices at one position
    std::string blocksText = "auto";  // --blocks auto|off|N
    long long blocks = -1;            // from blocksText: -1 auto, 0 off, N triangles per block
    bool quiet = false;
    bool json = false;
    bool trace = false;
    int jobs = 1;  // batch workers; a single run's first-pass workers in blocks

    // How far the result is from the input (ErrorReport.h).
    bool error = false;          // --error (also set by --html and --error-samples)
    long long errorSamples = 0;  // --error-samples: area samples per direction; 0: default
    std::string html;            // --html: the page of a single run; in a batch, a folder
};

struct ParsedOptions {
    bool run = false;  // false: exit with exitCode (help, version or a usage error)
    int exitCode = 0;
    Options options;
};

// Parses argv with CLI11. Prints help and version text to stdout, usage errors (one line,
// naming the option and the problem) to stderr; those end with exit code 0 or 2.
ParsedOptions ParseOptions(int argc, char** argv);

constexpr int kUsageExitCode = 2;

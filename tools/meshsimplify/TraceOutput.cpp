/*
 * Routes the library's diagnostic trace to stderr, with one mutex keeping each printed line whole.
 * The second trace setting is always switched off, and a sink is installed only when tracing is
 * on.
 */
#include "TraceOutput.h"

#include <cstdio>
#include <mutex>

#include "OvDebugApi/OvDebugApi.h"

namespace {

std::mutex lineMutex;

void PrintLine(void*, const char* file, int line, const char* message, int level)
{
    // Batch workers may trace at once; keep each line whole.
    std::lock_guard<std::mutex> lock(lineMutex);
    // A level of 0 prints without the "[level N]" tag.
    if (level != 0)
        std::fprintf(stderr, "trace: %s(%d): [level %d] %s\n", file, line, level, message);
    else
        std::fprintf(stderr, "trace: %s(%d): %s\n", file, line, message);
}

}  // namespace

void ConfigureTrace(bool on)
{
    OvDebugSetEnable(on);
    OvRWDebugSetEnable(false);
    if (on)
        OvDebugSetSink(PrintLine, nullptr);
}

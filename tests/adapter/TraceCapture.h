/*
 * Construction turns tracing on or off by the two flags, installs Sink with this object as its
 * context and resets the query counts; destruction removes the sink and turns both flags off, so
 * lines holds what was traced in between, in arrival order.
 */
#pragma once
// Captures the host trace library's lines and controls its settings for one test.

#include <string>
#include <vector>

#include "OvDebugApi/OvDebugApi.h"

namespace mstest {

struct TraceLine {
    std::string file;
    int line;
    std::string message;
    int level;
};

class TraceCapture {
public:
    explicit TraceCapture(bool enable = true, bool enableSecond = false)
    {
        OvDebugSetEnable(enable);
        OvRWDebugSetEnable(enableSecond);
        OvDebugSetSink(&TraceCapture::Sink, this);
        OvDebugResetQueryCounts();
    }
    ~TraceCapture()
    {
        OvDebugSetSink(nullptr, nullptr);
        OvDebugSetEnable(false);
        OvRWDebugSetEnable(false);
    }
    // Copying is deleted because the library holds this object's address as the sink context, and
    // a copy's destructor would unhook the original's sink.
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const TraceLine& l : lines)
            out.push_back(l.message);
        return out;
    }

    std::vector<TraceLine> lines;

private:
    // Takes self from the context given at construction; file and message are copied into strings,
    // so they need only live for this call.
    static void Sink(void* self, const char* file, int line, const char* message, int level)
    {
        static_cast<TraceCapture*>(self)->lines.push_back({file, line, message, level});
    }
};

}  // namespace mstest

/*
 * Keeps both trace settings in one lazily built object of atomics, counts queries in two separate
 * atomics, and sends lines through a replaceable sink guarded by a recursive mutex. The setters
 * touch the same settings object as the getters, so the environment is still read on the first
 * setter call before the override is stored. OvDebugLine and OvDebugSetSink take the same lock, so
 * a sink is swapped only between lines.
 */
#include "OvDebugApi/OvDebugApi.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

bool EnvironmentSwitch(const char* name) {
    const char* value = std::getenv(name);
    // Unset, empty and "0" mean off; any other value, such as "1" or "no", means on.
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

struct Settings {
    std::atomic<bool> debug;
    std::atomic<bool> rwDebug;
    Settings() : debug(EnvironmentSwitch("OVDEBUG")), rwDebug(EnvironmentSwitch("OVRWDEBUG")) {}
};

// Function-local static: the environment is read on first use, and its initialisation is
// thread-safe.
Settings& GetSettings() {
    static Settings settings;
    return settings;
}

std::atomic<std::uint64_t> debugQueries{0};
std::atomic<std::uint64_t> rwDebugQueries{0};

void DefaultSink(void* /*userData*/, const char* file, int line, const char* message, int level) {
    // One fprintf per line keeps lines from different threads apart on most C runtimes.
    if (level == 0) {
        std::fprintf(stderr, "%s(%d): %s\n", file, line, message);
    } else {
        std::fprintf(stderr, "%s(%d): [level %d] %s\n", file, line, level, message);
    }
}

struct SinkState {
    // Recursive so that a sink may trace or replace itself from inside its own call.
    std::recursive_mutex mutex;
    OvDebugSinkFn sink = &DefaultSink;
    void* userData = nullptr;
};

SinkState& GetSinkState() {
    static SinkState state;
    return state;
}

}  // namespace

bool OvDebugGetEnable() {
    // Relaxed ordering is enough: the counter orders nothing else, only its total matters.
    debugQueries.fetch_add(1, std::memory_order_relaxed);
    return GetSettings().debug.load();
}

bool OvRWDebugGetEnable() {
    rwDebugQueries.fetch_add(1, std::memory_order_relaxed);
    return GetSettings().rwDebug.load();
}

void OvDebugLine(const char* file, int line, const char* message, int level) {
    SinkState& state = GetSinkState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // The lock is held across the sink call, so lines never interleave; the recursive mutex lets
    // the sink call back in from the same thread.
    state.sink(state.userData, file != nullptr ? file : "", line, message != nullptr ? message : "",
               level);
}

void OvDebugSetEnable(bool enable) {
    GetSettings().debug.store(enable);
}

void OvRWDebugSetEnable(bool enable) {
    GetSettings().rwDebug.store(enable);
}

void OvDebugSetSink(OvDebugSinkFn sink, void* userData) {
    SinkState& state = GetSinkState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.sink = sink != nullptr ? sink : &DefaultSink;
    // Clearing userData with a null sink keeps the default sink from holding a caller's pointer.
    state.userData = sink != nullptr ? userData : nullptr;
}

std::uint64_t OvDebugGetEnableQueryCount() {
    return debugQueries.load();
}

std::uint64_t OvRWDebugGetEnableQueryCount() {
    return rwDebugQueries.load();
}

void OvDebugResetQueryCounts() {
    debugQueries.store(0);
    rwDebugQueries.store(0);
}

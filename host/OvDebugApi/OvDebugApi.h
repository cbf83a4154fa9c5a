#pragma once
// Trace library: two process-wide "tracing is on" settings and a sink for diagnostic lines.
//
// Callers ask OvDebugGetEnable (and, when it says false, OvRWDebugGetEnable) before they build
// a line, and send the line with OvDebugLine. OvDebugLine itself never consults the settings:
// whoever calls it has decided that the line is wanted.
//
// Settings. Each starts from an environment variable, read once, on the first call of any
// function of this library that touches the settings: OVDEBUG for the first, OVRWDEBUG for the
// second. A variable that is set, not empty and not "0" turns its setting on; otherwise it starts
// off. The setters override the environment from then on.
//
// Counters. Every call of OvDebugGetEnable and OvRWDebugGetEnable adds one to its own counter,
// so tests can prove which settings a caller asked and how often.
//
// Threads: every function may be called from any thread at any time.

#include <cstdint>

// Receives one line. file and message are never null (a null argument of OvDebugLine arrives
// as ""); both are valid only during the call. userData is the pointer given to OvDebugSetSink.
typedef void (*OvDebugSinkFn)(void* userData, const char* file, int line, const char* message,
                              int level);

// True when tracing is on (first setting). Counts one query.
bool OvDebugGetEnable();
// True when tracing is on (second setting). Counts one query.
bool OvRWDebugGetEnable();

// Sends one line to the sink. level is passed through to the sink; 0 is an ordinary diagnostic
// line and the only value the simplifier sends; the default sink shows other values as a tag.
// Lines reach the sink one at a time, in the order of the calls.
void OvDebugLine(const char* file, int line, const char* message, int level);

// Turn a setting on or off, overriding its environment variable. Queries are not counted.
void OvDebugSetEnable(bool enable);
void OvRWDebugSetEnable(bool enable);

// Installs the sink that receives every later line (null restores the default sink, which
// writes "file(line): message" and a newline to standard error; "file(line): [level N] message"
// for a non-zero level). Once this returns, the previous sink receives no further line. A sink
// may itself call OvDebugLine or OvDebugSetSink (from the same thread).
void OvDebugSetSink(OvDebugSinkFn sink, void* userData);

// Number of calls of OvDebugGetEnable / OvRWDebugGetEnable since the start or the last reset.
std::uint64_t OvDebugGetEnableQueryCount();
std::uint64_t OvRWDebugGetEnableQueryCount();
// Sets both counters to zero.
void OvDebugResetQueryCounts();

#pragma once
// The adapter's one trace check.
//
// DEBUG_CHECK(condition, message): when the host's tracing is on (OvDebugGetEnable, or else
// OvRWDebugGetEnable), evaluates condition and, if it is false, sends one trace line with this
// source file's name, the line of the check, message and 0. With tracing off the condition is not
// evaluated. If tracing was switched off while the line was sent, the check starts again (and then
// ends). A check never changes control flow: the code after it handles the failure.

#include "OvDebugApi/OvDebugApi.h"

namespace MO::detail {

inline bool TraceEnabled()
{
    return OvDebugGetEnable() || OvRWDebugGetEnable();
}

// The file name without its folders, so that the trace shows the source unit's own name
// whatever path the build used.
constexpr const char* UnitFileName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

}  // namespace MO::detail

#define DEBUG_CHECK(condition, message)                                                            \
    do {                                                                                           \
        while (::MO::detail::TraceEnabled()) {                                                     \
            if (!(condition))                                                                      \
                OvDebugLine(::MO::detail::UnitFileName(__FILE__), __LINE__, (message), 0);         \
            if (::MO::detail::TraceEnabled())                                                      \
                break;                                                                             \
        }                                                                                          \
    } while (0)

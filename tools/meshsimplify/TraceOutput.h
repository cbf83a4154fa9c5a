#pragma once
// The library's diagnostic trace. The trace settings are process-wide, so this is called once,
// before any work starts.

// on: turn tracing on and print each line to stderr as "trace: file(line): message".
// off: turn both trace settings off, whatever the OVDEBUG/OVRWDEBUG environment says.
void ConfigureTrace(bool on);

#pragma once
// Sets an environment variable of the running test program (an empty value is kept as empty).

#include <cstdlib>

namespace host_test {

inline void SetEnvironmentVariable(const char* name, const char* value)
{
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

}  // namespace host_test

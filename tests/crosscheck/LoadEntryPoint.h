#pragma once
// The simplifier library loaded at run time, as the host loads it: LoadLibrary and
// GetProcAddress on Windows, dlopen and dlsym elsewhere.

#include <string>

#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"

namespace crosscheck {

using EntryPoint = decltype(&QSlimSimplifierAdapter);

// Loads the library at path (a bare file name is looked up the platform's usual way: on Windows
// the executable's folder first) and returns its QSlimSimplifierAdapter. Throws
// std::runtime_error, with the loader's reason, when the library cannot be loaded or lacks the
// entry point.
//
// The library stays loaded until the process ends, as in the host: its object pools are never
// released and are reachable only from the library's own data, so unloading it would turn them
// into leaks.
EntryPoint LoadEntryPoint(const std::string& path);

}  // namespace crosscheck

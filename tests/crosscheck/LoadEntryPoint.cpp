/*
 * Opens the library with the platform's loader and looks up QSlimSimplifierAdapter. If either step
 * fails, it throws std::runtime_error carrying the loader's reason. The handle is never closed.
 */
#include "LoadEntryPoint.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace crosscheck {

#if defined(_WIN32)

EntryPoint LoadEntryPoint(const std::string& path)
{
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
        throw std::runtime_error("cannot load " + path + ": Windows error " +
                                 std::to_string(GetLastError()));
    FARPROC symbol = GetProcAddress(module, "QSlimSimplifierAdapter");
    if (!symbol)
        throw std::runtime_error(path + " has no QSlimSimplifierAdapter: Windows error " +
                                 std::to_string(GetLastError()));
    // GetProcAddress returns a generic function pointer; casting it to the real signature is
    // the documented way to call it.
    return reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(symbol));
}

#else

namespace {

std::string LoaderError()
{
    // dlerror returns null when no error is pending, hence the fallback text.
    const char* reason = dlerror();
    return reason ? reason : "unknown reason";
}

}  // namespace

EntryPoint LoadEntryPoint(const std::string& path)
{
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than during a
    // case; RTLD_LOCAL keeps the library's symbols out of the global scope.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error("cannot load " + path + ": " + LoaderError());
    void* symbol = dlsym(handle, "QSlimSimplifierAdapter");
    if (!symbol)
        throw std::runtime_error(path + " has no QSlimSimplifierAdapter: " + LoaderError());
    return reinterpret_cast<EntryPoint>(symbol);
}

#endif

}  // namespace crosscheck

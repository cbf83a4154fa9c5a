# Cross-compiles for 64-bit Windows (x86-64) with Debian's mingw-w64 and runs the results under
# wine.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#     -DMS_BUILD_TOOLS=OFF
#
# (the command-line program needs assimp, which has no Windows build here). scripts/windows.sh
# does all of it: build, checks, tests under wine and the comparison with the Linux results.
#
# The posix-threads variant of the compiler: the win32 variant of GCC 12 has no std::mutex, which
# the pool heap needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MS_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MS_MINGW_PREFIX}-windres)
set(CMAKE_AR ${MS_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${MS_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

set(CMAKE_FIND_ROOT_PATH /usr/${MS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread are linked into every executable and DLL, so that they need
# nothing beyond Windows' own system DLLs and each other. A DLL without __declspec(dllexport)
# exports all its symbols; --exclude-libs keeps the runtime's out of that, or a DLL linked against
# another would find a second _Unwind_Resume in its import library. It names the runtime's
# archives only (winpthread comes in as libpthread.a): "ALL" would also hide the objects.a
# archive through which CMake's Makefiles generator passes a target's own objects, leaving the
# DLL without exports.
set(MS_MINGW_RUNTIME_ARCHIVES "libstdc++.a:libgcc.a:libgcc_eh.a:libwinpthread.a:libpthread.a")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The statically linked mingw-w64 runtime (C runtime start-up, libmingwex, winpthreads) asks for
# its notices in binary distributions: the Windows package carries Debian's copyright file of it.
set(MS_MINGW_RUNTIME_NOTICE /usr/share/doc/mingw-w64-x86-64-dev/copyright)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,${MS_MINGW_RUNTIME_ARCHIVES}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,${MS_MINGW_RUNTIME_ARCHIVES}")

# Test programs (and gtest's test discovery) run under wine, in a wine prefix of the build
# directory's own so that runs never touch the user's ~/.wine. The first start initialises the
# prefix, which takes a while; scripts/windows.sh does that once up front.
find_program(MS_WINE_EXECUTABLE NAMES wine wine64)
if(MS_WINE_EXECUTABLE)
  # wine-run.sh starts a program again when wine failed to start it at all.
  set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
    MS_WINE=${MS_WINE_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()

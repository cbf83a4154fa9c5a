#!/usr/bin/env bash
# The 64-bit Windows build, checked and tested on Linux: cross-compiles with mingw-w64 into
# build-win, checks the DLLs' import and export tables, runs the test suite and the LoadLibrary
# cross-check program under wine, compares the cross-check's results with those of the Linux
# build byte for byte, and packs the DLL set into a .zip (build-win/packages), which an example
# host is then built against and run.
#
#   scripts/windows.sh [LINUX_BUILD_DIR]
#
# The Linux side of the comparison uses LINUX_BUILD_DIR when given, else build/ when
# scripts/run.sh has configured it, else makes build-xlinux.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
win="$root/build-win"
started=$SECONDS

step() {
  echo "== [$((SECONDS - started)) s] $*"
}

. "$root/scripts/install-missing.sh"

step "packages"
install_missing cmake ninja-build g++ googletest libgtest-dev \
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64

# A wine prefix of the build's own (the toolchain file runs tests with the same one). The first
# start creates it, which takes a while, so it happens once, here. A persistent wine server with
# its services started outside any pipe: wine's services otherwise inherit the output pipe of the
# first test and keep ninja or ctest waiting for it to close.
export WINEPREFIX="$win/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$win"
step "wine prefix $WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine wineboot --init </dev/null >/dev/null 2>&1
  wineserver -w
fi
# Fails harmlessly when a server for this prefix is already running.
wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1

# The command-line tool needs assimp, which has no Windows build here; it is not part of the DLL.
step "configure and build $win"
cmake -S "$root" -B "$win" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DMS_WERROR=ON -DMS_BUILD_TOOLS=OFF
cmake --build "$win" -j"$jobs"

step "export and import tables"
objdump=x86_64-w64-mingw32-objdump
check="$root/tests/windows/check-windows-dll.sh"
bash "$check" "$objdump" "$win/bin/MeshSimplifier.dll" --exports QSlimSimplifierAdapter QSlimSimplifierAdapterWithSettings
for dll in Polykern ovHeap OvDebugApi; do
  bash "$check" "$objdump" "$win/bin/$dll.dll"
done
"$objdump" -p "$win/bin/MeshSimplifier.dll" | grep 'DLL Name'

# CMake's default generator, Unix Makefiles, hands a DLL's objects to the linker in an archive
# (objects.a), which linker options aimed at archives also reach. Build the DLLs that way too,
# without the tests, and require the export tables of the Ninja build.
step "the DLLs with the Unix Makefiles generator"
make_dir="$root/build-win-make"
cmake -S "$root" -B "$make_dir" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DMS_WERROR=ON -DMS_BUILD_TOOLS=OFF -DMS_BUILD_TESTS=OFF
cmake --build "$make_dir" -j"$jobs" --target MeshSimplifier Polykern ovHeap OvDebugApi
export_names() {
  "$objdump" -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^[[:space:]]*$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort
}
for dll in MeshSimplifier Polykern ovHeap OvDebugApi; do
  ninja_exports="$(export_names "$win/bin/$dll.dll")"
  if [ -z "$ninja_exports" ] || [ "$ninja_exports" != "$(export_names "$make_dir/bin/$dll.dll")" ]; then
    echo "$dll.dll: the Makefiles build does not export what the Ninja build exports" >&2
    exit 1
  fi
done
echo "Makefiles build: the same export tables"

step "tests under wine"
ctest --test-dir "$win" -j"$jobs" --output-on-failure

step "cross-check: Linux build"
if (($#)); then
  linux="$(cd "$1" 2>/dev/null && pwd || echo "$1")"
elif [ -f "$root/build/CMakeCache.txt" ]; then
  linux="$root/build"
else
  linux="$root/build-xlinux"
fi
if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$linux" -G Ninja -DMS_WERROR=ON -DMS_BUILD_TOOLS=OFF
fi
cmake --build "$linux" -j"$jobs" --target crosscheck MeshSimplifier

out="$win/crosscheck"
mkdir -p "$out"
step "cross-check: run on Linux"
"$linux/bin/crosscheck" "$out/crosscheck-linux.bin" "$linux/lib/libMeshSimplifier.so"
step "cross-check: run on Windows (wine)"
# Relative output path: wine maps the working directory, not every Linux path.
(cd "$win/bin" && wine crosscheck.exe ../crosscheck/crosscheck-windows.bin MeshSimplifier.dll)

step "cross-check: compare"
if ! cmp "$out/crosscheck-linux.bin" "$out/crosscheck-windows.bin"; then
  echo "Linux and Windows results differ" >&2
  exit 1
fi
echo "Linux and Windows results are identical ($(stat -c %s "$out/crosscheck-linux.bin") bytes)"

step "the DLL set as a .zip"
packages="$win/packages"
rm -rf "$packages"
cpack --config "$win/CPackConfig.cmake" -G ZIP -B "$packages" >"$win/cpack.log" ||
  { cat "$win/cpack.log" >&2; exit 1; }
zips=("$packages"/meshsimplifier-*-win64.zip)
zip="${zips[0]}"
[ -f "$zip" ] || { echo "cpack made no .zip" >&2; exit 1; }
listing="$(cmake -E tar tf "$zip" | sed 's|^[^/]*/||')"
for file in bin/MeshSimplifier.dll bin/Polykern.dll bin/ovHeap.dll bin/OvDebugApi.dll \
  lib/libMeshSimplifier.dll.a lib/libPolykern.dll.a lib/libovHeap.dll.a lib/libOvDebugApi.dll.a \
  include/MeshSimplifier/MeshSimplifierAdapter/QSlimSimplifierAdapter.h \
  include/MeshSimplifier/Polykern/Polykern.h lib/cmake/MeshSimplifier/MeshSimplifierConfig.cmake \
  README.txt share/doc/meshsimplifier/LICENSE share/doc/meshsimplifier/THIRD-PARTY-NOTICES.md \
  share/doc/meshsimplifier/mingw-w64-runtime-copyright.txt \
  share/doc/meshsimplifier/examples/simplify-host.cpp; do
  grep -qx "$file" <<<"$listing" || { echo "$(basename "$zip") has no $file" >&2; exit 1; }
done
if grep -q '\.exe$' <<<"$listing"; then
  echo "$(basename "$zip") holds programs: $(grep '\.exe$' <<<"$listing" | tr '\n' ' ')" >&2
  exit 1
fi
echo "$(basename "$zip"): $(grep -c . <<<"$listing") files"

# A host developer's first steps: unpack, build the example that came in the .zip with its
# CMake package, put the DLLs beside the program, run it.
step "the .zip's example host, built against the unpacked .zip and run under wine"
unpacked="$packages/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
kit="$(echo "$unpacked"/meshsimplifier-*-win64)"
example="$packages/example"
cmake -S "$kit/share/doc/meshsimplifier/examples" -B "$example" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DMeshSimplifier_DIR="$kit/lib/cmake/MeshSimplifier" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra" >"$packages/example-configure.log"
cmake --build "$example" >"$packages/example-build.log"
cp "$kit"/bin/*.dll "$example/"
(cd "$example" && wine simplify-host.exe </dev/null) | tr -d '\r' | tee "$packages/example.out"
grep -qx 'closed: yes' "$packages/example.out" || { echo "the example host failed" >&2; exit 1; }
step "done"

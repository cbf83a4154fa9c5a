#!/usr/bin/env bash
# The install and the packages, used as a host developer would use them, from a configured and
# built Linux build folder (scripts/run.sh test calls it with build/):
#
#   1. cmake --install into a fresh prefix: the versioned libraries, exactly the headers a host
#      includes, the program (which finds its libraries through its RPATH) and its man page;
#   2. examples/ configured as a project of its own against that prefix (find_package), built
#      and run;
#   3. pkg-config against the prefix, and a host compiled with its flags;
#   4. cpack: the Debian package (its files, version and dependencies; unpacked, the program
#      runs and a host builds against it through pkg-config) and the .tar.gz (the same files);
#   5. pip wheel ./python with Debian's Python, installed into a fresh virtual environment and
#      imported there.
# Every version seen on the way must be the project's.
#
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
work="$build/package-check"
started=$SECONDS

step() {
  echo "== package [$((SECONDS - started)) s] $*"
}
fail() {
  echo "package: $*" >&2
  exit 1
}
cache_value() {  # name: a value from the build's CMake cache
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}

version="$(sed -n 's/^project(MeshSimplifier VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
major="${version%%.*}"
minor="${version#*.}"
minor="${minor%%.*}"
# Below 1.0 the SONAME carries the minor version too.
if [ "$major" = 0 ]; then soversion="$major.$minor"; else soversion="$major"; fi
libdir="$(cache_value CMAKE_INSTALL_LIBDIR)"
[ -n "$libdir" ] || fail "$build is not a configured build folder"
rm -rf "$work"
mkdir -p "$work"
echo "package: version $version, SONAME version $soversion, libraries in $libdir/"

step "cmake --install into $work/prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
for lib in MeshSimplifier Polykern ovHeap OvDebugApi; do
  file="$prefix/$libdir/lib$lib.so.$version"
  [ -f "$file" ] && [ -L "$prefix/$libdir/lib$lib.so" ] || fail "lib$lib.so not installed as $file"
  soname="$(readelf -d "$file" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')"
  [ "$soname" = "lib$lib.so.$soversion" ] || fail "lib$lib: SONAME '$soname', not lib$lib.so.$soversion"
done
for file in bin/meshsimplify share/man/man1/meshsimplify.1 "$libdir/pkgconfig/meshsimplifier.pc" \
  "$libdir/cmake/MeshSimplifier/MeshSimplifierConfig.cmake" share/doc/meshsimplifier/LICENSE; do
  [ -f "$prefix/$file" ] || fail "$file not installed"
done

# The program finds the installed libraries, not the build folder's, with no help from the
# environment.
program_version="$(env -u LD_LIBRARY_PATH "$prefix/bin/meshsimplify" --version)"
[ "$program_version" = "meshsimplify $version" ] || fail "meshsimplify --version says '$program_version'"
resolved="$(env -u LD_LIBRARY_PATH ldd "$prefix/bin/meshsimplify" | sed -n 's/.*libMeshSimplifier[^ ]* => \([^ ]*\).*/\1/p')"
[ "$(dirname "$(readlink -f "$resolved")")" = "$(readlink -f "$prefix/$libdir")" ] ||
  fail "the installed program loads '$resolved'"
grep -q "\"meshsimplify $version\"" "$prefix/share/man/man1/meshsimplify.1" ||
  fail "the man page does not carry the version"

# Exactly the headers that the two a host writes include, directly or not.
includes="$prefix/include/MeshSimplifier"
needed="$(printf '#include "MeshSimplifierAdapter/QSlimSimplifierAdapter.h"\n#include "Polykern/Polykern.h"\n' |
  g++ -std=c++17 -x c++ -MM -I"$includes" - | tr ' \\' '\n\n' | sed -n "s|^$includes/||p" | sort)"
installed="$(cd "$includes" && find . -type f | sed 's|^\./||' | sort)"
if [ "$needed" != "$installed" ]; then
  diff <(echo "$needed") <(echo "$installed") >&2 || true
  fail "the installed headers are not those the public headers include (< needed, > installed)"
fi
echo "package: $(echo "$installed" | wc -l) headers, as the public ones need"

step "examples/ against the prefix through find_package"
example="$work/example"
cmake -S "$root/examples" -B "$example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra" >"$work/example-configure.log"
found="$(sed -n 's/^MeshSimplifier_DIR:PATH=//p' "$example/CMakeCache.txt")"
[ "$found" = "$prefix/$libdir/cmake/MeshSimplifier" ] || fail "find_package found '$found'"
cmake --build "$example" >"$work/example-build.log"
env -u LD_LIBRARY_PATH "$example/simplify-host" | tee "$work/example.out"
grep -q '^closed: yes$' "$work/example.out" || fail "the example host's result is not closed"

# Compiles and runs the example host with the flags of the meshsimplifier.pc in the given folder.
pkg_config_host() {  # pkgconfig dir, output program
  local pc="$1" out="$2" flags
  flags="$(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs meshsimplifier)"
  # shellcheck disable=SC2086 # flags are words
  g++ -std=c++17 -Wall -Wextra -Werror "$root/examples/simplify-host.cpp" -o "$out" $flags \
    -Wl,-rpath,"$(PKG_CONFIG_PATH="$pc" pkg-config --variable=libdir meshsimplifier)"
  env -u LD_LIBRARY_PATH "$out" >"$out.out" || fail "$out failed: $(cat "$out.out")"
  grep -q '^closed: yes$' "$out.out" || fail "$out: the result is not closed"
}

step "pkg-config against the prefix"
pc="$prefix/$libdir/pkgconfig"
echo "pkg-config --libs meshsimplifier: $(PKG_CONFIG_PATH="$pc" pkg-config --libs meshsimplifier)"
[ "$(PKG_CONFIG_PATH="$pc" pkg-config --modversion meshsimplifier)" = "$version" ] ||
  fail "meshsimplifier.pc has another version"
pkg_config_host "$pc" "$work/pkg-config-host"

step "cpack: Debian package and .tar.gz"
packages="$work/packages"
cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$packages" >"$work/cpack.log" ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$(ls "$packages"/*.deb)"
tgz="$(ls "$packages"/*.tar.gz)"
echo "package: $(basename "$deb"), $(basename "$tgz")"
deb_files="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./usr/||' | grep -v -e '/$' -e '^$' | sort)"
for file in include/MeshSimplifier/MeshSimplifierAdapter/QSlimSimplifierAdapter.h \
  include/MeshSimplifier/Polykern/Polykern.h "$libdir/libMeshSimplifier.so.$version" \
  "$libdir/libPolykern.so.$version" bin/meshsimplify share/man/man1/meshsimplify.1 \
  "$libdir/cmake/MeshSimplifier/MeshSimplifierConfig.cmake" "$libdir/pkgconfig/meshsimplifier.pc"; do
  grep -qx "$file" <<<"$deb_files" || fail "the Debian package has no $file"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the Debian package has another version"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for dependency in libassimp libembree libstdc++ libc6; do
  grep -q "$dependency" <<<"$depends" || fail "the Debian package does not depend on $dependency"
done
tgz_files="$(tar tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)"
[ "$deb_files" = "$tgz_files" ] || fail "the .tar.gz holds other files than the Debian package"
# Unpacked, the package's program runs and a host builds against it.
dpkg-deb -x "$deb" "$work/deb"
[ "$(env -u LD_LIBRARY_PATH "$work/deb/usr/bin/meshsimplify" --version)" = "meshsimplify $version" ] ||
  fail "the packaged meshsimplify does not run"
pkg_config_host "$work/deb/usr/$libdir/pkgconfig" "$work/deb-host"

step "pip wheel ./python with Debian's Python"
wheels="$work/wheel"
CMAKE_BUILD_PARALLEL_LEVEL="$jobs" /usr/bin/python3 -m pip wheel --no-index --no-build-isolation \
  --no-deps -w "$wheels" "$root/python" >"$work/wheel.log" 2>&1 ||
  { tail -40 "$work/wheel.log" >&2; fail "pip wheel failed"; }
wheel="$(ls "$wheels"/meshsimplifier-"$version"-*.whl)"
echo "package: $(basename "$wheel")"
venv="$work/venv"
# Debian's NumPy comes from the system's site packages: there is no package index here.
/usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --no-index --quiet "$wheel"
(cd "$work" && "$venv/bin/python" - "$version" "$soversion") <<'EOF'
import importlib.metadata
import pathlib
import sys

import numpy as np

import meshsimplifier

version, soversion = sys.argv[1:]
package = pathlib.Path(meshsimplifier.__file__).parent
assert package.is_relative_to(sys.prefix), f"imported from {package}, not the environment"
assert meshsimplifier.__version__ == version, meshsimplifier.__version__
assert importlib.metadata.version("meshsimplifier") == version
names = sorted(p.name for p in package.iterdir())
for name in ("py.typed", "_meshsimplifier.pyi", f"libMeshSimplifier.so.{soversion}"):
    assert name in names, f"{name} not in the installed package: {names}"
assert not any(name.endswith(f".so.{version}") for name in names), names  # one copy each

n = 11  # an open sheet of (n - 1)^2 quads, as triangles
u, v = np.meshgrid(np.linspace(0, 1, n), np.linspace(0, 1, n))
vertices = np.column_stack([u.ravel(), v.ravel(), 0.1 * np.sin(3 * u.ravel())])
corner = (np.arange(n - 1)[:, None] * n + np.arange(n - 1)[None, :]).ravel()
faces = np.concatenate([np.column_stack([corner, corner + 1, corner + n + 1]),
                        np.column_stack([corner, corner + n + 1, corner + n])])
out = meshsimplifier.simplify(vertices, faces, ratio=0.5)
assert out.result.status == 1 and len(out.faces) == len(faces) // 2, out.result
print(f"wheel: meshsimplifier {version} from {package}: {len(faces)} -> {len(out.faces)} triangles")
EOF
# The wheel's build folder has the Python module: a plain install of it must still leave the
# module's component out.
python_build=("$root"/python/build/temp.*/cmake)
((${#python_build[@]} == 1)) || fail "not one Python build folder: ${python_build[*]}"
cmake --install "${python_build[0]}" --prefix "$work/python-plain" >"$work/python-plain.log"
[ -n "$(find "$work/python-plain" -name "libMeshSimplifier.so.$version")" ] ||
  fail "a plain install of the Python build installed no library"
[ ! -e "$work/python-plain/meshsimplifier" ] ||
  fail "a plain install laid out the Python module's component"
step "done"

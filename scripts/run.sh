#!/usr/bin/env bash
# One entry point for a fresh Debian machine: installs what is missing, configures, builds, runs.
#
#   scripts/run.sh demo   build and run the main job
#   scripts/run.sh test   build everything and run the whole suite: normal build, the style of
#                         the C++ files changed since the style came in, the Python module
#                         installed into a virtual environment and its tests, the install and
#                         the packages (scripts/package.sh), sanitizer build with expensive
#                         checks, a bounded fuzzing run, the Windows build under wine
#   scripts/run.sh python the normal build and the Python module's step alone
#   scripts/run.sh package the normal build and the install and packages step alone
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  clang-format-14 clang-tidy-14 libassimp-dev libcli11-dev
  libfast-float-dev nlohmann-json3-dev
  pybind11-dev python3-dev python3-numpy python3-pip python3-pytest python3-setuptools python3-venv
  python3-wheel python3-distributed libembree-dev chromium
  dpkg-dev file groff-base)
# npm brings three.js and esbuild for meshsimplify's --html page (at build time) and
# puppeteer-core for the page's browser test. A Node.js of another origin may already be there,
# with npm inside it: Debian's packages only where there is none.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

. "$root/scripts/install-missing.sh"

configure_and_build() {  # dir, extra cmake args...
  local dir="$1"
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DMS_WERROR=ON "$@"
  cmake --build "$dir" -j"$jobs"
}

# Installs the Python module with Debian's Python (not one on PATH) into a fresh virtual
# environment, as the README tells users to, and runs its tests against the built program.
python_module_tests() {
  local venv="$root/build/python-venv"
  rm -rf "$venv"
  /usr/bin/python3 -m venv --system-site-packages "$venv"
  CMAKE_BUILD_PARALLEL_LEVEL="$jobs" "$venv/bin/pip" install --no-index --no-build-isolation "$root/python"
  # From the root, so that the installed package is imported, not python/meshsimplifier.
  (cd "$root" && MESHSIMPLIFY_EXE="$root/build/bin/meshsimplify" \
    "$venv/bin/python" -m pytest -p no:cacheprovider -rs python/tests)
}

case "${1:-}" in
  demo)
    install_missing "${packages[@]}"
    configure_and_build "$root/build"
    # The command-line program on its built-in demo mesh; it names the file it writes.
    (cd "$root/build" && "$root/build/bin/meshsimplify")
    ;;
  test)
    install_missing "${packages[@]}"
    # With the benchmarks, so that they keep building; they are run by hand (README).
    configure_and_build "$root/build" -DMS_BUILD_BENCHMARKS=ON
    "$root/scripts/check-style.sh" "$root/build"
    ctest --test-dir "$root/build" -j"$jobs" --output-on-failure
    python_module_tests
    "$root/scripts/package.sh" "$root/build"
    configure_and_build "$root/build-asan" -DMS_SANITIZE=ON -DMS_EXPENSIVE_CHECKS=ON -DCMAKE_BUILD_TYPE=Debug
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir "$root/build-asan" -j"$jobs" --output-on-failure
    "$root/scripts/fuzz.sh" 60
    "$root/scripts/windows.sh"
    ;;
  python)
    install_missing "${packages[@]}"
    configure_and_build "$root/build"
    python_module_tests
    ;;
  package)
    install_missing "${packages[@]}"
    configure_and_build "$root/build"
    "$root/scripts/package.sh" "$root/build"
    ;;
  *)
    echo "usage: $0 demo|test|python|package" >&2
    exit 2
    ;;
esac

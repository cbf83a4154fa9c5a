#!/usr/bin/env bash
# Builds the mesh state loader fuzzer with clang in build-fuzz and runs it for a bounded time.
#
#   scripts/fuzz.sh [seconds]    run for the given time (default 60)
#
# Exits 0 after a clean run, non-zero on any crash, leak, sanitizer report or failed check (the
# input that caused it is left in build-fuzz/fuzz-artifacts/). Skips with exit 0 when no clang
# with the libFuzzer runtime is installed (Debian: clang-14 and libclang-rt-14-dev).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-60}"
jobs="$(nproc 2>/dev/null || echo 2)"

cxx=""
for candidate in clang++-14 clang++; do
  if command -v "$candidate" >/dev/null 2>&1; then
    cxx="$(command -v "$candidate")"
    break
  fi
done
if [ -z "$cxx" ]; then
  echo "fuzz: SKIPPED: clang++ not found (install clang-14 and libclang-rt-14-dev)"
  exit 0
fi
cc="$(dirname "$cxx")/$(basename "$cxx" | sed 's/clang++/clang/')"

probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$probe/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  echo "fuzz: SKIPPED: $cxx cannot link libFuzzer (install libclang-rt-14-dev)"
  exit 0
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DMS_WERROR=ON -DMS_BUILD_FUZZERS=ON \
  -DMS_BUILD_TESTS=OFF -DMS_BUILD_TOOLS=OFF -DMS_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target MeshStateFuzzer MeshStateSeeds

corpus="$build/fuzz-corpus"      # grows from run to run; the seeds stay as built
artifacts="$build/fuzz-artifacts"
log="$build/fuzz.log"
mkdir -p "$corpus" "$artifacts"

echo "fuzz: running MeshStateFuzzer for ${seconds}s (log: $log)"
# Every input goes through a scratch file: keep it in memory where the system allows.
scratch="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi
status=0
TMPDIR="$scratch" "$build/bin/MeshStateFuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$build/fuzz/seeds" \
  >"$log" 2>&1 || status=$?

if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "fuzz: FAILED (exit $status); reproducer in $artifacts/"
  exit "$status"
fi
grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb|stat::new_units_added)' "$log" || true
echo "fuzz: passed, no crash in ${seconds}s"

#!/usr/bin/env bash
# Builds the fuzzers with clang in build-fuzz (the mesh state loader's, and the command-line
# program's mesh readers') and runs them for a bounded time, half each.
#
#   scripts/fuzz.sh [seconds]    run for the given time in all (default 60)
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
cmake --build "$build" -j"$jobs" --target MeshStateFuzzer MeshStateSeeds MeshReaderFuzzer

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
# Every state-loader input goes through a scratch file: keep it in memory where possible.
scratch="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi
each=$(( (seconds + 1) / 2 ))

run_fuzzer() {  # name, seed folder
  local name="$1" seeds="$2"
  local corpus="$build/fuzz-corpus-$name"  # grows from run to run; the seeds stay as they are
  local log="$build/fuzz-$name.log"
  mkdir -p "$corpus"
  echo "fuzz: running $name for ${each}s (log: $log)"
  local status=0
  TMPDIR="$scratch" "$build/bin/$name" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$corpus" "$seeds" \
    >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzz: $name FAILED (exit $status); reproducer in $artifacts/"
    exit "$status"
  fi
  grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb|stat::new_units_added)' "$log" || true
}

run_fuzzer MeshStateFuzzer "$build/fuzz/seeds"
run_fuzzer MeshReaderFuzzer "$root/fuzz/reader-seeds"
echo "fuzz: passed, no crash in ${seconds}s"

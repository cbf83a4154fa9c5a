#!/usr/bin/env bash
# Checks the C++ files changed since the committed style came in (or since a given commit), the
# uncommitted ones included: layout with clang-format (.clang-format; host/ has its own), and the
# names and function lengths of the project's own code with clang-tidy (.clang-tidy), which reads
# the build's compile_commands.json. Files are picked by folder: every C++ file of the project counts.
#
#   scripts/check-style.sh BUILD_DIR [BASE_COMMIT]
#
# Exits non-zero and names the files when a check fails. Skips with exit 0 when clang-format-14
# or clang-tidy-14 is missing (Debian: clang-format-14, clang-tidy-14).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: $0 BUILD_DIR [BASE_COMMIT]}"
cd "$root"

for tool in clang-format-14 clang-tidy-14; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "style: SKIPPED: $tool not found"
    exit 0
  fi
done
if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "style: SKIPPED: not a git checkout, so no changed files to check"
  exit 0
fi

base="${2:-$(git log --diff-filter=A --format=%H -- .clang-format | tail -n 1)}"
mapfile -t files < <({ git diff --name-only "$base" -- ; git ls-files --others --exclude-standard; } |
  grep -E '^(MeshSimplifier|host|tools|tests|bench|fuzz|python|examples)/.*\.(cpp|h)$' | sort -u |
  while read -r f; do [ -f "$f" ] && echo "$f"; done)
if ((${#files[@]} == 0)); then
  echo "style: no C++ file changed since ${base:0:12}"
  exit 0
fi
echo "style: ${#files[@]} C++ files changed since ${base:0:12}"

status=0
tidy_log="$(mktemp)"
trap 'rm -f "$tidy_log"' EXIT
for f in "${files[@]}"; do
  if ! clang-format-14 --style=file --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "style: $f is not laid out as .clang-format says (clang-format-14 -i $f)"
    status=1
  fi
done

# Names: the project's own sources that the build compiles (the Windows-only DLL entry and the
# host stand-ins, whose names follow the host's interfaces, are left out).
for f in "${files[@]}"; do
  case "$f" in
    host/*|*/DllMain.cpp|*.h) continue ;;
  esac
  grep -q "\"file\": \"$root/$f\"" "$build/compile_commands.json" 2>/dev/null || continue
  # Only the naming and function-length checks decide; the compiler's own warnings are the
  # build's business.
  clang-tidy-14 -p "$build" --quiet --extra-arg=-Wno-error "$f" >"$tidy_log" 2>&1 || true
  if grep -qE "\[readability-(identifier-naming|function-size)" "$tidy_log"; then
    grep -E "\[readability-(identifier-naming|function-size)" "$tidy_log" | sort -u | sed 's/^/style: /'
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "style: passed"
exit "$status"

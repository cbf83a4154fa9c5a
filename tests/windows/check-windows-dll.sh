#!/usr/bin/env bash
# Checks a Windows executable or DLL from its headers:
#  - it imports nothing but Windows' own system DLLs and this project's DLLs (so the runtime
#    libraries are linked in and nothing else needs to be shipped), and
#  - with --exports, its export table holds exactly the names given, unmangled.
#
#   check-windows-dll.sh OBJDUMP FILE [--exports NAME...]
set -euo pipefail

if (($# < 2)); then
  echo "usage: $0 OBJDUMP FILE [--exports NAME...]" >&2
  exit 2
fi
objdump="$1"
file="$2"
shift 2
check_exports=0
expected=()
if (($#)); then
  [ "$1" = "--exports" ] || { echo "unknown option $1" >&2; exit 2; }
  check_exports=1
  shift
  expected=("$@")
fi

headers="$("$objdump" -p "$file")"
failed=0

# System DLLs of every Windows version we target, and our own.
allowed='^(kernel32|msvcrt|user32|advapi32|ntdll|ucrtbase|api-ms-win-[a-z0-9-]+|polykern|ovheap|ovdebugapi|meshsimplifier)\.dll$'
while read -r dll; do
  if ! printf '%s\n' "$dll" | tr '[:upper:]' '[:lower:]' | grep -Eq "$allowed"; then
    echo "$file imports $dll, which Windows does not provide" >&2
    failed=1
  fi
done < <(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p')

if ((check_exports)); then
  # Names are listed as "[   0] Name" under "[Ordinal/Name Pointer] Table", up to a blank line.
  actual="$(printf '%s\n' "$headers" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^[[:space:]]*$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort)"
  wanted="$(printf '%s\n' "${expected[@]}" | sort)"
  if [ "$actual" != "$wanted" ]; then
    echo "$file exports:" >&2
    printf '%s\n' "${actual:-(nothing)}" | sed 's/^/  /' >&2
    echo "expected exactly:" >&2
    printf '%s\n' "$wanted" | sed 's/^/  /' >&2
    failed=1
  fi
fi

if ((failed)); then
  exit 1
fi
echo "$file: imports and exports as expected"

#!/usr/bin/env bash
# Runs a Windows program under wine for tests and gtest's test discovery. Under load, wine now
# and then fails to start a program at all: exit status 1, not a byte of output. Such a start is
# tried again (up to three times in all); a program that ran and failed prints something and keeps
# its failure.
set -u
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
for attempt in 1 2 3; do
  "$MS_WINE" "$@" >"$out" 2>&1
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ]; then
    break
  fi
  echo "wine-run: no output and status $status from wine (attempt $attempt); starting again" >&2
  sleep 1
done
cat "$out"
exit "$status"

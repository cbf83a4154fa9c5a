#!/usr/bin/env bash
# CTest's HtmlPageInChromium: installs the test's npm packages (puppeteer-core, pngjs; pinned by
# package-lock.json) into WORK_DIR with `npm ci`, then runs page-test.mjs there.
#
#   run-page-test.sh MESHSIMPLIFY WORK_DIR
#
# Exit code 77 (CTest's SKIP_RETURN_CODE) only when Chromium cannot start at all.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exe="$1"
work="$2"
mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
cp "$here/page-test.mjs" "$work/"
cd "$work"
exec node page-test.mjs "$exe" "$work/run"

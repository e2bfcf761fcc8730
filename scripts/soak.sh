#!/usr/bin/env bash
# A soak of the game without a window: the scripted loops played back to
# back in one long run each, then a long unscripted run.
# Used by `make sanitize`, where any memory or undefined-behaviour fault ends
# the run with a non-zero status.
set -euo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
case "$build" in /*) bin="$build/shopkeeper" ;; *) bin="$root/$build/shopkeeper" ;; esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
for script in "$root"/scripts/play/*.json; do
  "$bin" --headless --frames 6000 --save "$work/soak.db" --script "$script" >/dev/null
done
"$bin" --headless --frames 20000 --save "$work/long.db" >/dev/null
echo "soak: ok"

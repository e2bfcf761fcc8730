#!/usr/bin/env bash
# A soak of the game without a window: the scripted loops played back to
# back in one long run each, then plain long runs on the shipped levels.
# Used by `make sanitize`, where any memory or undefined-behaviour fault ends
# the run with a non-zero status.
set -euo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
for script in "$root"/scripts/play/*.json; do
  "$root/$build/shopkeeper" --headless --frames 6000 --save "$work/soak.db" --script "$script" >/dev/null
done
"$root/$build/shopkeeper" --headless --frames 20000 --save "$work/long.db" >/dev/null
echo "soak: ok"

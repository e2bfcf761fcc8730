#!/usr/bin/env bash
# A soak of the game without a window: the scripted loops played back to
# back in one long run each, a long unscripted run, then the built-in player
# for two hours of game time from a fresh save (through level 1's exit into
# the later levels), all with the game's invariants checked every frame.
# Used by `make sanitize`, where any memory or undefined-behaviour fault ends
# the run with a non-zero status. SOAK_BOT_FRAMES changes the bot's length.
set -euo pipefail
build="${1:-build}"
bot_frames="${SOAK_BOT_FRAMES:-432000}"
root="$(cd "$(dirname "$0")/.." && pwd)"
case "$build" in /*) bin="$build/shopkeeper" ;; *) bin="$root/$build/shopkeeper" ;; esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# The game's log goes to a file; a failing run shows its end (where the
# breach or the sanitizer's report is) and stops the soak.
run() {
  local status=0
  "$bin" "$@" >/dev/null 2>"$work/run.log" || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/run.log" >&2
    echo "soak: FAILED (status $status): shopkeeper $*" >&2
    exit 1
  fi
}

for script in "$root"/scripts/play/*.json; do
  run --headless --check --frames 6000 --save "$work/soak.db" --script "$script"
done
run --headless --check --frames 20000 --save "$work/long.db"
run --headless --bot --check --seed 7 --frames "$bot_frames" --save "$work/bot.db" --dump "$work/bot.json"
level="$(sed -n 's/.*"Setting.CurrentLevel": *"\{0,1\}\([0-9]*\).*/\1/p' "$work/bot.json" | head -1)"
echo "soak: ok (the bot played $((bot_frames / 60)) s of game time and reached level ${level:-?})"

#!/usr/bin/env bash
# Runs inside xvfb-run: the SDL backend opens its window, presents frames, and a SIGTERM closes
# the game like the window's close button (exit 0).
set -euo pipefail
exe="$1"
archive="$2"  # the data set
source "$(dirname "$0")/test_env.sh"
unset TUMBCROP_PLATFORM
cd "$tmp"
cp "$archive" TUMBCROP.DAT

"$exe" 2>"$tmp/err" &
pid=$!
if ! wait_for_window "$pid"; then
  echo "FAIL: no window appeared: $(cat "$tmp/err")" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
fi
sleep 1
import -window root "$tmp/screen.png"
[ -s "$tmp/screen.png" ] || { echo "FAIL: no screenshot" >&2; exit 1; }
kill -TERM "$pid"
set +e
wait "$pid"; rc=$?
set -e
[ "$rc" -eq 0 ] || { echo "FAIL: exit code $rc: $(cat "$tmp/err")" >&2; exit 1; }
echo "window test passed"

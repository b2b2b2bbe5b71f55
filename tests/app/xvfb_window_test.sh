#!/usr/bin/env bash
# Runs inside xvfb-run: the SDL backend opens its window, presents frames, and a SIGTERM closes
# the game like the window's close button (exit 0).
set -euo pipefail
exe="$1"
archive="$2"  # the data set
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset TUMBCROP_PLATFORM
cd "$tmp"
cp "$archive" TUMBCROP.DAT

"$exe" 2>"$tmp/err" &
pid=$!
found=""
for _ in $(seq 1 300); do
  if xdotool search --name '^Tumblecrop$' >/dev/null 2>&1; then found=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$found" ]; then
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

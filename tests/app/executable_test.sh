#!/usr/bin/env bash
# Drives the real executable on the headless backend from a shell.
set -euo pipefail
exe="$1"
archive="$2"  # the data set
source "$(dirname "$0")/test_env.sh"
export TUMBCROP_PLATFORM=headless
export TUMBCROP_INSTALL_PATH="$tmp/install"
cd "$tmp"

fail() { echo "FAIL: $*" >&2; exit 1; }

# No archive anywhere: one line naming where it looked, non-zero exit.
set +e
"$exe" 2>"$tmp/err"; rc=$?
set -e
[ "$rc" -ne 0 ] || fail "missing archive exited 0"
[ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "expected one line, got: $(cat "$tmp/err")"
grep -q "TUMBCROP.DAT" "$tmp/err" || fail "message does not name the archive: $(cat "$tmp/err")"
grep -q "$tmp" "$tmp/err" || fail "message does not name the folders: $(cat "$tmp/err")"

# With the data set, a scripted close ends the run with 0, and a shot is written.
cp "$archive" TUMBCROP.DAT
printf 'wait 300\nmove 512 384\nshot first\nwait 200\nclose\n' >"$tmp/script"
TUMBCROP_SCRIPT="$tmp/script" TUMBCROP_FRAMES="$tmp/frames" "$exe" || fail "scripted run failed"
[ -s "$tmp/frames/first.bmp" ] || fail "no shot written"

# A script error names its line and fails.
printf 'wait 10\nbogus 3\n' >"$tmp/bad"
set +e
TUMBCROP_SCRIPT="$tmp/bad" "$exe" 2>"$tmp/err"; rc=$?
set -e
[ "$rc" -ne 0 ] || fail "bad script exited 0"
grep -q "line 2" "$tmp/err" || fail "script error does not name line 2: $(cat "$tmp/err")"

# A second copy (with or without /R, with its own runtime folder) meets the lock of the save
# folder and leaves without a window.
exec 9>"$tmp/TUMBCROP.SCO.lock"
flock -n 9 || fail "cannot take the lock for the test"
mkdir -p "$tmp/run2"
for args in "" "/R"; do
  set +e
  XDG_RUNTIME_DIR="$tmp/run2" TUMBCROP_SCRIPT="$tmp/script" "$exe" $args 2>"$tmp/err"; rc=$?
  set -e
  [ "$rc" -ne 0 ] || fail "second copy ($args) exited 0"
  [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "second copy printed: $(cat "$tmp/err")"
  grep -q "already running" "$tmp/err" || fail "second copy said: $(cat "$tmp/err")"
done
exec 9>&-

# Without the other copy the lock is free again.
TUMBCROP_SCRIPT="$tmp/script" "$exe" || fail "run after the lock was released failed"

# SIGTERM closes a run like the window's close: exit code 0 and the score file saved. The run
# has no time budget; its shot says the window is open (and the signal handled) before the kill.
rm -f TUMBCROP.SCO
printf 'wait 500\nshot ready\n' >"$tmp/endless"
TUMBCROP_SCRIPT="$tmp/endless" TUMBCROP_FRAMES="$tmp/signal" TUMBCROP_BUDGET_MS=0 "$exe" &
pid=$!
for _ in $(seq 200); do
  [ -s "$tmp/signal/ready.bmp" ] && break
  sleep 0.05
done
[ -s "$tmp/signal/ready.bmp" ] || { kill -KILL "$pid"; fail "the run never reached its shot"; }
[ ! -e TUMBCROP.SCO ] || fail "the score file was written before the close"
kill -TERM "$pid"
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "SIGTERM did not end the run"; }
set +e
wait "$pid"; rc=$?
set -e
[ "$rc" -eq 0 ] || fail "SIGTERM ended the run with $rc"
[ -s TUMBCROP.SCO ] || fail "SIGTERM: no score file written"
echo "executable tests passed"

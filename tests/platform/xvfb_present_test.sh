#!/usr/bin/env bash
# Runs the present driver in a real X server and checks the colours that reach the screen:
# the left half of the window must be red, the right half blue.
#   xvfb_present_test.sh <driver>
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  driver=${1:?usage: xvfb_present_test.sh <driver>}
  exec xvfb-run -a -s "-screen 0 800x600x24" bash "$0" --inside "$driver"
fi
driver=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Leak checking stays with the dummy-driver tests: the X and GL client libraries keep allocations
# of their own past exit (some in modules already unloaded), which a sanitizer build would report
# against this run. Memory errors are still caught here.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$driver" "$work/ready" &
pid=$!
for _ in $(seq 100); do
  [ -e "$work/ready" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -e "$work/ready" ]; then
  echo "xvfb_present_test: the driver never showed its picture" >&2
  wait "$pid" || true
  exit 1
fi
import -window root "$work/shot.png"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "xvfb_present_test: the driver exited with $status" >&2
  exit 1
fi

# The 640x480 window sits somewhere on the 800x600 screen: x 200 is in its left half and x 600
# in its right half wherever it is placed, from the top-left corner to centred.
colour_at() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1
}

fail=0
check() {
  local x=$1 y=$2 want=$3 got
  got=$(colour_at "$x" "$y")
  if [ "${got^^}" != "$want" ]; then
    echo "xvfb_present_test: pixel $x,$y is $got, expected $want" >&2
    fail=1
  fi
}
for y in 100 300 400; do
  check 200 "$y" "#FF0000"
  check 600 "$y" "#0000FF"
done
exit "$fail"

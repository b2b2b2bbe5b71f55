#!/usr/bin/env bash
# Runs inside xvfb-run (no window manager): the real program, restarted ("/R") with a fixed
# seed, is played with xdotool as a headless run of the same program is scripted: the level pick
# of point 0, then the Tomato (3, 1) to the gap (6, 4). The field, its fruits and the HUD on the
# screen equal the headless run's frame; the screenshot is kept in the build folder.
set -euo pipefail
exe="$1"
archive="$2"  # the data set
keep="$3"     # where the screenshot is kept
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset TUMBCROP_PLATFORM TUMBCROP_INSTALL_PATH
export TUMBCROP_SEED=7
cd "$tmp"
cp "$archive" TUMBCROP.DAT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The headless reference: the same clicks, frames 50 ms apart, a fresh profile.
printf 'wait 2500\nshot select\nwait 500\nclick left 98 456\nwait 3500\nshot field\nclose\n' >script
TUMBCROP_PLATFORM=headless TUMBCROP_FRAME_MS=50 TUMBCROP_SCRIPT=script TUMBCROP_FRAMES="$tmp/h" \
  "$exe" /R || fail "the headless run failed"
[ -s "$tmp/h/field.bmp" ] || fail "the headless run wrote no frame"
rm -f TUMBCROP.SCO

# Pixels of the regions that differ between the screen and the headless frame (beyond the
# rounding of the colour depth); the screen is taken afresh into $tmp/screen.png.
differing() {
  local frame="$1"; shift
  import -window root "$tmp/screen.png"
  local total=0 region n
  for region in "$@"; do
    convert "$frame" -crop "$region" +repage "$tmp/a.png"
    convert "$tmp/screen.png" -crop "$region" +repage "$tmp/b.png"
    n=$(compare -metric AE -fuzz 5% "$tmp/a.png" "$tmp/b.png" null: 2>&1 || true)
    [[ "$n" =~ ^[0-9]+$ ]] || n=999999
    total=$((total + n))
  done
  echo "$total"
}
# Waits (at most 30 s) until the screen shows the regions of the frame.
wait_for() {
  local frame="$1" what="$2"; shift 2
  local n=""
  for _ in $(seq 1 100); do
    n=$(differing "$frame" "$@")
    [ "$n" = "0" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $what"
    sleep 0.3
  done
  kill "$pid" 2>/dev/null || true
  fail "$what: $n pixels still differ from the headless frame"
}

"$exe" /R 2>"$tmp/err" &
pid=$!
found=""
for _ in $(seq 1 300); do
  if xdotool search --name '^Tumblecrop$' >/dev/null 2>&1; then found=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$found" ]; then
  kill "$pid" 2>/dev/null || true
  fail "no window appeared: $(cat "$tmp/err")"
fi

# The level select on its backdrop, then level 1: the field and its fruits, the hearts, the
# level number and the score (the hero and the gauge move on their own time).
wait_for "$tmp/h/select.bmp" "the level select" 1024x300+0+0
xdotool mousemove 98 456 click 1
wait_for "$tmp/h/field.bmp" "level 1" 490x550+290+90 200x50+0+0 60x50+800+30 80x50+940+680
cp "$tmp/screen.png" "$tmp/field.png"
cp "$tmp/field.png" "$keep/xvfb_play.png"

# The move: the Tomato leaves its cell for the gap.
xdotool mousemove 380 333 click 1
sleep 0.6
xdotool mousemove 533 483 click 1
sleep 1
import -window root "$tmp/moved.png"
convert "$tmp/field.png" -crop 40x40+360+313 +repage "$tmp/a.png"
convert "$tmp/moved.png" -crop 40x40+360+313 +repage "$tmp/b.png"
moved=$(compare -metric AE -fuzz 5% "$tmp/a.png" "$tmp/b.png" null: 2>&1 || true)
if ! [ "$moved" -gt 200 ] 2>/dev/null; then
  kill "$pid"
  fail "the Tomato did not move ($moved pixels changed)"
fi

kill -TERM "$pid"
set +e
wait "$pid"; rc=$?
set -e
[ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$tmp/err")"
echo "xvfb play test passed"

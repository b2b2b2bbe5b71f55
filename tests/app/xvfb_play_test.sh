#!/usr/bin/env bash
# Runs inside xvfb-run (no window manager): the real program, restarted ("/R") with a fixed
# seed, is played with xdotool as a headless run of the same program is scripted: the level pick
# of point 0, then the Tomato (3, 1) to the gap (6, 4). Both start on a score file that picks
# 1024x768 at 32 bits (or the mode TC_XVFB_PLAY_MODE names), so the unscaled window shows the
# very pixels of the headless page: the field, its fruits and the HUD on the screen equal the
# headless run's frames exactly. The screenshots are kept in the build folder.
set -euo pipefail
exe="$1"
archive="$2"  # the data set
keep="$3"     # where the screenshot is kept
settings="$4" # writes a score file that picks a video mode
mode="${TC_XVFB_PLAY_MODE:-2 4}"  # resolution and colour depth ("0 0" is 640x480x8)
shot=xvfb_play                     # the screenshots' name in the build folder
[ "$mode" = "2 4" ] || shot="xvfb_play_mode_${mode// /_}"
source "$(dirname "$0")/test_env.sh"
unset TUMBCROP_PLATFORM TUMBCROP_INSTALL_PATH
export TUMBCROP_SEED=7
cd "$tmp"
cp "$archive" TUMBCROP.DAT

fail() { echo "FAIL: $*" >&2; exit 1; }
# A fresh profile whose only change is the video mode, written by the game's own writer.
fresh_profile() {
  rm -f TUMBCROP.SCO
  # shellcheck disable=SC2086
  "$settings" $mode || fail "cannot write the score file"
}

# The headless reference: the same clicks, frames 50 ms apart, a fresh profile.
fresh_profile
printf '%s\n' 'wait 2500' 'shot select' 'wait 500' 'click left 98 456' 'wait 3500' 'shot field' \
  'move 380 333' 'click left 380 333' 'wait 600' 'move 533 483' 'click left 533 483' 'wait 1500' \
  'shot moved' 'close' >script
TUMBCROP_PLATFORM=headless TUMBCROP_FRAME_MS=50 TUMBCROP_SCRIPT=script TUMBCROP_FRAMES="$tmp/h" \
  "$exe" /R || fail "the headless run failed"
[ -s "$tmp/h/moved.bmp" ] || fail "the headless run wrote no frame"
# At 1024x768 the window shows the page's own pixels. A smaller mode is scaled up to the screen
# by the renderer's linear filter: the headless frames are scaled alike, and a colour may then
# be off by the difference of the two filters.
fuzz=()
size=$(identify -format %wx%h "$tmp/h/field.bmp")
case "$mode" in
  "2 "*) [ "$size" = 1024x768 ] || fail "the score file did not pick 1024x768 (a $size frame)" ;;
  *) [ "$size" != 1024x768 ] || fail "the score file did not pick a smaller mode"
     mogrify -resize '1024x768!' "$tmp"/h/*.bmp
     fuzz=(-fuzz 10%) ;;
esac
fresh_profile

# Pixels of the regions that differ between the screen and the headless frame; the screen is
# taken afresh into $tmp/screen.png.
differing() {
  local frame="$1"; shift
  import -window root "$tmp/screen.png"
  local total=0 region n
  for region in "$@"; do
    convert "$frame" -crop "$region" +repage "$tmp/a.png"
    convert "$tmp/screen.png" -crop "$region" +repage "$tmp/b.png"
    n=$(compare -metric AE "${fuzz[@]}" "$tmp/a.png" "$tmp/b.png" null: 2>&1 || true)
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
if ! wait_for_window "$pid"; then
  kill "$pid" 2>/dev/null || true
  fail "no window appeared: $(cat "$tmp/err")"
fi

# The level select on its backdrop, then level 1: the field and its fruits, the preview, the
# hearts, the level number, the score and the gauge below its wave (the hero and the wave move
# on their own time, and so does the tip line below the score when it runs as a ticker).
wait_for "$tmp/h/select.bmp" "the level select" 1024x300+0+0
cp "$tmp/screen.png" "$keep/${shot}_select.png"
xdotool mousemove 98 456 click 1
wait_for "$tmp/h/field.bmp" "level 1" 490x550+290+90 60x200+90+220 200x50+0+0 60x50+800+30 \
  80x38+940+680 80x100+940+110
cp "$tmp/screen.png" "$tmp/field.png"
cp "$tmp/field.png" "$keep/$shot.png"

# The move: the Tomato leaves its cell (40x40+360+313) for the gap and completes a line, whose
# column (500..570) then animates until the level ends. Once the walk is over, the field beside
# that column, the preview, the hearts, the level number and the score equal the headless frame
# (the gauge falls on the clock since the pick).
tomato=40x40+360+313
[ "$(compare -metric AE -extract "$tomato" "$tmp/h/field.bmp" "$tmp/h/moved.bmp" null: 2>&1 ||
     true)" != 0 ] || fail "the Tomato did not leave its cell in the headless run"
xdotool mousemove 380 333 click 1
sleep 0.6
xdotool mousemove 533 483 click 1
wait_for "$tmp/h/moved.bmp" "the move" "$tomato" 210x550+290+90 210x550+570+90 60x200+90+220 \
  200x50+0+0 60x50+800+30 80x38+940+680
cp "$tmp/screen.png" "$keep/${shot}_moved.png"

kill -TERM "$pid"
set +e
wait "$pid"; rc=$?
set -e
[ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$tmp/err")"
echo "xvfb play test passed"

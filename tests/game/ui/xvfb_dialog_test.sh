#!/usr/bin/env bash
# Runs inside xvfb-run (no window manager) on a 1024x768 screen: the options dialog drawn over
# a red and blue frame in the real window. Outside the dialog the screen shows the frame, inside
# it the dialog; a click switches the sound on and Return presses OK. Then the high scores with
# a new row: the name typed replaces the one shown (its text selected), Return takes it. The
# screenshots are kept in the build folder.
#   xvfb_dialog_test.sh DRIVER KEEP_FOLDER
set -euo pipefail
driver="$1"
keep="$2"
source "$(dirname "$0")/../../app/test_env.sh"
cd "$tmp"
fail() { echo "FAIL: $*" >&2; exit 1; }

# start DIALOG: the driver with that dialog up and its screenshot taken (as $tmp/shot.png).
start() {
  rm -f "$tmp/ready"
  "$driver" "$tmp/ready" "$1" 2>"$tmp/err" &
  pid=$!
  for _ in $(seq 1 300); do
    [ -e "$tmp/ready" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the driver ended early: $(cat "$tmp/err")"
    sleep 0.1
  done
  [ -e "$tmp/ready" ] || { kill "$pid"; fail "the $1 dialog never came up"; }
  sleep 0.5
  import -window root "$tmp/shot.png"
}
# finish WHAT: the driver ended with 0.
finish() {
  local rc
  set +e
  wait "$pid"; rc=$?
  set -e
  [ "$rc" -eq 0 ] || fail "$1 (exit code $rc): $(cat "$tmp/err")"
}

start options
cp "$tmp/shot.png" "$keep/xvfb_dialog.png"

colour_at() {
  convert "$tmp/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1
}
expect() {  # X Y COLOUR WHAT
  local got
  got=$(colour_at "$1" "$2")
  [ "${got^^}" = "$3" ] || fail "$4: pixel $1,$2 is $got, expected $3"
}
# The dialog (421 x 255 pixels) is centred: 301..721 x 256..510.
expect 150 384 "#FF0000" "the frame left of the dialog"
expect 870 384 "#0000FF" "the frame right of the dialog"
expect 512 100 "#0000FF" "the frame above the dialog"
expect 400 700 "#FF0000" "the frame below the dialog"
expect 305 260 "#0A246A" "the caption bar"
# Inside, the dialog's face: neither of the frame's colours, and not one colour throughout.
inside=$(convert "$tmp/shot.png" -crop 421x235+301+276 +repage -unique-colors -format %w info:)
[ "$inside" -gt 8 ] || fail "the dialog shows only $inside colours"
for spot in "512 420" "350 330"; do
  got=$(colour_at $spot)
  [ "${got^^}" != "#FF0000" ] && [ "${got^^}" != "#0000FF" ] || fail "the frame shows at $spot"
done

# The "Game" check box (sound effects) at 328..341 x 433..446.
xdotool mousemove 335 440 click 1
sleep 0.3
xdotool key Return
finish "the click and Return did not switch the sound on and press OK"

start scores
cp "$tmp/shot.png" "$keep/xvfb_dialog_scores.png"
xdotool mousemove 512 100
xdotool type --delay 50 Zoe
sleep 0.3
xdotool key Return
finish "the name typed did not replace the one shown"
echo "xvfb dialog test passed"

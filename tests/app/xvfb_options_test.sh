#!/usr/bin/env bash
# Runs inside xvfb-run (no window manager): the real program, restarted ("/R"), level 1 picked
# with xdotool, then the options command posted to it (by the driver, once a file appears). The
# options dialog must come up centred over the frozen field, whole, with the field around it as
# it was; Escape closes it and the game plays on. The video mode is 1024x768 at 32 bits, or the
# one TC_XVFB_OPTIONS_MODE names ("0 0" is 640x480 in 256 colours, the page scaled up to the
# screen). The screenshot is kept in the build folder.
#   xvfb_options_test.sh DRIVER ARCHIVE KEEP_FOLDER SETTINGS_WRITER
set -euo pipefail
driver="$1"
archive="$2"
keep="$3"
settings="$4"
mode="${TC_XVFB_OPTIONS_MODE:-2 4}"
shot=xvfb_options
[ "$mode" = "2 4" ] || shot="xvfb_options_mode_${mode// /_}"
source "$(dirname "$0")/test_env.sh"
unset TUMBCROP_PLATFORM TUMBCROP_INSTALL_PATH
export TUMBCROP_SEED=7
cd "$tmp"
cp "$archive" TUMBCROP.DAT
fail() { echo "FAIL: $*" >&2; exit 1; }
colour_at() {  # IMAGE X Y: the pixel's colour as #RRGGBB
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1
}
# shellcheck disable=SC2086
"$settings" $mode || fail "cannot write the score file"

# The dialog is 421 x 255 display pixels, centred on the display; the display fills the screen.
case "$mode" in
  "2 "*) scale_num=1; scale_den=1; display_w=1024; display_h=768 ;;
  "1 "*) scale_num=1024; scale_den=800; display_w=800; display_h=600 ;;
  *) scale_num=1024; scale_den=640; display_w=640; display_h=480 ;;
esac
to_screen() { echo $(( $1 * scale_num / scale_den )); }
left=$(to_screen $(( (display_w - 421) / 2 )))
top=$(to_screen $(( (display_h - 255) / 2 )))
right=$(to_screen $(( (display_w - 421) / 2 + 421 )))
bottom=$(to_screen $(( (display_h - 255) / 2 + 255 )))

"$driver" "$tmp/open-options" /R 2>"$tmp/err" &
pid=$!
if ! wait_for_window "$pid"; then
  kill "$pid" 2>/dev/null || true
  fail "no window appeared: $(cat "$tmp/err")"
fi
# Level 1 from the level select, clicked again until its first heart shows at the top left
# (a slow build takes a while to reach the level select).
for _ in $(seq 1 30); do
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "the game ended before the field: $(cat "$tmp/err")"
  import -window root "$tmp/now.png"
  [ "$(colour_at "$tmp/now.png" 25 25)" = "#E63C30" ] && break
  xdotool mousemove 98 456 click 1
done
[ "$(colour_at "$tmp/now.png" 25 25)" = "#E63C30" ] || fail "level 1 never came up"
# The field once it stands still (a slow build may still be bringing the level in); the hero
# and the tip line below y 620 move on their own time.
import -window root "$tmp/before.png"
for _ in $(seq 1 40); do
  kill -0 "$pid" 2>/dev/null || fail "the game ended before the options: $(cat "$tmp/err")"
  sleep 0.5
  import -window root "$tmp/again.png"
  n=$(compare -metric AE -fuzz 10% -extract 1024x620+0+0 "$tmp/before.png" "$tmp/again.png" \
    null: 2>&1 || true)
  mv "$tmp/again.png" "$tmp/before.png"
  [ "$n" = "0" ] && break
done
touch "$tmp/open-options"
sleep 1.5
import -window root "$tmp/shot.png"
cp "$tmp/shot.png" "$keep/$shot.png"

# Differing pixels of a region between the field before and the frame behind the dialog.
differing() {
  convert "$tmp/before.png" -crop "$1" +repage "$tmp/a.png"
  convert "$tmp/shot.png" -crop "$1" +repage "$tmp/b.png"
  compare -metric AE -fuzz 10% "$tmp/a.png" "$tmp/b.png" null: 2>&1 || true
}
# The caption bar across the dialog's top, centred: its colour at both ends and the middle.
bar_y=$(( top + $(to_screen 6) ))
for x in $(( left + $(to_screen 4) )) 512 $(( right - $(to_screen 4) )); do
  got=$(colour_at "$tmp/shot.png" "$x" "$bar_y")
  [ "${got^^}" = "#0A246A" ] || fail "no caption bar at $x,$bar_y (found $got)"
done
# Nothing cut: the dialog's face shows many colours (its texts and controls) down to its bottom.
inside=$(convert "$tmp/shot.png" -crop "$((right - left - 8))x$((bottom - top - 40))+$((left + 4))+$((top + 36))" \
  +repage -unique-colors -format %w info:)
[ "$inside" -gt 8 ] || fail "the dialog shows only $inside colours"
# Around it, the field as it was: the strips left and right of the dialog and the band above.
for region in "$((left - 8))x620+0+0" "$((1024 - right - 8))x620+$((right + 8))+0" \
  "1024x$((top - 8))+0+0"; do
  n=$(differing "$region")
  [[ "$n" =~ ^[0-9]+$ ]] || fail "cannot compare $region: $n"
  # The field's own animations (the hero, the wave, a blink) may have moved on meanwhile.
  echo "$region: $n pixels changed behind the dialog"
  [ "$n" -lt 1000 ] || fail "$n pixels of $region changed behind the dialog"
done

xdotool key Escape
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the game ended with the dialog: $(cat "$tmp/err")"
got=$(colour_at "$(import -window root "$tmp/after.png"; echo "$tmp/after.png")" 512 "$bar_y")
[ "${got^^}" != "#0A246A" ] || fail "the dialog is still up after Escape"
kill -TERM "$pid"
set +e
wait "$pid"; rc=$?
set -e
[ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$tmp/err")"
echo "xvfb options test passed"

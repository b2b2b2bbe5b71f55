#!/bin/sh
# Whole process against mpg123: a long MPEG-1 layer III stream (a compliance stream repeated to
# about 4 MB) decoded to 16-bit PCM by tumbcrop-decode and by `mpg123 -q -s`, best wall time of
# RUNS runs each (the machine is shared: the least disturbed run measures the code), and the
# ratio ours / mpg123.
#   bench/mpeg_process_bench.sh [BUILD_DIR] [RUNS] [STREAM]
# BUILD_DIR defaults to build/default, RUNS to 7, STREAM to a 44.1 kHz layer III compliance
# stream whose last frame is whole (mpeg's l3-compl ends in a cut frame, and mpg123 gives up on
# a repetition of it after the first copy; the script stops when the two outputs differ in size).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/default}
runs=${2:-7}
stream=${3:-$here/../tests/fixtures/mpeg/l3-si.bit}
decode=$build/tools/tumbcrop-decode
[ -x "$decode" ] || { echo "no $decode (build the tools first)" >&2; exit 2; }
command -v mpg123 >/dev/null || { echo "mpg123 is not installed" >&2; exit 2; }

# The output goes to memory where it can (tmpfs): the tool makes its file durable, and a disk
# would time the disk.
work=$(mktemp -d -p "$(test -d /dev/shm && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT
long=$work/long.bit
: >"$long"
copies=$(( (4000000 + $(wc -c <"$stream") - 1) / $(wc -c <"$stream") ))
i=0
while [ "$i" -lt "$copies" ]; do cat "$stream" >>"$long"; i=$((i + 1)); done

# Best wall time in seconds of RUNS runs of the command.
best() {
  b=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    b=$(echo "$s $e ${b:-none}" |
        awk '{t = $2 - $1; if ($3 == "none" || t < $3) print t; else print $3}')
    i=$((i + 1))
  done
  echo "$b"
}

# The tool writes its file (to memory here); mpg123 writes to standard output, timed into
# /dev/null.
ours_cmd() { "$decode" "$long" "$work/ours.pcm"; }
peer_cmd() { mpg123 -q -s "$long"; }
ours_cmd 2>/dev/null
peer_cmd 2>/dev/null >"$work/peer.pcm"
ours_bytes=$(wc -c <"$work/ours.pcm")
peer_bytes=$(wc -c <"$work/peer.pcm")
echo "stream: $(wc -c <"$long") bytes ($copies x $(basename "$stream")), PCM $ours_bytes bytes"
if [ "$ours_bytes" != "$peer_bytes" ]; then
  echo "the decoders' outputs differ in size ($ours_bytes, mpg123 $peer_bytes): no comparison" >&2
  exit 1
fi
rm -f "$work/ours.pcm" "$work/peer.pcm"
t_ours=$(best ours_cmd)
t_peer=$(best peer_cmd)
echo "$t_ours $t_peer" |
  awk '{printf "tumbcrop-decode %.4f s, mpg123 -q -s %.4f s, ratio ours/mpg123 %.3f\n",
        $1, $2, $1 / $2}'

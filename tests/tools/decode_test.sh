#!/usr/bin/env bash
# Drives tumbcrop-decode from a shell: only regular files of a bounded size are read, and the
# output is replaced whole or not at all.
set -euo pipefail
tool="$1"
fixture="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs the tool expecting failure with a reason on stderr.
refused() {
  local reason="$1"; shift
  set +e
  "$tool" "$@" >/dev/null 2>err; rc=$?
  set -e
  [ "$rc" -ne 0 ] || fail "'$*' exited 0"
  grep -q "$reason" err || fail "'$*' said: $(cat err)"
}

"$tool" "$fixture" out.pcm 2>/dev/null || fail "a good file does not decode"
[ -s out.pcm ] || fail "nothing written"
cp out.pcm keep.pcm

mkdir folder
mkfifo pipe
truncate -s 65M big.bit
refused "not a regular file" folder out.pcm
refused "not a regular file" pipe out.pcm
refused "not a regular file" /dev/zero out.pcm
refused "larger than 64 MiB" big.bit out.pcm
refused "No such file" missing.bit out.pcm
printf 'no frames here' >junk.bit
refused "no decodable frame" junk.bit out.pcm
cmp -s out.pcm keep.pcm || fail "a refused input changed the output"

[ -z "$(ls | grep '^out.pcm.')" ] || fail "temporary left: $(ls)"
echo "tumbcrop-decode tests passed"

#!/usr/bin/env bash
# Drives tumbcrop-pack from a shell: every subcommand's round trip, determinism, exit codes.
set -euo pipefail
tool="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs the tool expecting failure: non-zero exit and a message on stderr.
refused() {
  set +e
  "$tool" "$@" >"$tmp/log" 2>"$tmp/err"; rc=$?
  set -e
  [ "$rc" -ne 0 ] || fail "'$*' exited 0"
  [ -s "$tmp/err" ] || fail "'$*' printed no error"
}

"$tool" --help | grep -q "NAME PATH" || fail "--help does not describe the list"

# A staging folder: nested files, binary and empty ones, one mapped under another name.
mkdir -p stage/res/tables stage/snd
head -c 3000 /dev/urandom >stage/res/tables/p_field.pal
: >stage/empty.dat
printf 'level text\n' >stage/level.txt
head -c 777 /dev/urandom >stage/snd/a.raw
cat >stage/list.lst <<'LIST'
; the staging list
RES\TABLES\P_FIELD.PAL  res/tables/p_field.pal
EMPTY.DAT empty.dat
level.txt
SND\A.WAC	snd/a.raw
LIST
(cd stage && "$tool" pack ../one.dat list.lst >"$tmp/log") || fail "pack failed"
grep -q "Adding EMPTY.DAT" "$tmp/log" || fail "no progress on stdout"
(cd stage && "$tool" pack ../two.dat list.lst >/dev/null) || fail "second pack failed"
cmp -s one.dat two.dat || fail "pack is not deterministic"

"$tool" list one.dat >"$tmp/list"
[ "$(wc -l <"$tmp/list")" -eq 4 ] || fail "list: $(cat "$tmp/list")"
grep -qx 'RES\\TABLES\\P_FIELD.PAL 0 3000' "$tmp/list" || fail "list: $(cat "$tmp/list")"
grep -qx 'EMPTY.DAT 3000 0' "$tmp/list" || fail "list: $(cat "$tmp/list")"
grep -qx 'SND\\A.WAC 3011 777' "$tmp/list" || fail "list: $(cat "$tmp/list")"

mkdir out
(cd out && "$tool" unpack ../one.dat >/dev/null) || fail "unpack failed"
cmp -s out/RES/TABLES/P_FIELD.PAL stage/res/tables/p_field.pal || fail "palette differs"
cmp -s out/EMPTY.DAT stage/empty.dat || fail "empty file differs"
cmp -s out/level.txt stage/level.txt || fail "level differs"
cmp -s out/SND/A.WAC stage/snd/a.raw || fail "sound differs"
# A second unpack replaces nothing and says so.
(cd out && refused unpack ../one.dat)
cmp -s out/level.txt stage/level.txt || fail "existing file changed"

# Packing fails whole: a missing file, a long name, a bad list; the old archive stays.
cp one.dat keep.dat
printf 'level.txt\nMISSING.TXT\n' >stage/bad.lst
(cd stage && refused pack ../keep.dat bad.lst)
grep -q "MISSING.TXT" "$tmp/err" || fail "missing file not named: $(cat "$tmp/err")"
printf '%s\n' "$(printf 'N%.0s' $(seq 64)) level.txt" >stage/long.lst
(cd stage && refused pack ../keep.dat long.lst)
cmp -s one.dat keep.dat || fail "failed pack changed the output"
[ -z "$(ls | grep '^keep.dat.')" ] || fail "temporary left: $(ls)"

# Data containers, both modes and an explicit key.
printf 'LEVEL 1\nKEY 3\n' >text.txt
"$tool" encode text.txt text.dac >/dev/null || fail "encode failed"
"$tool" decode text.dac back.txt >/dev/null || fail "decode failed"
cmp -s text.txt back.txt || fail "decode(encode) differs"
"$tool" encode --key 0x1234ABCD --constant text.txt text2.dac >/dev/null || fail "encode --key --constant failed"
"$tool" decode text2.dac back2.txt >/dev/null || fail "decode of constant mode failed"
cmp -s text.txt back2.txt || fail "constant-mode round trip differs"
cmp -s text.dac text2.dac && fail "key and mode made no difference"
refused encode --key XYZ text.txt bad.dac
refused decode text.txt bad.txt
[ ! -e bad.txt ] || fail "a refused decode wrote its output"

# Sound scrambling is its own inverse and changes every byte.
"$tool" xor-sound stage/snd/a.raw a.wac >/dev/null || fail "xor-sound failed"
"$tool" xor-sound a.wac a.back >/dev/null || fail "second xor-sound failed"
cmp -s stage/snd/a.raw a.back || fail "xor-sound twice is not the identity"
cmp -s stage/snd/a.raw a.wac && fail "xor-sound changed nothing"

# Control bytes of entry names reach the terminal escaped, in the list and while unpacking.
printf 'A\033[31mB.TXT level.txt\n' >stage/escape.lst
(cd stage && "$tool" pack ../escape.dat escape.lst >/dev/null) || fail "pack of an odd name failed"
"$tool" list escape.dat >"$tmp/list"
grep -qF 'A\x1B[31mB.TXT 0 11' "$tmp/list" || fail "list: $(cat -v "$tmp/list")"
mkdir odd
(cd odd && "$tool" unpack ../escape.dat >"$tmp/log") || fail "unpack of an odd name failed"
grep -qF 'Writing A\x1B[31mB.TXT' "$tmp/log" || fail "unpack: $(cat -v "$tmp/log")"
if grep -q "$(printf '\033')" "$tmp/list" "$tmp/log"; then fail "a raw control byte was printed"; fi

# Bad input.
printf 'not an archive' >junk.dat
refused list junk.dat
grep -q "refused, no archive tag" "$tmp/err" || fail "list of junk said: $(cat "$tmp/err")"
refused unpack junk.dat
refused list missing.dat
refused xor-sound missing.raw x.wac
refused pack
refused frobnicate
echo "tumbcrop-pack tests passed"

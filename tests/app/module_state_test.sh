#!/usr/bin/env bash
# Every writable object of the program's libraries is a record listed in app/program.cpp, or
# stands in tests/app/unrecorded_state.txt. A module that keeps state outside both would survive
# ResetProgram unseen, so it fails here, with the file and the variable named.
#
#   module_state_test.sh BUILD_ROOT PROGRAM_CPP ALLOW_LIST OBJECT...
set -euo pipefail
root="$1"
program="$2"
allow="$3"
shift 3

# The record instances: the third argument of each TC_PROGRAM_RECORD row.
mapfile -t instances < <(grep -v '^ *//' "$program" | tr '\n' ' ' |
                         grep -o 'TC_PROGRAM_RECORD("[^"]*", *[A-Za-z_0-9:]*, *[A-Za-z_0-9:]*)' |
                         sed -E 's/.*, *([A-Za-z_0-9:]+)\)$/\1/')
[ "${#instances[@]}" -gt 0 ] || { echo "FAIL: no records found in $program" >&2; exit 1; }

is_instance() {
  local name="$1" i
  for i in "${instances[@]}"; do
    [ "$name" = "tc::$i" ] || [ "$name" = "$i" ] && return 0
  done
  return 1
}

is_allowed() {
  local path="$1" name="$2" line
  while IFS= read -r line; do
    line="${line%%#*}"
    line="${line%"${line##*[![:space:]]}"}"
    [ -n "$line" ] || continue
    if [ "$line" = "$path" ] || [ "$line" = "$path $name" ]; then return 0; fi
  done <"$allow"
  return 1
}

# CMake hands each library's objects over as one ;-separated argument.
objects=()
for arg in "$@"; do
  IFS=';' read -r -a parts <<<"$arg"
  objects+=("${parts[@]}")
done
[ "${#objects[@]}" -gt 0 ] || { echo "FAIL: no objects given" >&2; exit 1; }

command -v objdump >/dev/null || { echo "FAIL: objdump is needed" >&2; exit 1; }
found=0
for object in "${objects[@]}"; do
  [ -f "$object" ] || { echo "FAIL: $object is missing (build first)" >&2; exit 1; }
  # core/CMakeFiles/tc_core.dir/./tuning.cpp.o -> core/tuning.cpp
  rel="${object#"$root"/}"
  path=$(sed -E 's#CMakeFiles/[^/]+\.dir/##; s#/\./#/#g; s#^\./##; s#\.o$##' <<<"$rel")
  # Objects in writable sections (.data.rel.ro is written only by the loader); the compiler's
  # and the sanitizers' own objects, guard variables and the standard library's are not state
  # of a module.
  while IFS= read -r name; do
    case "$name" in
      "guard variable for "* | "vtable for "* | "typeinfo"* | "VTT for "* | "construction vtable"*) continue ;;
      std::* | __gnu_cxx::* | .hidden* | DW.ref.* | *asan* | *sancov* | *ubsan* | *__llvm*) continue ;;
    esac
    is_instance "$name" && continue
    is_allowed "$path" "$name" && continue
    echo "FAIL: $path: $name is neither in a listed record nor in $(basename "$allow")" >&2
    found=1
  done < <(objdump -t -C "$object" |
           awk '$0 ~ / O \.(bss|data|tbss|tdata)([. \t]|$)/ && $0 !~ / O \.data\.rel\.ro/ {
                  sub(/^.* O [^ \t]+[ \t]+[0-9a-f]+[ \t]+/, ""); print }')
done
[ "$found" -eq 0 ] && echo "module state test passed (${#objects[@]} objects, ${#instances[@]} records)"
exit "$found"

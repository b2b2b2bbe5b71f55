# Sourced by the shell tests of the program: a private temporary folder `tmp` (removed at exit)
# with a runtime folder of its own, and the wait for the game's window under X.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# wait_for_window PID: succeeds once a window named Tumblecrop is up; fails when the program
# ended first or after 30 s.
wait_for_window() {
  local pid="$1"
  for _ in $(seq 1 300); do
    xdotool search --name '^Tumblecrop$' >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

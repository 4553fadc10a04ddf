# A real desktop for the tests that run the program under a window manager: Xvfb and Openbox.
# Sourced by those test scripts:
#
#   source desktop.sh
#   desktop_require_tools xdotool wmctrl ...   # exits 77 (skipped) when a tool is not installed
#   desktop_start 1024x768x24                  # DISPLAY is set; exits 1 when it does not come up
#   ...
#   desktop_stop                               # also run by desktop_start and at exit
#
# Every tool named here is installed by scripts/install-deps.sh: once they are there, a desktop
# that does not come up is a failure of the test, never a skip.

DESKTOP_SKIP=77
DESKTOP_DIR=$(mktemp -d)
DESKTOP_XVFB_PID=
DESKTOP_WM_PID=

desktop_require_tools() {
  local tool
  for tool in Xvfb openbox xprop "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
      exit $DESKTOP_SKIP
    fi
  done
}

desktop_fail() {
  echo "FAIL: $*"
  local log
  for log in "$DESKTOP_DIR"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")"; cat "$log"; }
  done
  exit 1
}

# Reads one line from the pipe on descriptor $1 into DESKTOP_LINE, waiting as long as the process
# $2 lives, at most $3 seconds. The wait ends as soon as the line is written.
desktop_read_line() {
  local fd=$1 pid=$2 seconds=$3 s
  DESKTOP_LINE=
  for ((s = 0; s < seconds; s++)); do
    if read -r -t 1 -u "$fd" DESKTOP_LINE; then return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
  done
  return 1
}

# Starts Xvfb with the given screen ("1024x768x24") on a display it chooses itself, then Openbox
# on it, and returns once Openbox manages the screen.
desktop_start() {
  local screen=$1 fd
  desktop_stop
  # The server names its display once it takes connections. It must not reset when its last
  # client leaves: a window manager connecting during such a reset finds no display.
  mkfifo "$DESKTOP_DIR/display"
  exec {fd}<>"$DESKTOP_DIR/display"
  Xvfb -displayfd "$fd" -noreset -nolisten tcp -screen 0 "$screen" >"$DESKTOP_DIR/xvfb.log" 2>&1 &
  DESKTOP_XVFB_PID=$!
  if ! desktop_read_line "$fd" "$DESKTOP_XVFB_PID" 30 || [ -z "$DESKTOP_LINE" ]; then
    exec {fd}<&-
    rm -f "$DESKTOP_DIR/display"
    desktop_fail "Xvfb did not start"
  fi
  exec {fd}<&-
  rm -f "$DESKTOP_DIR/display"
  export DISPLAY=":$DESKTOP_LINE"

  # Openbox runs its start-up command once it manages the screen.
  mkfifo "$DESKTOP_DIR/wm"
  exec {fd}<>"$DESKTOP_DIR/wm"
  openbox --sm-disable --startup "sh -c 'echo up >$DESKTOP_DIR/wm'" >"$DESKTOP_DIR/wm.log" 2>&1 &
  DESKTOP_WM_PID=$!
  if ! desktop_read_line "$fd" "$DESKTOP_WM_PID" 30; then
    exec {fd}<&-
    rm -f "$DESKTOP_DIR/wm"
    desktop_fail "the window manager did not start on $DISPLAY"
  fi
  exec {fd}<&-
  rm -f "$DESKTOP_DIR/wm"
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
    desktop_fail "the window manager on $DISPLAY announces itself nowhere"
}

# Waits up to $1 tenths of a second for the command after it to succeed (a window of the program
# to come up, say: nothing tells of that but the window itself).
wait_for() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

desktop_stop() {
  [ -n "$DESKTOP_WM_PID" ] && kill "$DESKTOP_WM_PID" 2>/dev/null && wait "$DESKTOP_WM_PID" 2>/dev/null
  [ -n "$DESKTOP_XVFB_PID" ] && kill "$DESKTOP_XVFB_PID" 2>/dev/null && wait "$DESKTOP_XVFB_PID" 2>/dev/null
  DESKTOP_WM_PID=
  DESKTOP_XVFB_PID=
}

# Removes what the desktop left; the sourcing script calls it from its own clean-up.
desktop_cleanup() {
  desktop_stop
  rm -rf "$DESKTOP_DIR"
}

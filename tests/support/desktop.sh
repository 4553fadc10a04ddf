# A real desktop for the tests that run the program under a window manager: Xvfb and Openbox.
# Sourced by those test scripts:
#
#   source desktop.sh
#   desktop_require_tools xdotool wmctrl ...   # exits 77 (skipped) when a tool is not installed
#   install_program "$PROGRAM"                 # the program copied to $FOLDER, a home in $WORK
#   desktop_start 1024x768x24                  # DISPLAY is set; exits 1 when it does not come up
#   start_program_in "$WORK/home"              # APP_PID is set
#   ... fail "what went wrong" ...
#   desktop_finish "what was tested"           # exits 0 when nothing failed, else 1
#
# At exit the program, the desktop and the work folder $WORK go, however the script ends.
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

# ---- What the test scripts share -----------------------------------------------------------

# The test's own work folder, and the program's process while it runs.
WORK=$(mktemp -d)
APP_PID=

desktop_exit() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  desktop_cleanup
  wait 2>/dev/null
  # A run as another user may have left folders this one may not write into.
  chmod -R u+w "$WORK" 2>/dev/null
  rm -rf "$WORK"
}
trap desktop_exit EXIT

# A failed check: said, counted, and the script goes on.
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Ends the script with the outcome of the test named $1: passed when no check failed.
desktop_finish() {
  if [ "$failures" -eq 0 ]; then
    echo "$1: 1 passed, 0 failed"
    exit 0
  fi
  echo "$1: 0 passed, 1 failed"
  exit 1
}

# The program $1 in a folder of its own, $FOLDER (the settings file lies beside the executable),
# and a home folder for it in $WORK.
install_program() {
  FOLDER="$WORK/install"
  mkdir -p "$FOLDER" "$WORK/home"
  cp "$1" "$FOLDER/zolvane"
}

# Starts the installed program on the desktop from the folder $1, its output in
# $WORK/program.log; what follows the folder goes before the program (setpriv and its options).
# Sets APP_PID.
start_program_in() {
  local dir=$1
  shift
  (cd "$dir" && HOME="$WORK/home" XDG_RUNTIME_DIR= QT_QPA_PLATFORM=xcb \
    exec "$@" "$FOLDER/zolvane" >"$WORK/program.log" 2>&1) &
  APP_PID=$!
}

# The main window: the program's largest top-level window named "Zolvane"; nothing while there
# is none.
main_window() {
  wmctrl -lG | awk '$8 == "Zolvane" && $5 > 600 { print $1; exit }'
}
main_window_shown() { [ -n "$(main_window)" ]; }

# The window ids of the stacking order, from the bottom up, as numbers (so that 0x0040000a and
# 0x40000a are one window).
stacking() {
  local wid
  for wid in $(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# *//p' | tr ',' ' '); do
    echo $((wid))
  done
}

# The place of window $1 in the stacking order, counted from the bottom; 0 when it is not there.
stack_place() {
  local at=0 wid
  for wid in $(stacking); do
    at=$((at + 1))
    [ "$wid" -eq $(($1)) ] && { echo "$at"; return; }
  done
  echo 0
}

# Whether window $1 has the input.
active_is() { [ "$(($(xdotool getactivewindow 2>/dev/null || echo 0)))" -eq $(($1)) ]; }

# Activates window $1 and waits until it has the input.
activate() {
  timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1" >/dev/null 2>&1
  wait_for 50 active_is "$1"
}

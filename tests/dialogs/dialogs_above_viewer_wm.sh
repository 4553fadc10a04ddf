#!/usr/bin/env bash
# The command-line viewer never covers the program's own dialogs, under a real window manager
# (Openbox on Xvfb), with the real program:
#
#   dialogs_above_viewer_wm.sh PROGRAM TRANSCODER_DIR LANGUAGE_DIR AUDIO_DIR
#
# With "View or Edit Kandrum Command Line" ticked (Edit > Kandrum Command Line), the viewer stands
# above the main window. Each dialog opened from the menus (the list writer, the mux wizard and a
# message box over it, the advanced dialog, the tool paths, the About box, the open dialog, a
# message box about a video without sound, the save dialog) then opens above the viewer, takes
# the input and closes on a key; afterwards the viewer takes the input again. At the end the viewer
# closes on Escape.
#
# Exits 77 (skipped) only when a tool it needs is not installed; a desktop that does not come up
# is a failure.
set -uo pipefail

PROGRAM=$1
TRANSCODER_DIR=$2
LANGUAGE_DIR=$3
AUDIO_DIR=$4

source "$(dirname "$0")/../support/desktop.sh"
desktop_require_tools xdotool wmctrl xwininfo

# The program in a folder of its own, with its language files and a settings file that names the
# build's transcoder (so no tool-path dialog comes up at the start).
install_program "$PROGRAM"
mkdir -p "$WORK/files"
cp -r "$LANGUAGE_DIR" "$FOLDER/lang"
printf '[Zolvane]\r\nKandrum_path=%s/Kandrum.exe\r\nlang=English\r\nLeft=40\r\nTop=30\r\nWidth=900\r\nHeight=680\r\n' \
  "$TRANSCODER_DIR" >"$FOLDER/Zolvane.ini"
cp "$AUDIO_DIR/wav_sox_8k_stereo_s16.wav" "$WORK/files/tone.wav"
printf 'no video and no sound\n' >"$WORK/files/broken.avi"

shown() { [ "$(stack_place "$1")" -gt 0 ]; }
viewer_above() { [ "$(stack_place "$VIEWER")" -gt "$(stack_place "$1")" ]; }
gone() { ! shown "$1"; }

window_named() {
  wmctrl -l | awk -v t="$1" '{ name = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ +/, "", name); if (name == t) { print $1; exit } }'
}

# The window that came up since the stacking order $1 was taken: the topmost new one.
NEW_WINDOW=
new_window_since() {
  local before=" $1 " wid
  NEW_WINDOW=
  for wid in $(stacking); do
    case "$before" in *" $wid "*) ;; *) NEW_WINDOW=$wid ;; esac
  done
  [ -n "$NEW_WINDOW" ]
}

# open_dialog NAME KEYS...: sends the keys to the main window and waits for a new window, which it
# checks: it stands above the viewer and has the input. Sets DIALOG.
DIALOG=
open_dialog() {
  local name=$1 before
  shift
  DIALOG=
  before=$(stacking | tr '\n' ' ')
  activate "$MAIN" || fail "$name: the main window does not take the input"
  local key
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.15
  done
  if ! wait_for 100 new_window_since "$before"; then
    fail "$name: no window came up"
    return 1
  fi
  DIALOG=$NEW_WINDOW
  check_above_viewer "$name" "$DIALOG"
}

check_above_viewer() {
  local name=$1 dialog=$2
  # A window that maps is stacked when the window manager takes it: wait for that, then compare.
  wait_for 30 bash -c "xprop -id $dialog _NET_FRAME_EXTENTS | grep -q '='"
  local dialog_at viewer_at main_at
  dialog_at=$(stack_place "$dialog")
  viewer_at=$(stack_place "$VIEWER")
  main_at=$(stack_place "$MAIN")
  echo "$name: stacked at $dialog_at, the viewer at $viewer_at, the main window at $main_at"
  [ "$dialog_at" -gt "$viewer_at" ] || fail "$name: the viewer covers it (stacked at $dialog_at, the viewer at $viewer_at)"
  wait_for 30 active_is "$dialog" || fail "$name: it does not take the input (the active window is $(xdotool getactivewindow 2>/dev/null))"
}

# close_by_key NAME WINDOW KEY: the window closes on the key.
close_by_key() {
  local name=$1 window=$2 key=$3
  xdotool key --clearmodifiers "$key"
  if ! wait_for 50 gone "$window"; then
    fail "$name: it does not close on $key"
    wmctrl -i -c "$window"
    wait_for 30 gone "$window"
  fi
}

# After a dialog the viewer takes the input again.
viewer_answers() {
  activate "$VIEWER" || fail "$1: afterwards the viewer does not take the input"
}

# Types a file name into the file dialog that has the input and accepts it.
type_file_name() {
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$1"
  xdotool key --clearmodifiers Return
}

desktop_start 1280x1024x24
start_program_in "$WORK/home"

wait_for 150 main_window_shown
MAIN=$(main_window)
if [ -z "$MAIN" ]; then
  fail "the main window did not come up"
  cat "$WORK/program.log"
  exit 1
fi

# Edit > Kandrum Command Line shows the viewer.
activate "$MAIN" || fail "the main window does not take the input"
xdotool key --clearmodifiers alt+e
sleep 0.2
xdotool key --clearmodifiers Return
VIEWER_TITLE="View & Edit Kandrum Command Line"
if ! wait_for 100 bash -c "wmctrl -l | grep -qF '$VIEWER_TITLE'"; then
  fail "the command-line viewer did not come up"
  cat "$WORK/program.log"
  exit 1
fi
VIEWER=$(window_named "$VIEWER_TITLE")
activate "$MAIN"
[ "$(stack_place "$VIEWER")" -gt "$(stack_place "$MAIN")" ] || fail "the viewer is under the main window"

# File > Create lst File (the menu opens on its first item; Up goes round to Quit, then up).
if open_dialog "the list writer" alt+f Up Up Up Return; then
  close_by_key "the list writer" "$DIALOG" Escape
  viewer_answers "the list writer"
fi

# File > Create mux File, then its Ok with no channel chosen: a message box over the wizard.
if open_dialog "the mux wizard" alt+f Up Up Return; then
  wizard=$DIALOG
  # The viewer moved aside and clicked while the wizard waits: the wizard stays above it, with
  # the input.
  wmctrl -i -r "$VIEWER" -e 0,630,710,-1,-1
  wait_for 30 bash -c "xwininfo -id $VIEWER | grep -q 'Absolute upper-left Y: *7[0-9][0-9]'"
  read -r vx vy vw vh < <(xwininfo -id "$VIEWER" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print x, y, w, h }')
  xdotool mousemove $((vx + vw / 2)) $((vy + vh / 2)) click 1
  # A click that changes nothing leaves nothing to wait for: the viewer must not come above the
  # wizard within a second.
  if wait_for 10 viewer_above "$wizard"; then
    fail "the mux wizard: a click on the viewer brings the viewer above it"
  fi
  check_above_viewer "the mux wizard, after a click on the viewer" "$wizard"
  before=$(stacking | tr '\n' ' ')
  xdotool key --clearmodifiers Return
  if wait_for 100 new_window_since "$before"; then
    box=$NEW_WINDOW
    check_above_viewer "the mux wizard's message box" "$box"
    close_by_key "the mux wizard's message box" "$box" Return
  else
    fail "the mux wizard's message box: it did not come up"
  fi
  activate "$wizard" || fail "the mux wizard does not take the input again"
  close_by_key "the mux wizard" "$wizard" Escape
  viewer_answers "the mux wizard"
fi

# Options > Go to... > Advanced Settings (Up from the first item goes round to "Go to...").
if open_dialog "the advanced dialog" alt+s Up Right Return; then
  close_by_key "the advanced dialog" "$DIALOG" Escape
  viewer_answers "the advanced dialog"
fi

# Options > Go to... > Exe Files Browser, the last item; its Ok button takes Return.
if open_dialog "the tool paths" alt+s Up Right Up Return; then
  close_by_key "the tool paths" "$DIALOG" Return
  viewer_answers "the tool paths"
fi

# "?" > About Zolvane... ("?" is the last menu, left of "File").
if open_dialog "the About box" alt+f Left Return; then
  close_by_key "the About box" "$DIALOG" Escape
  viewer_answers "the About box"
fi

# File > Add Files... with a video file without sound: the open dialog, then a message box.
if open_dialog "the open dialog" alt+f Return; then
  opened=$DIALOG
  before=$(stacking | tr '\n' ' ')
  type_file_name "$WORK/files/broken.avi"
  wait_for 50 gone "$opened" || fail "the open dialog: it does not close on Return"
  if wait_for 100 new_window_since "$before"; then
    box=$NEW_WINDOW
    check_above_viewer "the message box about a video without sound" "$box"
    close_by_key "the message box about a video without sound" "$box" Return
  else
    fail "the message box about a video without sound: it did not come up"
  fi
  viewer_answers "the open dialog"
fi

# File > Add Files... with a sound file, then File > Save... for its row.
if open_dialog "the open dialog, once more" alt+f Return; then
  type_file_name "$WORK/files/tone.wav"
  wait_for 50 gone "$DIALOG" || fail "the open dialog, once more: it does not close on Return"
  if open_dialog "the save dialog" alt+f Down Down Return; then
    close_by_key "the save dialog" "$DIALOG" Escape
    viewer_answers "the save dialog"
  fi
fi

# The viewer answers its own keys: Escape is its Cancel button.
if activate "$VIEWER"; then
  xdotool key --clearmodifiers Escape
  wait_for 50 gone "$VIEWER" || fail "the viewer does not close on Escape"
fi

kill "$APP_PID" 2>/dev/null
wait "$APP_PID" 2>/dev/null
APP_PID=

desktop_finish "dialogs above the viewer"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's screenshots: starts the built programs on a virtual X server, fills the
# fields, and writes docs/screenshots/lexmorix.png, lexmorix-basic.png and notes-editor.png,
# each cropped to the window.
#   tools/screenshots.sh            after tools/build.sh
#   SCALE=2 OUT=/tmp/shots tools/screenshots.sh   the same at twice the size, elsewhere
# Needs xvfb, xdotool and imagemagick (apt-get install xvfb xdotool imagemagick).
set -eu
cd "$(dirname "$0")/.."
root=$PWD
out=${OUT:-$root/docs/screenshots}
display=${XD_DISPLAY:-:72}
mkdir -p "$out"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid='' app_pid=''
finish() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

export DISPLAY=$display
# The screen grows with the scale, so a window that grows downwards stays on it.
size=$(awk -v s="${SCALE:-1}" 'BEGIN { printf "%dx%d", 1280 * s, 1024 * s }')
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "screenshots: Xvfb did not start" >&2; exit 1; }

wid=''
# start EDITION: starts the program in a fresh working directory with a few pairs to show
start() {
  local dir=$work/$1
  mkdir -p "$dir/home" "$dir/data"
  printf '%s\r\n' serendipity "break a leg" gobbledygook >"$dir/Phrase.log"
  printf '%s\r\n' "a happy accident" "good luck" "nonsense talk" >"$dir/Mean.log"
  printf '%s\r\n' "Notes on new words" "" "serendipity: coined by Horace Walpole in 1754" \
    >"$dir/notes.txt"
  (cd "$dir" && HOME=$dir/home XDG_DATA_HOME=$dir/data QT_SCALE_FACTOR=${SCALE:-1} \
    exec "$root/build/$1" >"$dir/app.log" 2>&1) &
  app_pid=$!
  wid=''
  for _ in $(seq 300); do
    wid=$(xdotool search --pid "$app_pid" --name '^Word, Phrase' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "screenshots: $1 showed no window" >&2; cat "$dir/app.log" >&2; exit 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.8
}

stop() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=''
}

# shoot FILE: the window alone (there is no window manager, so no frame either)
shoot() {
  sleep 0.5
  import -window "$wid" "$out/$1"
  echo "wrote $out/$1"
}

start lexmorix
# Tools > Counter (the eleventh item) > On, then the next pair, so the counter has a number.
xdotool key --delay 80 alt+t Down Down Down Down Down Down Down Down Down Down Right Return
sleep 0.5
xdotool key --delay 80 Down
shoot lexmorix.png
stop

start lexmorix-basic
shoot lexmorix-basic.png
stop

start lexmorix
# File > Open Notes As..., then the file dialog takes the name typed into it.
xdotool key --delay 80 alt+f Down Return
sleep 1.5
xdotool type --delay 20 "$work/lexmorix/notes.txt"
xdotool key Return
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true
shoot notes-editor.png
stop

#!/usr/bin/env bash
# Drives the Windows program under Wine from the X side, as a user at a desktop would: clicks
# each button at its place in the window, answers Wine's file dialog by typing a Z:\ path,
# closes the message boxes by keys and reads the clipboard with xclip while the program runs
# (Wine serves its clipboard only as long as the program lives). Every clipboard text must
# equal what the Windows converter prints for the same files. A second start must translate
# with the names the first one imported.
#
# Usage: program-under-wine.sh WINE_RUN PREFIX POINTBRIDGE_EXE CONVERTER_EXE SAMPLES_DIR
# Needs DISPLAY (the test command's Xvfb), openbox, xdotool and xclip.
set -euo pipefail

wine_run="$1"
prefix="$2"
program="$3"
converter="$4"
samples="$5"

patience=20

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

[[ -n "${DISPLAY:-}" ]] || fail "no X display: run this under xvfb-run"
for tool in openbox xdotool xclip; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/pointbridge-wine-e2e.XXXXXX")"
window_manager=""
program_pid=""
cleanup() {
  if [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  if [[ -n "$window_manager" ]]; then
    kill "$window_manager" 2>/dev/null || true
    wait "$window_manager" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The user's files, under the names an officer's files may have; Wine sees / as drive Z:.
files="$work/files"
mkdir -p "$files"
names="$files/Gildenamen Имена.csv"
dkp="$files/история.xml"
loot="$files/loot-history.xml"
cp "$samples/names.csv" "$names"
cp "$samples/dkp-history.xml" "$dkp"
cp "$samples/loot-history.xml" "$loot"

windows_path() {
  local path="Z:$1"
  echo "${path//\//\\}"
}

# Polls for a window of this name (anchored) and prints its id; fails after the patience.
wait_for_window() {
  local name="$1" deadline=$((SECONDS + patience)) id
  while ((SECONDS < deadline)); do
    id="$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1 || true)"
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended while waiting for the window \"$name\": $(cat "$work/program.log")"
    sleep 0.1
  done
  return 1
}

wait_for_no_window() {
  local name="$1" deadline=$((SECONDS + patience))
  while ((SECONDS < deadline)); do
    xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# Clicks at a point of the program's window until a window of this name shows (the open
# dialog, or the warning before it): the first click may come while the window manager is
# still placing the window.
click_for() {
  local name="$1" window="$2" y="$3" dialog
  for _ in 1 2 3; do
    xdotool mousemove --window "$window" 450 "$y" click 1 || continue
    local deadline=$((SECONDS + 5))
    while ((SECONDS < deadline)); do
      dialog="$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1 || true)"
      if [[ -n "$dialog" ]]; then
        echo "$dialog"
        return 0
      fi
      sleep 0.1
    done
  done
  return 1
}

# The file name box has the focus when Wine's dialog opens. A character missing from the
# keyboard map is typed by xdotool remapping a spare key, which Wine reads back only after a
# moment: the file's own (non-ASCII) name goes at a slower pace, which keeps every character.
type_into_dialog() {
  local dialog="$1" path="$2"
  timeout 10 xdotool windowactivate --sync "$dialog" || fail "the open dialog did not take the focus"
  xdotool type --delay 30 "$(windows_path "$(dirname "$path")")\\"
  xdotool type --delay 150 "$(basename "$path")"
  xdotool key Return
  wait_for_no_window Open || fail "the open dialog did not close after typing $(windows_path "$path")"
}

close_box_by_key() {
  local title="$1" box
  box="$(wait_for_window "$title")" || fail "no message box titled \"$title\" appeared"
  timeout 10 xdotool windowactivate --sync "$box" || fail "the box \"$title\" did not take the focus"
  xdotool key Return
  wait_for_no_window "$title" || fail "the box \"$title\" did not close on Return"
}

converter_output() {
  local output="$1"
  shift
  local arguments=() argument
  for argument in "$@"; do
    if [[ "$argument" == /* ]]; then
      arguments+=("$(windows_path "$argument")")
    else
      arguments+=("$argument")
    fi
  done
  timeout 60 "$wine_run" "$prefix" "$converter" "${arguments[@]}" >"$output" 2>/dev/null ||
    fail "the converter failed for $*"
}

# Polls the clipboard until it holds the expected bytes; on failure shows the first difference.
expect_clipboard() {
  local expected="$1" what="$2" deadline=$((SECONDS + patience))
  while ((SECONDS < deadline)); do
    if timeout 5 xclip -o -selection clipboard -target UTF8_STRING >"$work/clipboard" 2>/dev/null &&
      cmp -s "$work/clipboard" "$expected"; then
      return 0
    fi
    sleep 0.2
  done
  echo "expected (the converter's output):" >&2
  head -c 600 "$expected" >&2
  echo "actual clipboard:" >&2
  head -c 600 "$work/clipboard" >&2
  fail "the clipboard after $what does not equal the converter's output ($(cmp "$work/clipboard" "$expected" 2>&1 || true))"
}

start_program() {
  LC_ALL=C.UTF-8 "$wine_run" "$prefix" "$program" >"$work/program.log" 2>&1 &
  program_pid=$!
  window="$(wait_for_window Pointbridge)" || fail "no window titled Pointbridge appeared"
}

close_program() {
  timeout 10 xdotool windowactivate --sync "$window" || fail "the program's window did not take the focus"
  xdotool key alt+F4
  local deadline=$((SECONDS + patience)) status=0
  while kill -0 "$program_pid" 2>/dev/null && ((SECONDS < deadline)); do
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "the program did not end within ${patience} s of Alt+F4"
  wait "$program_pid" || status=$?
  program_pid=""
  ((status == 0)) || fail "the program ended with status $status: $(cat "$work/program.log")"
}

# The names file the program remembers in the user's local application data, inside the
# prefix; an earlier run's would translate the first export.
remembered_names_stores() {
  compgen -G "$prefix/drive_c/users/*/AppData/Local/pointbridge/remembered-names.txt" || true
}
while read -r store; do
  [[ -n "$store" ]] && rm -f "$store"
done < <(remembered_names_stores)

openbox >/dev/null 2>&1 &
window_manager=$!

start_program

# The buttons of the 900 x 480 window, from the top: names, loot, DKP.
names_y=120
dkp_y=360
loot_y=240

# Points before any names: the warning before the dialog, then the XML's own (non-ASCII)
# names on the clipboard.
click_for "Warning!" "$window" "$dkp_y" >/dev/null || fail "clicking the DKP button before any names showed no warning"
close_box_by_key "Warning!"
dialog="$(wait_for_window Open)" || fail "no open dialog appeared after the warning"
type_into_dialog "$dialog" "$dkp"
close_box_by_key DKP
converter_output "$work/expected-dkp" "$dkp"
grep -q 'Зоряна' "$work/expected-dkp" || fail "the converter's output lacks the sample's non-ASCII names"
expect_clipboard "$work/expected-dkp" "the DKP button before any names"

dialog="$(click_for Open "$window" "$names_y")" || fail "clicking the names button opened no dialog"
type_into_dialog "$dialog" "$names"

dialog="$(click_for Open "$window" "$loot_y")" || fail "clicking the loot button opened no dialog"
type_into_dialog "$dialog" "$loot"
close_box_by_key DKP
converter_output "$work/expected-loot" --names "$names" "$loot"
expect_clipboard "$work/expected-loot" "the names button, then the loot button"

dialog="$(click_for Open "$window" "$dkp_y")" || fail "clicking the DKP button opened no dialog"
type_into_dialog "$dialog" "$dkp"
close_box_by_key DKP
converter_output "$work/expected-named-dkp" --names "$names" "$dkp"
expect_clipboard "$work/expected-named-dkp" "the DKP button after the names"

close_program
[[ -n "$(remembered_names_stores)" ]] || fail "the names import left no remembered-names.txt in the local application data"

# A restart reads the remembered names again: no warning before the dialog, and the export's
# players get their chat names without a new names import.
start_program
dialog="$(click_for Open "$window" "$dkp_y")" || fail "clicking the DKP button after a restart opened no dialog (a warning about missing names?)"
type_into_dialog "$dialog" "$dkp"
close_box_by_key DKP
expect_clipboard "$work/expected-named-dkp" "the DKP button after a restart with remembered names"
close_program
echo "the window's three buttons put the converter's output on the clipboard, and the names outlive a restart"

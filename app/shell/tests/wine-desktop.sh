# shellcheck shell=bash
# shellcheck disable=SC2154 # wine_run, prefix, program and converter come from the sourcing script
# What the scripts that drive the Windows program under Wine share, sourced by them: a user
# at a desktop, from the X side. Windows are found by their titles, keys go to the focused
# window, the clipboard is read with xclip while the program runs (Wine serves its clipboard
# only as long as the program lives).
#
# The sourcing script sets wine_run, prefix, program and converter first. This file checks
# the tools, makes the private directory $work (removed on exit, with the program and the
# window manager it started) and empties the program's per-user folder in the prefix, before
# and after the run: every script starts as a user who never ran the program. A script that
# defines failure_details has its output shown with every failure.

patience=20

fail() {
  if declare -F failure_details >/dev/null; then
    failure_details >&2 || true
  fi
  echo "FAILED: $*" >&2
  exit 1
}

[[ -n "${DISPLAY:-}" ]] || fail "no X display: run this under xvfb-run"
for tool in openbox xdotool xclip; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

# The per-user folders of the program in the prefix's local application data (one for each
# Wine user; there is one).
per_user_folders() {
  compgen -G "$prefix/drive_c/users/*/AppData/Local/pointbridge" || true
}

forget_the_user() {
  local folder
  while read -r folder; do
    [[ -n "$folder" ]] && rm -rf "$folder"
  done < <(per_user_folders)
}

work="$(mktemp -d "${TMPDIR:-/tmp}/pointbridge-wine-e2e.XXXXXX")"
window_manager=""
program_pid=""
clipboard_owner=""
stop_process() {
  local pid="$1" signal="$2"
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
    kill "-$signal" "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
}
cleanup() {
  stop_process "$program_pid" KILL
  stop_process "$clipboard_owner" TERM
  stop_process "$window_manager" TERM
  forget_the_user
  rm -rf "$work"
}
trap cleanup EXIT
forget_the_user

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

# Whether a window of this name shows within a moment: for a window that must not come, whose
# absence cannot be waited for.
window_shows_briefly() {
  local name="$1" deadline=$((SECONDS + 2))
  while ((SECONDS <= deadline)); do
    xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1 && return 0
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

# The titles of the visible windows, for a failure's message.
visible_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    printf '"%s" ' "$(xdotool getwindowname "$id" 2>/dev/null || true)"
  done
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

# Focuses the window, as a click on its title would, until the window manager names it the
# active one: a window manager still starting up takes no request.
focus_window() {
  local id="$1" deadline=$((SECONDS + patience))
  while ((SECONDS < deadline)); do
    timeout 5 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    [[ "$(xdotool getactivewindow 2>/dev/null || true)" == "$id" ]] && return 0
    sleep 0.2
  done
  return 1
}

# Types the keys into the program's window, focused first.
keys_to_program() {
  focus_window "$window" || fail "the program's window did not take the focus (visible windows: $(visible_windows))"
  xdotool key "$@"
}

# Puts the file's path into the open dialog's file name box, which has the focus when the
# dialog opens, and answers the dialog with Return. The path goes in as a user pastes one
# copied from a file manager: typed, every letter missing from the keyboard map (the Cyrillic
# ones) needs xdotool to remap a spare key for a moment, and a Wine slowed by a busy machine
# reads the map after that moment and gets another letter or none. Before Return the box's
# text is selected and copied: Wine then takes the clipboard from xclip with what the box
# holds, and only a box that holds the path is answered; another is filled again.
enter_in_dialog() {
  local dialog="$1" path="$2" attempt held="" wanted
  wanted="$(windows_path "$path")"
  printf '%s' "$wanted" >"$work/dialog-path"
  for ((attempt = 1; attempt <= 3; attempt++)); do
    focus_window "$dialog" || fail "the open dialog did not take the focus"
    offer_on_clipboard "$work/dialog-path"
    # Home and Shift+End select all the box holds: the paste replaces what a try before left.
    xdotool key Home shift+End ctrl+v Home shift+End ctrl+c
    if ! wait_for_end "$clipboard_owner" 10; then
      held="nothing Wine copied within 10 s"
    elif ! timeout 5 xclip -o -selection clipboard -target UTF8_STRING >"$work/dialog-box" 2>/dev/null; then
      held="a copy xclip could not read"
    elif ! cmp -s "$work/dialog-box" "$work/dialog-path"; then
      held="\"$(cat "$work/dialog-box")\""
    else
      xdotool key Return
      wait_for_no_window Open || fail "the open dialog did not close after Return on $wanted in its file name box (visible windows: $(visible_windows))"
      return 0
    fi
    echo "paste $attempt of $wanted into the open dialog's file name box: it held $held" >&2
  done
  fail "the open dialog's file name box did not hold $wanted after 3 pastes (the last: $held)"
}

close_box_by_key() {
  local title="$1" box
  box="$(wait_for_window "$title")" || fail "no message box titled \"$title\" appeared (visible windows: $(visible_windows))"
  focus_window "$box" || fail "the box \"$title\" did not take the focus"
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
  timeout 60 "$wine_run" "$prefix" "$converter" "${arguments[@]}" >"$output" 2>"$output.err" ||
    fail "the converter failed for $*: $(cat "$output.err")"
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
  echo "expected ($(wc -c <"$expected") bytes):" >&2
  head -c 600 "$expected" >&2
  echo "actual clipboard ($(wc -c <"$work/clipboard") bytes):" >&2
  head -c 600 "$work/clipboard" >&2
  fail "the clipboard after $what does not hold what was expected ($(cmp "$work/clipboard" "$expected" 2>&1 || true))"
}

# Another program (the game) owns the clipboard with these bytes as UTF-8 text, until a
# program takes the clipboard from it.
offer_on_clipboard() {
  local file="$1"
  stop_process "$clipboard_owner" TERM
  xclip -quiet -selection clipboard -target UTF8_STRING -in "$file" >/dev/null 2>&1 &
  clipboard_owner=$!
  expect_clipboard "$file" "xclip took it with $(basename "$file")"
}

# Polls until the process has ended; false when it still runs after SECONDS (the patience
# without it).
wait_for_end() {
  local pid="$1" deadline=$((SECONDS + ${2:-$patience}))
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

start_program() {
  LC_ALL=C.UTF-8 "$wine_run" "$prefix" "$program" >"$work/program.log" 2>&1 &
  program_pid=$!
  window="$(wait_for_window Pointbridge)" || fail "no window titled Pointbridge appeared"
}

close_program() {
  focus_window "$window" || fail "the program's window did not take the focus"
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

# Returns once the window manager runs: it names the current desktop when it has taken over
# the screen, and only then are windows placed and focused on request.
start_window_manager() {
  openbox >/dev/null 2>&1 &
  window_manager=$!
  local deadline=$((SECONDS + patience))
  until xdotool get_desktop >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "openbox did not take over the screen within ${patience} s"
    sleep 0.1
  done
}

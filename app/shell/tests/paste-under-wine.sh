#!/usr/bin/env bash
# Drives the Windows program under Wine from the X side through the officer's short path: the
# game (here xclip) holds a points export on the clipboard, Ctrl+V in the window imports it,
# and commands longer than a chat message go on the clipboard part by part. Every part must
# equal what the Windows converter prints for it, byte for byte. Pasting the same export
# again asks first, and the default answer leaves the clipboard as it was.
#
# Usage: paste-under-wine.sh WINE_RUN PREFIX POINTBRIDGE_EXE CONVERTER_EXE
# Needs DISPLAY (the test command's Xvfb), openbox, xdotool and xclip.
set -euo pipefail

wine_run="$1"
prefix="$2"
program="$3"
converter="$4"

# shellcheck source=app/shell/tests/wine-desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-desktop.sh"

part_size=2000

# The program's log in its per-user folder, shown when a step fails.
program_log() {
  local log
  log="$(compgen -G "$prefix/drive_c/users/*/AppData/Local/pointbridge/pointbridge.log" | head -n 1 || true)"
  [[ -n "$log" ]] && cat "$log"
}

failure_details() {
  echo "visible windows: $(visible_windows)"
  echo "the end of the program's log:"
  program_log | tail -n 40
}

files="$work/files"
mkdir -p "$files"

# Chat names, some outside ASCII, for the export's players.
names="$files/names.csv"
cat >"$names" <<'EOF'
discordName,inGameName
anna.k,Anna
bo_the_bold,Bo
élise,Elise
мирослава,Miroslava
żaneta,Zaneta
ingrid,Ingrid
olaf_ø,Olaf
EOF
players=(Anna Bo Elise Miroslava Zaneta Ingrid Olaf)

# A raid night of points entries, far longer than one part: a fixed list, so every run cuts
# the same parts. The game's export on Windows has CRLF line ends; the same export with LF
# line ends is the same entries.
entries=40
export_lf="$files/export-lf.xml"
{
  echo "<dkphistory>"
  for ((entry = 0; entry < entries; entry++)); do
    playerstring=""
    for ((player = 0; player < 3 + entry % 5; player++)); do
      playerstring+="${players[(entry + player) % ${#players[@]}]},"
    done
    timestamp=$((1700000000 + entry * 600))
    printf '\t<historyentry>\n'
    printf '\t\t<playerstring>%s</playerstring>\n' "$playerstring"
    printf '\t\t<dkp>%d</dkp>\n' $((5 + entry % 4 * 5))
    printf '\t\t<timestamp>%d</timestamp>\n' "$timestamp"
    printf '\t\t<reason>Boss Kill Bonus %d</reason>\n' "$entry"
    printf '\t\t<boss></boss>\n'
    printf '\t\t<zone>Molten Core</zone>\n'
    printf '\t\t<index>Anna-%d</index>\n' "$timestamp"
    printf '\t</historyentry>\n'
  done
  echo "</dkphistory>"
} >"$export_lf"
export_crlf="$files/export-crlf.xml"
sed 's/$/\r/' "$export_lf" >"$export_crlf"

# What the chat gets, part by part, from the Windows converter.
converter_output "$work/part-1" --names "$names" --part-size "$part_size" --part 1 "$export_crlf"
converter_output "$work/part-2" --names "$names" --part-size "$part_size" --part 2 "$export_crlf"
parts="$(sed -n -E 's/^info: part 1 of ([0-9]+) .*/\1/p' "$work/part-1.err")"
if [[ -z "$parts" ]] || ((parts < 2)); then
  fail "the converter did not cut the export into parts: $(cat "$work/part-1.err")"
fi
grep -q 'мирослава' "$work/part-1" || fail "part 1 lacks the non-ASCII chat names: $(head -c 300 "$work/part-1")"
grep -q 'żaneta' "$work/part-2" || fail "part 2 lacks the non-ASCII chat names: $(head -c 300 "$work/part-2")"

start_window_manager
start_program

# The names, through Ctrl+O as through the first button; without them a warning would come
# before every import.
keys_to_program ctrl+o
dialog="$(wait_for_window Open)" || fail "Ctrl+O opened no dialog (visible windows: $(visible_windows))"
enter_in_dialog "$dialog" "$names"

offer_on_clipboard "$export_crlf"
keys_to_program ctrl+v
close_box_by_key DKP
expect_clipboard "$work/part-1" "Ctrl+V of an export with CRLF line ends (part 1 of $parts expected)"
wait_for_end "$clipboard_owner" || fail "xclip still owns the clipboard after the paste"

# "Next part" is the menu's last item: Up from no highlight reaches it.
keys_to_program Up Return
close_box_by_key DKP
expect_clipboard "$work/part-2" "Up and Return on \"Next part (2 of $parts)\""
program_log | grep -qF "Part 2 of $parts is on the clipboard" || fail "the log does not confirm part 2 of $parts"

# The same entries again: the question comes before anything reaches the clipboard, and its
# default, "No", leaves the copied export where it was.
offer_on_clipboard "$export_lf"
keys_to_program ctrl+v
close_box_by_key DKP
# An import the question did not stop would put its part 1 there and confirm it in a box.
if window_shows_briefly DKP; then
  fail "a box titled DKP followed the answer \"No\""
fi
expect_clipboard "$export_lf" "\"No\" to the question about the same export pasted again"
kill -0 "$clipboard_owner" 2>/dev/null || fail "the program took the clipboard after the answer \"No\""
program_log | grep -qF "All $entries entries were put on the clipboard before" ||
  fail "the log names no question about the $entries entries put on the clipboard before"

close_program
echo "Ctrl+V put part 1 of $parts of a pasted export on the clipboard, \"Next part\" part 2, and \"No\" to the same export again left the clipboard as it was"

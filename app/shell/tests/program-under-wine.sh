#!/usr/bin/env bash
# Drives the Windows program under Wine from the X side, as a user at a desktop would: clicks
# each button at its place in the window, answers Wine's file dialog by pasting a Z:\ path
# into its file name box, closes the message boxes by keys and reads the clipboard with xclip
# while the program runs (Wine serves its clipboard only as long as the program lives). Every
# clipboard text must equal what the Windows converter prints for the same files. A second
# start must translate with the names the first one imported. Every run starts with an empty
# per-user folder.
#
# Usage: program-under-wine.sh WINE_RUN PREFIX POINTBRIDGE_EXE CONVERTER_EXE SAMPLES_DIR
# Needs DISPLAY (the test command's Xvfb), openbox, xdotool and xclip.
set -euo pipefail

wine_run="$1"
prefix="$2"
program="$3"
converter="$4"
samples="$5"

# Shared with the other scripts that drive the program under Wine: the helpers, the private
# directory $work and an empty per-user folder.
# shellcheck source=app/shell/tests/wine-desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-desktop.sh"

# The user's files, under the names an officer's files may have; Wine sees / as drive Z:.
files="$work/files"
mkdir -p "$files"
names="$files/Gildenamen Имена.csv"
dkp="$files/история.xml"
loot="$files/loot-history.xml"
cp "$samples/names.csv" "$names"
cp "$samples/dkp-history.xml" "$dkp"
cp "$samples/loot-history.xml" "$loot"

remembered_names_stores() {
  compgen -G "$prefix/drive_c/users/*/AppData/Local/pointbridge/remembered-names.txt" || true
}

start_window_manager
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
enter_in_dialog "$dialog" "$dkp"
close_box_by_key DKP
converter_output "$work/expected-dkp" "$dkp"
grep -q 'Зоряна' "$work/expected-dkp" || fail "the converter's output lacks the sample's non-ASCII names"
expect_clipboard "$work/expected-dkp" "the DKP button before any names"

dialog="$(click_for Open "$window" "$names_y")" || fail "clicking the names button opened no dialog"
enter_in_dialog "$dialog" "$names"

dialog="$(click_for Open "$window" "$loot_y")" || fail "clicking the loot button opened no dialog"
enter_in_dialog "$dialog" "$loot"
close_box_by_key DKP
converter_output "$work/expected-loot" --names "$names" "$loot"
expect_clipboard "$work/expected-loot" "the names button, then the loot button"

close_program
[[ -n "$(remembered_names_stores)" ]] || fail "the names import left no remembered-names.txt in the local application data"

# A restart reads the remembered names again: no warning before the dialog, and the export's
# players get their chat names without a new names import. The program also remembers the
# entries it put on the clipboard; without that memory the same points export is new again.
rm -f "$prefix"/drive_c/users/*/AppData/Local/pointbridge/sent-entries.txt
converter_output "$work/expected-named-dkp" --names "$names" "$dkp"
start_program
dialog="$(click_for Open "$window" "$dkp_y")" || fail "clicking the DKP button after a restart opened no dialog (a warning about missing names?)"
enter_in_dialog "$dialog" "$dkp"
close_box_by_key DKP
expect_clipboard "$work/expected-named-dkp" "the DKP button after a restart with remembered names"
close_program
echo "the window's three buttons put the converter's output on the clipboard, and the names outlive a restart"

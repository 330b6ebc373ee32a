#!/usr/bin/env bash
# The editor on a terminal without colours (TERM=vt100) in a detached tmux window: window text
# is plain, the highlights (title bar, menu, focused list row) are in reverse video.
source "$(dirname "$0")/lib.sh" "$@"

# The first row showing the text, with its attributes (a one-row capture states those in
# force at its start; tmux writes reverse video as SGR 7).
line_with() {
  local n
  n=$(screen | grep -nF -- "$1" | head -n 1 | cut -d: -f1)
  [[ -n $n ]] && tm capture-pane -p -e -t e2e -S $((n - 1)) -E $((n - 1))
}
reverse='\[([0-9;]*;)?7(;[0-9;]*)?m'
shown() { printf '%s' "$1" | cat -v; }

start -c "$work" "env TERM=vt100 LANG=C.UTF-8 '$editor'; sleep 5"
need "Varkel Ship Editor 4.0a" "the main window"

# The labels of the window: plain text from the border to past "Open File:".
row=$(line_with "Open File:")
before=${row%%Open File:*}
[[ $before =~ $reverse ]] && fail "window text should be plain: $(shown "$row")"
# The title bar of the active window is a highlight.
row=$(line_with "Varkel Ship Editor 4.0a")
[[ $row =~ $reverse ]] || fail "the title bar should be reverse: $(shown "$row")"
# The key-help line, on the desktop, is plain.
row=$(line_with "Alt+F File")
[[ $row =~ $reverse ]] && fail "the help line should be plain: $(shown "$row")"

# An open menu shows its bar and items in reverse, the highlighted item plain.
keys M-f
need "Open..." "the File menu"
row=$(line_with "Save As")
[[ $row =~ $reverse ]] || fail "menu items should be reverse: $(shown "$row")"

finish

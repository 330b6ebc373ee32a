#!/usr/bin/env bash
# The editor at the terminal's edges, in a detached tmux window running bash: a terminal it
# cannot drive, a window too small (and Ctrl+Q there, with and without unsaved changes), Ctrl+Z
# and fg, a stop and a quit signal from outside, and a bracketed paste into the long-name box.
source "$(dirname "$0")/lib.sh" "$@"

editor_pid() { ps -o pid= --ppid "$(pane_flag pane_pid)" | tr -d ' ' | head -n 1; }
expect_terminal_restored() {
  [[ $(pane_flag alternate_on) == 0 ]] || fail "the alternate screen is left ($1)"
  [[ $(pane_flag mouse_any_flag) == 0 ]] || fail "mouse reports are off ($1)"
}

# A terminal that cannot place the cursor, or one nobody knows: refused before drawing.
for term in dumb no-such-terminal-type; do
  out=$(TERM=$term script -qec "'$editor'" /dev/null 2>&1)
  status=$(TERM=$term script -qec "'$editor' 2>/dev/null; echo status=\$?" /dev/null | tr -d '\r')
  [[ $status == *"status=2"* ]] || fail "TERM=$term should exit with status 2, got '$status'"
  [[ $(printf '%s' "$out" | tr -d '\r' | grep -c .) == 1 ]] ||
    fail "TERM=$term should print one line, got '$out'"
  [[ $out == *"varkel-editor: "* ]] || fail "TERM=$term message names the program: '$out'"
  [[ $out != *$'\e'* ]] || fail "TERM=$term should draw nothing"
done

"$fixture" 1.0 7 "$work/ship.ovl" --save-stable >/dev/null || exit 1
e2e_rows=24 start_shell tmux-256color "$work"
keys "PS1='$ '" Enter

# Too small: the message, and keys do nothing (Alt+F, O would open the Open dialog; q, Esc and
# Ctrl+C do not quit).
run_in_shell "'$editor'"
expect "Terminal too small: 80 x 25 needed. Make it larger, or press Ctrl+Q to quit." \
  "the too-small message at 80 x 24 says how to leave"
keys q Escape C-c
keys M-f
sleep 0.2
keys o
sleep 0.3
resize 80 25
expect "Varkel Ship Editor 4.0a" "the window after growing to 80 x 25"
expect_not "Open File..." "keys typed while too small are ignored"
expect_not "Save As..." "no menu opened while too small"

# Ctrl+Z gives the shell back with the terminal restored; fg redraws the editor fully.
keys C-z
expect "Stopped" "Ctrl+Z suspends"
expect_terminal_restored "after Ctrl+Z"
keys "fg" Enter
expect "Global Settings" "fg redraws the window"
expect "Lasers: OFF" "fg redraws the window contents"
[[ $(pane_flag mouse_any_flag) == 1 ]] || fail "mouse reports are on again after fg"
keys Escape a
expect "Free Memory" "keys work after fg"
keys Enter
expect_not "Free Memory" "the About box closed"

# A stop from outside, then continue in the foreground.
pid=$(editor_pid)
kill -TSTP "$pid"
expect "Stopped" "SIGTSTP stops the editor"
expect_terminal_restored "after SIGTSTP"
keys "fg" Enter
expect "Global Settings" "fg after SIGTSTP redraws"

# Paste into the long-name box of an opened file: one text, newline and tab as blanks, the
# next box untouched, no button pressed and no dialog opened.
keys M-f
expect "Open..." "the File menu"
keys o
expect "ship.ovl" "the Open dialog lists the file as stored"
keys -l ship.ovl
keys Enter
expect "Open File: SHIP.OVL" "the file opened"
# The long name's text is on screen row 6 (line 7 of a capture) from column 44: click it and empty it.
keys -l $'\e[<0;50;7M\e[<0;50;7m'
keys End
for _ in $(seq 26); do keys BSpace; done
sleep 0.3
before=$(screen | sed 7d)
tm set-buffer -b varkel $'Paste One\nPaste\tTwo'
tm paste-buffer -p -b varkel -t e2e
expect "│Paste One Paste Two" "the long-name box holds the pasted text"
[[ $(screen | sed 7d) == "$before" ]] || fail "the paste changed more than the long-name box"

# Too small with the long name changed: Ctrl+Q does not quit, the message says to enlarge the
# terminal to save; grown again, the editor is as it was.
expect "SHIP.OVL Modified" "the pasted name is an unsaved change"
resize 80 24
expect "Make it larger to save the changes." "the too-small message with changes"
keys C-q
expect_not "exit-status=" "Ctrl+Q does not quit with changes unsaved"
resize 80 25
expect "│Paste One Paste Two" "the changed long name after growing"

# SIGQUIT ends the editor with the terminal restored.
pid=$(editor_pid)
kill -QUIT "$pid"
expect "Quit" "SIGQUIT ends the editor (the shell reports it)"
expect_terminal_restored "after SIGQUIT"

# Too small with nothing changed: Ctrl+Q quits, the terminal given back.
resize 80 24
run_in_shell "'$editor' ship.ovl"
expect "press Ctrl+Q to quit." "the too-small message with a file open"
keys C-q
expect "exit-status=0" "Ctrl+Q quits from the too-small screen"
expect_terminal_restored "after Ctrl+Q on the too-small screen"

finish

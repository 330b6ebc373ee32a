#!/usr/bin/env bash
# Runs the forms demo: opens the menu with Alt+F, types into the text box, quits through
# File > Exit and checks that the terminal was given back.
source "$(dirname "$0")/lib.sh" "$@"

start_shell tmux-256color
run_in_shell "'$demo'"

expect "Forms demo" "the window caption"
expect "Nothing typed" "the label"
[[ $(pane_flag alternate_on) == 1 ]] || fail "the demo should use the alternate screen"

# Type into the text box, which has the focus.
keys -l "Hello 42"
expect "Typed: Hello 42" "the label follows the text box"

# A mouse click (X10 report: press and release at column 2, row 1) on "File" opens the menu;
# Esc closes it.
keys -H 1b 5b 4d 20 23 22 1b 5b 4d 23 23 22
expect "Exit" "the File menu opened by the mouse"
keys Escape
expect_gone "Exit" "Esc should close the menu"

# Alt+F opens the File menu, showing its item.
keys M-f
expect "Exit" "the open File menu"

# x chooses Exit: a Yes/No box; N keeps the demo running.
keys x
expect "Leave the demo?" "the exit confirmation"
keys n
expect_gone "Leave the demo?" "N should close the box"
expect_not "exit-status=" "N should keep the demo running"

# Again, and Y quits.
keys M-f
expect "Exit" "the File menu again"
keys x
expect "Leave the demo?" "the exit confirmation again"
keys y
expect "exit-status=0" "the demo ends with status 0"

# The terminal is restored: normal screen, visible cursor, no mouse reports, cooked mode.
[[ $(pane_flag alternate_on) == 0 ]] || fail "alternate screen still on"
[[ $(pane_flag cursor_flag) == 1 ]] || fail "cursor still hidden"
[[ $(pane_flag mouse_any_flag) == 0 ]] || fail "mouse reporting still on"
keys "stty -a | tr ' ' '\n' | grep -x -e icanon -e echo | tr '\n' ' '; echo ':tty'" Enter
expect ":tty" "the stty report"
screen_has "icanon echo :tty" || fail "terminal not back in cooked mode with echo"

finish

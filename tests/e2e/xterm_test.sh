#!/usr/bin/env bash
# The editor in a real xterm on a private X server, read from its pixels: Alt+F opens the File
# menu in xterm's default configuration; in a sixel xterm (-ti vt340) a click on the rack
# editor's Display button shows ship 0's rack picture, pixel for pixel, centred on black, and a
# key brings the text screen back; in a larger one the picture is shown too; xterm's "meta
# sends escape" is as it was after the editor quits.
#   xterm_test.sh <varkel-editor> <make_ship_fixture> <forms_demo> <xterm_shots> <out dir>
# The screenshots of every step stay in the out dir. Without the X tools the test is skipped.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3"
source "$(dirname "$0")/xterm_lib.sh" "${4:?}" "${5:?}"

x_need_tools
x_start_display
"$fixture" 1.2 7 "$work/game.ovl" --save-stable >/dev/null || exit 1
"$shots" rack 1.2 7 "$shots_dir/expected.ppm" || exit 1
pnmtopng "$shots_dir/expected.ppm" >"$shots_dir/expected.png" 2>/dev/null

# A bitmap font and no inner border, so that cells are whole pixels counted from the corner.
term_options=(-fn fixed -b 0)

# is_blue RRGGBB: blue clearly stronger than red and green (the menus and title bars are blue,
# in 8 colours or 16).
is_blue() {
  local r=$((16#${1:0:2})) g=$((16#${1:2:2})) b=$((16#${1:4:2}))
  ((b >= 0x80 && 2 * r < b && 2 * g < b))
}
# The main window has come up: its title bar (screen row 2) is blue.
editor_up() { is_blue "$(x_colour "$1" 30 2 20 1)"; }

# The main window and, by a click on Weapons and its access key, the rack editor; its left
# edge (column 8) lies on the desktop left of the main window, so it changes when it opens.
open_rack_editor() {
  local stem=$1
  x_wait_for "$stem-main" editor_up || { fail "$stem: the main window did not come up"; return 1; }
  local desktop
  desktop=$(x_colour "$stem-main" 8 4 1 14)
  x_click 20 3
  weapons_open() { is_blue "$(x_colour "$1" 19 6 10 1)"; }
  x_wait_for "$stem-weapons" weapons_open || { fail "$stem: no Weapons menu"; return 1; }
  x_keys r
  dialog_open() { [[ $(x_colour "$1" 8 4 1 14) != "$desktop" ]]; }
  x_wait_for "$stem-racks" dialog_open || { fail "$stem: no rack editor"; return 1; }
  sleep 0.5
  x_shot "$stem-racks"
}

# 1. Alt+F in xterm as it comes: the File menu's box covers the main window (its items blue,
# the first one under the highlight bar, which is not).
x_start_terminal 120 50 "'$editor' game.ovl" "${term_options[@]}"
if x_wait_for menu-before editor_up; then
  body_before=$(x_colour menu-before 12 7 25 2)
  x_keys alt+f
  file_menu() { is_blue "$(x_colour "$1" 12 7 25 2)"; }
  if x_wait_for menu-file file_menu; then
    bar=$(x_colour menu-file 12 5 25 1)
    body=$(x_colour menu-file 12 7 25 2)
    [[ $body != "$body_before" && $bar != "$body" ]] ||
      fail "Alt+F: the menu's items on $body, the highlight bar $bar, before $body_before"
  else
    fail "Alt+F opened no File menu (its place shows $(x_colour menu-file 12 7 25 2))"
  fi
else
  fail "the editor did not come up in xterm"
fi
x_stop_terminal

# 2. and 4. The Display button in a sixel xterm: the picture comes with the release and stays;
# a key brings back the text screen as it was, but for what follows the focus, which is on the
# button now: the button, the first rack's X box and the hint line.
x_start_terminal 120 50 "'$editor' game.ovl" -ti vt340 "${term_options[@]}"
if open_rack_editor sixel; then
  xdotool mousemove --window "$x_window" "$(x_cell_x 30)" "$(x_cell_y 21)" mousedown 1
  sleep 0.3
  x_shot sixel-pressed
  xdotool mouseup 1
  picture_shown() { [[ $("$shots" find "$shots_dir/$1.ppm" "$shots_dir/expected.ppm") == *" 0 0" ]]; }
  x_wait_for sixel-picture picture_shown
  sleep 1
  x_shot sixel-released
  read -r dx dy differing outside < <("$shots" find "$shots_dir/sixel-released.ppm" \
    "$shots_dir/expected.ppm")
  centre_x=$(((x_width - 640) / 2))
  centre_y=$(((x_height - 480) / 2))
  if [[ $dx == none ]]; then
    fail "the Display click showed no picture (the screen has nothing but black)"
  elif ((differing != 0 || outside != 0)); then
    fail "the picture at $dx,$dy: $differing of its pixels differ, $outside lit pixels around it"
  elif ((dx < centre_x - x_cell_w || dx > centre_x + x_cell_w ||
    dy < centre_y - x_cell_h || dy > centre_y + x_cell_h)); then
    fail "the picture lies at $dx,$dy, not centred at $centre_x,$centre_y"
  fi
  x_keys q
  restored() {
    # shellcheck disable=SC2046 # x_cells gives four numbers
    [[ $("$shots" differ "$shots_dir/$1.ppm" "$shots_dir/sixel-racks.ppm" \
      $(x_cells 24 20 13 3) $(x_cells 12 7 9 1) $(x_cells 0 24 80 1)) == 0 ]]
  }
  x_wait_for sixel-restored restored ||
    fail "after a key the screen is not as before the picture ($("$shots" differ \
      "$shots_dir/sixel-restored.ppm" "$shots_dir/sixel-racks.ppm") pixels differ in all)"
fi
x_stop_terminal

# 3. In a larger sixel xterm the picture is not blank: mostly black, with lines in colours.
x_start_terminal 216 83 "'$editor' game.ovl" -ti vt340 "${term_options[@]}"
if open_rack_editor large; then
  x_click 30 21
  large_picture() {
    local lit colours
    read -r lit colours < <("$shots" lit "$shots_dir/$1.ppm")
    [[ $("$shots" colour "$shots_dir/$1.ppm" 0 0 "$x_width" "$x_height") == "000000 "* ]] &&
      ((lit >= 2000 && colours >= 4))
  }
  x_wait_for large-picture large_picture ||
    fail "no picture at 216 x 83 (lit pixels and colours: $("$shots" lit \
      "$shots_dir/large-picture.ppm"))"
fi
x_stop_terminal

# 5. xterm's "meta sends escape" as the editor found it: set by the user's resources or not, it
# is so again once the editor has quit by File > Exit (the shell after it asks with DECRQM).
for meta in true false; do
  cat >"$work/meta.sh" <<EOF
'$editor' game.ovl
stty raw -echo
printf '\033[?1036\$p'
timeout --foreground 3 dd bs=1 count=11 2>/dev/null >meta-$meta.answer
stty sane
sleep 10
EOF
  x_start_terminal 80 25 "sh meta.sh" -xrm "XTerm*metaSendsEscape: $meta" "${term_options[@]}"
  if x_wait_for "meta-$meta-main" editor_up; then
    x_keys alt+f
    x_wait_for "meta-$meta-menu" file_menu || fail "metaSendsEscape $meta: no File menu"
    x_keys x
    sleep 0.5
    x_keys y
    for _ in $(seq 50); do [[ -s $work/meta-$meta.answer ]] && break; sleep 0.1; done
    want=$'\e[?1036;'$([[ $meta == true ]] && echo 1 || echo 2)'$y'
    [[ $(cat "$work/meta-$meta.answer" 2>/dev/null) == "$want" ]] ||
      fail "metaSendsEscape $meta: after the editor xterm reports $(od -c \
        "$work/meta-$meta.answer" 2>/dev/null | head -n 1)"
  else
    fail "metaSendsEscape $meta: the editor did not come up in xterm"
  fi
  x_stop_terminal
done

finish

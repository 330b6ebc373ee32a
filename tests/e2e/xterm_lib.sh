# shellcheck shell=bash
# Steps for driving the editor in a real terminal emulator on a private X server (Xvfb), with
# xdotool for keys and the mouse and xwd for screenshots, which netpbm's xwdtopnm turns into
# PPM for xterm_shots to read. Sourced after lib.sh:
#
#   source "$(dirname "$0")/xterm_lib.sh" XTERM_SHOTS OUT_DIR
#
# OUT_DIR keeps every screenshot (PPM and PNG) for review. x_start_terminal starts one
# terminal at a time; the 80 x 25 screen is centred in it, and x_cell_x / x_cell_y give the
# pixel at the middle of a cell of that screen.
set -u

shots=$(realpath "${1:?usage: source xterm_lib.sh <xterm_shots> <out dir>}")
shots_dir=${2:?usage: source xterm_lib.sh <xterm_shots> <out dir>}
x_tools=(Xvfb xterm xdotool xwd xwdtopnm pnmtopng xdpyinfo)

# Without the X tools the test is skipped (77), but under CI they must be there.
x_need_tools() {
  local missing=()
  for tool in "${x_tools[@]}" "$@"; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  ((${#missing[@]} == 0)) && return 0
  if [[ ${CI:-} == true ]]; then
    echo "FAIL: not installed: ${missing[*]}"
    exit 1
  fi
  echo "SKIP: not installed: ${missing[*]}"
  exit 77
}

x_server_pid=""
x_terminal_pid=""
x_window=""
x_cleanup() {
  [[ -n $x_terminal_pid ]] && kill "$x_terminal_pid" 2>/dev/null
  [[ -n $x_server_pid ]] && kill "$x_server_pid" 2>/dev/null
  wait 2>/dev/null
  e2e_cleanup
}
trap x_cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it once it takes connections.
x_start_display() {
  local numbers=$work/display
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$numbers" 2>"$work/xvfb.log" &
  x_server_pid=$!
  for _ in $(seq 100); do
    [[ -s $numbers ]] && break
    kill -0 "$x_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -s $numbers ]] || { fail "Xvfb did not start: $(cat "$work/xvfb.log")"; finish; }
  DISPLAY=:$(head -n 1 "$numbers")
  export DISPLAY
  xdpyinfo >/dev/null 2>&1 || { fail "no connection to $DISPLAY"; finish; }
  mkdir -p "$shots_dir"
}

# x_start_terminal COLS ROWS COMMAND [OPTIONS...]: the terminal (xterm unless a test passes
# another, with its own options) runs COMMAND in $work; its window id comes back from inside,
# through WINDOWID, which xterm sets for its child.
x_terminal_cols=80
x_terminal_rows=25
x_start_terminal() {
  x_terminal_cols=$1
  x_terminal_rows=$2
  local command=$3
  shift 3
  local id_file=$work/window.$RANDOM
  (cd "$work" && exec xterm -geometry "${x_terminal_cols}x$x_terminal_rows" "$@" \
    -e sh -c "echo \"\$WINDOWID\" >'$id_file'; exec $command") 2>>"$work/terminal.log" &
  x_terminal_pid=$!
  for _ in $(seq 100); do [[ -s $id_file ]] && break; sleep 0.1; done
  [[ -s $id_file ]] || { fail "the terminal did not start: $(cat "$work/terminal.log")"; finish; }
  x_window=$(cat "$id_file")
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$x_window")
  x_width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  x_height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  x_cell_w=$((x_width / x_terminal_cols))
  x_cell_h=$((x_height / x_terminal_rows))
  # Keys go where the pointer is: there is no window manager to give the window the focus.
  xdotool mousemove --window "$x_window" $((x_width / 2)) $((x_height / 2))
}

x_stop_terminal() {
  [[ -n $x_terminal_pid ]] || return 0
  kill "$x_terminal_pid" 2>/dev/null
  wait "$x_terminal_pid" 2>/dev/null
  x_terminal_pid=""
}

# The first cell of the centred 80 x 25 screen, and the pixel in the middle of a screen cell.
x_origin_col() { echo $(((x_terminal_cols - 80) / 2)); }
x_origin_row() { echo $(((x_terminal_rows - 25) / 2)); }
x_cell_x() { echo $((($(x_origin_col) + $1) * x_cell_w + x_cell_w / 2)); }
x_cell_y() { echo $((($(x_origin_row) + $1) * x_cell_h + x_cell_h / 2)); }
# x_cells COL ROW COLS ROWS: the pixel rectangle of screen cells, as "X Y W H".
x_cells() {
  echo "$((($(x_origin_col) + $1) * x_cell_w)) $((($(x_origin_row) + $2) * x_cell_h))" \
    "$(($3 * x_cell_w)) $(($4 * x_cell_h))"
}

# x_shot NAME: the window's pixels as $shots_dir/NAME.ppm (and .png for review).
x_shot() {
  local ppm=$shots_dir/$1.ppm
  xwd -silent -nobdrs -id "$x_window" | xwdtopnm 2>/dev/null >"$ppm" || { fail "no screenshot $1"; return 1; }
  pnmtopng "$ppm" >"$shots_dir/$1.png" 2>/dev/null
}

# x_colour SHOT COL ROW COLS ROWS: the most common colour (rrggbb) of those screen cells.
x_colour() {
  # shellcheck disable=SC2046 # x_cells gives four numbers
  "$shots" colour "$shots_dir/$1.ppm" $(x_cells "$2" "$3" "$4" "$5") | cut -d' ' -f1
}

# x_wait_for NAME TEST [ARGS...]: screenshots NAME until TEST NAME ARGS... holds (10 s at most).
x_wait_for() {
  local name=$1
  shift
  for _ in $(seq 50); do
    x_shot "$name" && "$1" "$name" "${@:2}" && return 0
    sleep 0.2
  done
  return 1
}

x_keys() { xdotool key --delay 50 "$@"; }
# x_click COL ROW: the left button pressed and released on a screen cell.
x_click() { xdotool mousemove --window "$x_window" "$(x_cell_x "$1")" "$(x_cell_y "$2")" click 1; }

#!/usr/bin/env bash
# Sets up, builds, and then starts the editor (run) or runs the tests (test).
#   ./editor.sh run [args]   build the editor alone and start it in the calling directory
#   ./editor.sh test         build everything and run every test (CTest)
#   ./editor.sh test-clang   the same, built with clang++ (in build-clang)
#   ./editor.sh test-asan    the same under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./editor.sh fuzz [secs]  build the libFuzzer targets with clang and run each briefly; the
#                            corpus grows in build-fuzz/corpus, crashes go to build-fuzz/crashes
#   ./editor.sh lint [--fix] [build dir]   clang-format and clang-tidy (tools/check_style.sh)
#   ./editor.sh web [port]   build the page (build-web/) with emscripten and serve it on 127.0.0.1
#   ./editor.sh test-web     build the page and run the browser tests in headless chromium
# With CI=true every build treats warnings as errors.
set -euo pipefail
caller=$PWD  # the editor starts here, so its file dialog opens where the player is
cd "$(dirname "$0")"
source tools/newest_tool.sh

# What building and running the editor needs; the tests, benchmarks, fuzzing and lint need the rest.
# libchafa and libsixel are loaded at run time for pictures in pixels; building needs neither.
run_packages=(cmake g++ make pkg-config libncurses-dev nlohmann-json3-dev libcli11-dev zlib1g-dev
              lld libchafa0 libsixel1)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev tmux clang libclang-rt-14-dev hexedit
               clang-format clang-tidy valgrind python3 python3-jsonschema
               xvfb xterm xdotool x11-apps x11-utils netpbm zsh fish)
packages=("${run_packages[@]}" "${test_packages[@]}")
# The page: emscripten compiles the editor, npm brings xterm.js (pinned by package-lock.json);
# the browser tests drive Debian's chromium with npm's playwright-core.
web_packages=(emscripten cmake make python3 nodejs)
# NodeSource's nodejs brings its own npm, which Debian's npm package conflicts with.
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
# The browser tests take their files from the native fixture generator (a test build, so
# GoogleTest too) and their expected rack picture from xterm_shots.
web_test_packages=("${web_packages[@]}" chromium "${run_packages[@]}" libgtest-dev libgmock-dev)

# Elsewhere nothing is installed: the script says what the build needs and goes on, and CMake
# names what it then cannot find.
say_what_is_needed() {
  cat >&2 <<'TEXT'
No dpkg-query or apt-get here, so nothing is installed; install what is missing with your
system's package manager. Building needs CMake 3.20 or newer, a C++20 compiler (g++ or clang++),
make, pkg-config, terminfo's development files (tinfo or ncurses), nlohmann-json 3, CLI11 and
zlib (lld is optional); pictures in pixels need the libchafa and libsixel libraries at run
time. The tests also need GoogleTest and GoogleMock, Google Benchmark, tmux, clang with
libFuzzer, clang-format, clang-tidy, hexedit, valgrind and python3; the xterm test Xvfb, xterm,
xdotool, xwd and xdpyinfo (the X11 apps and utilities) and netpbm.
TEXT
}

install_missing() {
  local packages=("$@")
  local missing=()
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    say_what_is_needed
    return 0
  fi
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" ||
      { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"; }
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)
# clang++ by its plain name, else the newest clang++-NN; CMake reports it when there is none.
clang_cxx() { newest_tool clang++ || echo clang++; }

werror=OFF
[ "${CI:-}" = true ] && werror=ON

configure() { # configure <dir> [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARKEL_WERROR="$werror" "$@" >/dev/null
}
build() { # build <dir> [cmake options...]
  configure "$@"
  cmake --build "$1" -j "$jobs"
}

# npm's packages as package-lock.json pins them (--omit=dev: the page's alone).
npm_packages() {
  npm ci --no-audit --no-fund "$@" >/dev/null
}

# The static folder build-web/: the page, xterm.js, and the editor as JavaScript and WebAssembly.
build_web() {
  # Debian's emscripten finds its acorn among Debian's node modules, whichever node runs it.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release -DVARKEL_WERROR="$werror" >/dev/null
  cmake --build build-wasm -j "$jobs"
}

cmd=${1:-run}
case "$cmd" in
  run)
    install_missing "${run_packages[@]}"
    build build -DVARKEL_TESTS=OFF -DVARKEL_BENCH=OFF
    editor=$PWD/build/src/varkel-editor
    cd "$caller"
    exec "$editor" "${@:2}"
    ;;
  test)
    install_missing "${packages[@]}"
    build build -DVARKEL_TESTS=ON -DVARKEL_BENCH=ON
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  test-clang)
    install_missing "${packages[@]}"
    CXX=$(clang_cxx) build build-clang
    ctest --test-dir build-clang --output-on-failure -j "$jobs"
    ;;
  test-asan)
    install_missing "${packages[@]}"
    build build-asan -DVARKEL_SANITIZE=ON -DVARKEL_BENCH=OFF
    # The end-to-end scripts send the reports of the programs they start to files and show them.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs"
    ;;
  fuzz)
    install_missing "${packages[@]}"
    secs=${2:-5}
    CXX=$(clang_cxx) build build-fuzz -DVARKEL_FUZZ=ON -DVARKEL_TESTS=OFF -DVARKEL_BENCH=OFF
    crashed=0
    for f in build-fuzz/fuzz/fuzz_*; do
      [ -x "$f" ] || continue
      name=$(basename "$f")
      # New inputs go to the first folder, kept between runs; the committed seeds are read only.
      corpus=build-fuzz/corpus/${name#fuzz_}
      crashes=build-fuzz/crashes/${name#fuzz_}
      mkdir -p "$corpus" "$crashes"
      seeds=()
      [ -d "fuzz/corpus/${name#fuzz_}" ] && seeds=("fuzz/corpus/${name#fuzz_}")
      echo "== $name ($secs s)"
      log=build-fuzz/$name.log
      if "$f" -max_total_time="$secs" -print_final_stats=1 -artifact_prefix="$crashes/" \
        "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        tail -n 3 "$log"
      else
        cat "$log"
        echo "FAIL: $name crashed; the input is in $crashes" >&2
        crashed=1
      fi
    done
    exit "$crashed"
    ;;
  web)
    install_missing "${web_packages[@]}"
    npm_packages --omit=dev
    build_web
    port=${2:-8080}
    echo "The editor is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
    ;;
  test-web)
    install_missing "${web_test_packages[@]}"
    npm_packages
    build_web
    # The test build's options, so that this shares build/ with ./editor.sh test.
    configure build -DVARKEL_TESTS=ON -DVARKEL_BENCH=ON
    cmake --build build -j "$jobs" --target make_ship_fixture xterm_shots
    node --test tests/web/
    ;;
  lint)
    install_missing "${packages[@]}"
    tools/check_style.sh "${@:2}"
    ;;
  *)
    echo "usage: $0 run|test|test-clang|test-asan|fuzz [seconds]|lint [--fix] [build dir]|web [port]|test-web" >&2
    exit 2
    ;;
esac

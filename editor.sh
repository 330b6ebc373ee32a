#!/usr/bin/env bash
# Sets up, builds, and then starts the editor (run) or runs the tests (test).
#   ./editor.sh run          build the editor alone and start it in the calling directory
#   ./editor.sh test         build everything and run every test (CTest)
#   ./editor.sh test-asan    the same under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./editor.sh fuzz [secs]  build the libFuzzer targets with clang and run each briefly
set -euo pipefail
caller=$PWD  # the editor starts here, so its file dialog opens where the player is
cd "$(dirname "$0")"

# What building and running the editor needs; the tests, benchmarks and fuzzing need the rest.
run_packages=(cmake g++ make pkg-config libncurses-dev libchafa-dev libglib2.0-dev libsixel-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev tmux clang libclang-rt-14-dev hexedit)
packages=("${run_packages[@]}" "${test_packages[@]}")

install_missing() {
  local packages=("$@")
  local missing=()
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

build() { # build <dir> [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

cmd=${1:-run}
case "$cmd" in
  run)
    install_missing "${run_packages[@]}"
    build build -DVARKEL_TESTS=OFF -DVARKEL_BENCH=OFF
    editor=$PWD/build/src/varkel-editor
    cd "$caller"
    exec "$editor"
    ;;
  test)
    install_missing "${packages[@]}"
    build build -DVARKEL_TESTS=ON -DVARKEL_BENCH=ON
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  test-asan)
    install_missing "${packages[@]}"
    build build-asan -DVARKEL_SANITIZE=ON -DVARKEL_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE e2e
    ;;
  fuzz)
    install_missing "${packages[@]}"
    secs=${2:-5}
    CXX=clang++ build build-fuzz -DVARKEL_FUZZ=ON -DVARKEL_TESTS=OFF -DVARKEL_BENCH=OFF
    for f in build-fuzz/fuzz/fuzz_*; do
      [ -x "$f" ] || continue
      name=$(basename "$f")
      work=$(mktemp -d)
      cp -r "fuzz/corpus/${name#fuzz_}/." "$work/" 2>/dev/null || true
      echo "== $name ($secs s)"
      "$f" -max_total_time="$secs" -print_final_stats=1 "$work" 2>&1 | tail -n 3
      rm -rf "$work"
    done
    ;;
  *)
    echo "usage: $0 run|test|test-asan|fuzz [seconds]" >&2
    exit 2
    ;;
esac

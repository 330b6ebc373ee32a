#!/usr/bin/env bash
# Checks every C++ source against the root .clang-format and .clang-tidy; exits 1 on a finding.
#   tools/check_style.sh [--fix] [BUILD_DIR]
# --fix rewrites badly formatted files in place instead of failing on them (clang-tidy's
# findings are always only reported). clang-tidy reads BUILD_DIR/compile_commands.json; without
# a BUILD_DIR, build-lint is configured with clang++ (configuring is enough, nothing is built).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/newest_tool.sh

# The clang tools by their plain names, else the newest versioned ones on PATH.
tool() { newest_tool "$1" || { echo "check_style: no $1 on PATH" >&2; exit 1; }; }
clang_format=$(tool clang-format)
clang_tidy=$(command -v "$(tool clang-tidy)")
run_clang_tidy=$(tool run-clang-tidy)

fix=false
if [[ ${1:-} == --fix ]]; then
  fix=true
  shift
fi
build_dir=${1:-build-lint}

mapfile -t sources < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
status=0

echo "== clang-format (${#sources[@]} files)"
if $fix; then
  "$clang_format" -i "${sources[@]}"
elif ! "$clang_format" --dry-run -Werror "${sources[@]}"; then
  echo "Badly formatted files; tools/check_style.sh --fix reformats them."
  status=1
fi

echo "== clang-tidy"
if [[ ! -f $build_dir/compile_commands.json ]]; then
  CXX=$(tool clang++) cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
jobs=$(nproc 2>/dev/null || echo 2)
# Only the project's own translation units (not those of a build folder inside the tree).
if ! "$run_clang_tidy" -clang-tidy-binary "$clang_tidy" -p "$build_dir" -j "$jobs" -quiet \
  "^$PWD/(src|tests|bench|fuzz)/" >"$build_dir/clang-tidy.log" 2>&1; then
  # The findings without colours and without the per-file command and count lines.
  sed 's/\x1b\[[0-9;]*m//g' "$build_dir/clang-tidy.log" |
    grep -v -e "^$clang_tidy " -e 'warnings generated\.$' -e '^Suppressed ' \
      -e '^Use -header-filter' -e '^Running clang-tidy' || true
  echo "clang-tidy found problems (full log: $build_dir/clang-tidy.log)."
  status=1
fi
((status == 0)) && echo "style: clean"
exit "$status"

# shellcheck shell=bash
# Sourced by editor.sh and tools/check_style.sh.
# newest_tool NAME prints NAME when it is on PATH, else the NAME-NN on PATH with the highest NN
# (clang-tidy-16 before clang-tidy-15), and fails when there is neither: distributions install
# the clang tools with the version in their names, the unversioned links only sometimes.
newest_tool() {
  local name=$1 dir file version best="" best_version=-1
  if command -v "$name" >/dev/null 2>&1; then
    echo "$name"
    return 0
  fi
  local IFS=:
  for dir in $PATH; do
    for file in "${dir:-.}/$name"-*; do
      version=${file##*/"$name"-}
      [[ $version =~ ^[0-9]+$ && -x $file && ! -d $file ]] || continue
      if ((10#$version > best_version)); then
        best_version=$((10#$version))
        best=${file##*/}
      fi
    done
  done
  if [[ -z $best ]]; then
    return 1
  fi
  echo "$best"
}

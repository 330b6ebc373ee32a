#!/usr/bin/env bash
# The layer rule of docs/architecture.md: a layer includes and links only the layers below it,
# and only the executable (with the tests, benchmarks and fuzz targets) uses the terminal.
#   layers_test.sh <source dir> <build dir>/layer_links.txt
set -u

root=${1:?usage: layers_test.sh <source dir> <layer_links.txt>}
links=${2:?usage: layers_test.sh <source dir> <layer_links.txt>}

# What each layer may use besides itself, as docs/architecture.md draws it.
declare -A allowed=(
  [platform]=""
  [shipdata]="platform"
  [forms]="platform"
  [graphics]="forms"
  [dialogs]="forms graphics shipdata platform"
  [app]="dialogs forms graphics shipdata platform"
  [cli]="app dialogs forms graphics shipdata platform"
  [terminal]="forms graphics platform"
  # The test helpers (fixtures, fakes, harnesses) serve the layers up to the dialogs.
  [support]="dialogs forms graphics shipdata platform"
)
layers="platform shipdata forms graphics dialogs app cli terminal"

failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# check_includes WHO ALLOWED FILE...: every "layer/..." include of the files names WHO or one
# of ALLOWED; no include climbs out of its folder with "..".
check_includes() {
  local who=$1 ok=" $1 $2 " file line target
  shift 2
  for file in "$@"; do
    while IFS= read -r line; do
      target=${line#*\"}
      target=${target%%\"*}
      if [[ $target == *..* ]]; then
        fail "${file#"$root"/}: $line climbs out of its folder"
        continue
      fi
      [[ $target == */* ]] || continue
      local layer=${target%%/*}
      [[ " $layers support " == *" $layer "* ]] || continue
      [[ $ok == *" $layer "* ]] || fail "${file#"$root"/}: $who may not include $target"
    done < <(grep -E '^\s*#\s*include\s*"' "$file")
  done
}

sources() { find "$1" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) | sort; }

for layer in $layers; do
  mapfile -t files < <(sources "$root/src/$layer")
  ((${#files[@]})) || fail "src/$layer has no sources"
  check_includes "$layer" "${allowed[$layer]}" "${files[@]}"
  # A layer's tests may use what the layer may use, and the test helpers.
  if [[ -d $root/tests/$layer ]]; then
    mapfile -t files < <(sources "$root/tests/$layer")
    check_includes "$layer" "${allowed[$layer]} support" "${files[@]}"
  fi
done
mapfile -t files < <(sources "$root/tests/support")
check_includes support "${allowed[support]}" "${files[@]}"

# The links CMake gives each library, one line "layer dependency..." per library.
if [[ ! -s $links ]]; then
  fail "$links is missing or empty"
else
  seen=""
  while read -r layer deps; do
    seen+=" $layer"
    [[ -v allowed[$layer] ]] || { fail "$links names an unknown layer $layer"; continue; }
    for dep in $deps; do
      [[ " ${allowed[$layer]} " == *" $dep "* ]] || fail "varkel_$layer may not link varkel_$dep"
    done
  done <"$links"
  for layer in $layers support; do
    [[ " $seen " == *" $layer "* ]] || fail "$links has no line for $layer"
  done
fi

if ((failures)); then
  echo "layers_test: $failures failure(s)"
  exit 1
fi
echo "layers_test: PASS"

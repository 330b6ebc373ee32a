#!/usr/bin/env bash
# The layer rule of src/layers.txt, which also gives each layer's library its links: a layer
# includes and links only the layers its line names.
#   layers_test.sh <source dir> <build dir>/layer_links.txt
set -u

root=${1:?usage: layers_test.sh <source dir> <layer_links.txt>}
links=${2:?usage: layers_test.sh <source dir> <layer_links.txt>}
rule=$root/src/layers.txt

failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# What each layer may use besides itself; the layers of src/ in $layers, the tests' own ones
# (a line "tests/support: ...", named by their folder's last part) in $test_layers.
declare -A allowed=() folder=()
layers="" test_layers=""
while IFS= read -r line; do
  line=${line%%#*}
  [[ $line == *:* ]] || continue
  name=${line%%:*}
  read -r -a uses <<<"${line#*:}"
  if [[ $name == */* ]]; then
    folder[${name##*/}]=$name
    name=${name##*/}
    test_layers+=" $name"
  else
    layers+=" $name"
  fi
  allowed[$name]="${uses[*]}"
done <"$rule"
[[ -n $layers ]] || fail "src/layers.txt names no layer"
for name in "${!allowed[@]}"; do
  for use in ${allowed[$name]}; do
    [[ " $layers " == *" $use "* ]] || fail "src/layers.txt: $name uses $use, which is no layer of src"
  done
done
# Every folder of src/ is a layer the rule names.
for dir in "$root"/src/*/; do
  dir=${dir%/}
  [[ " $layers " == *" ${dir##*/} "* ]] || fail "src/${dir##*/} is not in src/layers.txt"
done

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
      [[ " $layers $test_layers " == *" $layer "* ]] || continue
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
    check_includes "$layer" "${allowed[$layer]}$test_layers" "${files[@]}"
  fi
done
for layer in $test_layers; do
  mapfile -t files < <(sources "$root/${folder[$layer]}")
  ((${#files[@]})) || fail "${folder[$layer]} has no sources"
  check_includes "$layer" "${allowed[$layer]}" "${files[@]}"
done

# The links CMake gives each library, one line "layer dependency..." per library.
if [[ ! -s $links ]]; then
  fail "$links is missing or empty"
else
  seen=""
  while read -r layer deps; do
    seen+=" $layer"
    [[ -v allowed[$layer] ]] || { fail "$links names an unknown layer $layer"; continue; }
    [[ $deps == - ]] && continue  # not built in this build
    for dep in $deps; do
      [[ " ${allowed[$layer]} " == *" $dep "* ]] || fail "varkel_$layer may not link varkel_$dep"
    done
  done <"$links"
  for layer in $layers $test_layers; do
    [[ " $seen " == *" $layer "* ]] || fail "$links has no line for $layer"
  done
fi

if ((failures)); then
  echo "layers_test: $failures failure(s)"
  exit 1
fi
echo "layers_test: PASS"

#!/usr/bin/env bash
# The command line's documents as a modder uses them: every export and every diff --json is
# valid under docs/varkel-ships.schema.json, a document the schema rejects is refused by apply
# too, and a mod made in the editor's files is carried to another install by diff --json and
# apply, byte for byte.
source "$(dirname "$0")/lib.sh" "$@"

schema=$(realpath "$(dirname "$0")/../../docs/varkel-ships.schema.json")
python=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import jsonschema' 2>/dev/null; then python=$candidate; break; fi
done
[[ -n $python ]] || { fail "no python3 with jsonschema (Debian: python3-jsonschema)"; finish; }

# valid DOCUMENT: 0 when the schema takes it; the reason on standard error otherwise.
valid() {
  "$python" - "$schema" "$1" <<'PY'
import json, sys
from jsonschema import Draft202012Validator
schema = json.load(open(sys.argv[1]))
Draft202012Validator.check_schema(schema)
errors = list(Draft202012Validator(schema).iter_errors(json.load(open(sys.argv[2]))))
for e in errors:
    print(f"{list(e.absolute_path)}: {e.message}", file=sys.stderr)
sys.exit(1 if errors else 0)
PY
}

cd "$work" || exit 1

# Every release: the export, a one-ship export and the change documents validate.
for release in 1.0 1.1 1.1a 1.2; do
  "$fixture" "$release" 3 "a-$release.ovl" --ships 3 >/dev/null || exit 1
  "$fixture" "$release" 3 "b-$release.ovl" --ships 8 >/dev/null || exit 1
  "$editor" export "a-$release.ovl" -o "a-$release.json" || fail "export of $release"
  valid "a-$release.json" || fail "the export of $release is not valid under the schema"
  "$editor" export "a-$release.ovl" --ship 0 --ship 17 >"one-$release.json"
  valid "one-$release.json" || fail "the one-ship export of $release is not valid"
  "$editor" diff --json "a-$release.ovl" "b-$release.ovl" >"diff-$release.json"
  [[ $? == 1 ]] || fail "diff --json of two different $release files should give status 1"
  valid "diff-$release.json" || fail "diff --json of $release is not valid"
done
"$editor" diff --json a-1.2.ovl b-1.0.ovl >diff-across.json
valid diff-across.json || fail "diff --json across releases is not valid"

# Documents the schema rejects: apply refuses each, with one line and status 2, and the file
# keeps its bytes.
cp a-1.1.ovl target.ovl
while IFS= read -r doc; do
  [[ -z $doc || $doc == '#'* ]] && continue
  printf '%s\n' "$doc" >bad.json
  if valid bad.json 2>/dev/null; then fail "the schema takes $doc"; fi
  "$editor" apply target.ovl bad.json >out.txt 2>err.txt
  status=$?
  [[ $status == 2 ]] || fail "apply of $doc: status $status, not 2"
  [[ -s out.txt ]] && fail "apply of $doc wrote to standard output"
  [[ $(wc -l <err.txt) == 1 ]] || fail "apply of $doc: not one line: $(cat err.txt)"
  cmp -s a-1.1.ovl target.ovl || fail "apply of $doc changed the file"
done <<'DOCS'
[]
{"format": "other"}
{"version": 2}
{"release": "9.9"}
{"file": 7}
{"shipz": []}
{"settings": {"instaLok": 1}}
{"settings": {"godMode": true}}
{"ships": {}}
{"ships": [{"index": 23}]}
{"ships": [{"index": -1}]}
{"ships": [{"index": 1.5}]}
{"ships": [{"index": 3, "name": 4}]}
{"ships": [{"index": 3, "hull": 32768}]}
{"ships": [{"index": 3, "hull": "500"}]}
{"ships": [{"index": 3, "roll": 256}]}
{"ships": [{"index": 3, "hul": 1}]}
{"ships": [{"index": 3, "shortName": "ABCD"}]}
{"ships": [{"index": 3, "longName": "0123456789012345678901234"}]}
{"ships": [{"index": 3, "cockpitFile": 5}]}
{"ships": [{"index": 3, "energyWeapons": [{}, {}, {}, {}, {}]}]}
{"ships": [{"index": 3, "energyWeapons": [{"type": 300}]}]}
{"ships": [{"index": 3, "energyWeapons": [{"name": 1}]}]}
{"ships": [{"index": 3, "energyWeapons": [{"kind": 1}]}]}
{"ships": [{"index": 3, "projectileWeapons": [{}, {}, {}]}]}
{"ships": [{"index": 3, "racks": [{"w": 1}]}]}
{"ships": [{"index": 3, "racks": [{"x": -32769}]}]}
{"ships": [{"index": 3, "racks": [{},{},{},{},{},{},{},{},{},{},{},{},{}]}]}
{"ships": [3]}
DOCS

# The mod: made by hand in an export of the original, applied to a copy, carried by diff --json
# to another install of the release (the same tables, other bytes elsewhere).
"$fixture" 1.1 5 original.ovl --ships 5 >/dev/null || exit 1
"$fixture" 1.1 77 install.ovl --ships 5 >/dev/null || exit 1
cp original.ovl modded.ovl
cp install.ovl install-before.ovl
"$editor" export original.ovl -o stock.json || fail "export of the original"
"$python" - stock.json edited.json <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
doc["ships"][3]["hull"] = 500
doc["ships"][5]["pitch"] = 9
doc["ships"][3]["racks"][2]["z"] = -2
json.dump(doc, open(sys.argv[2], "w"), indent=2)
PY
"$editor" apply modded.ovl edited.json >/dev/null || fail "apply of the edited export"
"$editor" diff --json original.ovl modded.ovl >mod.json
[[ $? == 1 ]] || fail "diff --json of the mod should give status 1"
valid mod.json || fail "the mod's document is not valid"
"$editor" apply install.ovl mod.json --dry-run --exit-code >/dev/null
[[ $? == 1 ]] || fail "a dry run of the mod should give status 1 with --exit-code"
cmp -s install.ovl install-before.ovl || fail "the dry run wrote"
"$editor" apply install.ovl mod.json >/dev/null || fail "apply of the mod onto the install"

# The expected install, patched here at the offsets of 1.1 (ship table at 178465, 224 bytes
# an entry): ship 3's hull (+46) 500, ship 5's pitch (+63) 9, ship 3's rack 2 z (+126) -2.
cp install-before.ovl expected.ovl
patch_at() { printf "$2" | dd of=expected.ovl bs=1 seek="$1" conv=notrunc status=none; }
patch_at $((178465 + 3 * 224 + 46)) '\xf4\x01'
patch_at $((178465 + 5 * 224 + 63)) '\x09'
patch_at $((178465 + 3 * 224 + 126)) '\xfe\xff'
cmp install.ovl expected.ovl || fail "the install does not hold exactly the mod"
"$editor" diff modded.ovl install.ovl >/dev/null || fail "the install's tables differ from the mod's"
"$editor" apply install.ovl mod.json --dry-run --exit-code >/dev/null ||
  fail "the mod applied twice should change nothing"

# Standard input and output: the mod piped through.
cp install-before.ovl piped.ovl
"$editor" export modded.ovl -o - | "$editor" apply piped.ovl - >/dev/null ||
  fail "export to - piped into apply from -"
cmp piped.ovl expected.ovl || fail "the piped document did not carry the mod"
[[ -e - ]] && fail "export -o - made a file named -"

# The bash completion offers the commands, each command's options, and the files it takes.
source "$(dirname "$0")/../../completions/varkel-editor.bash"
completions() {
  COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMPREPLY=()
  _varkel_editor
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
mkdir -p comp && cd comp && touch GAME.OVL mod.json notes.txt && mkdir sub
[[ $(completions varkel-editor ex) == "export " ]] || fail "completion of a command"
[[ $(completions varkel-editor apply --d) == "--dry-run " ]] || fail "completion of an option"
[[ $(completions varkel-editor apply GAME.OVL "") == "mod.json sub " ]] ||
  fail "completion of apply's document: $(completions varkel-editor apply GAME.OVL "")"
[[ $(completions varkel-editor report "") == "GAME.OVL sub " ]] || fail "completion of a ship file"
cd ..

finish

# fish completion for varkel-editor: commands, options, ship data files (*.OVL, any case),
# documents (*.json) and folders to descend into.

# What the word under the cursor is: "first" (a command or the editor's file), "ovl", "json",
# "value" (of an option) or "none"; and the command ("" before one). Printed as two lines.
function __varkel_editor_position
    set -l words (commandline -opc)
    set -e words[1]
    set -l command ''
    set -l positional 0
    set -l value 0
    set -l ended 0
    for word in $words
        if test $value = 1
            set value 0
            continue
        end
        if test $ended = 0
            switch $word
                case --
                    set ended 1
                    continue
                case -o --output --ship --to
                    set value 1
                    continue
                case '-?*'
                    continue
            end
        end
        if test -z "$command" -a $positional = 0
            and contains -- $word export apply diff import report
            set command $word
        else
            set positional (math $positional + 1)
        end
    end
    set -l kind none
    if test $value = 1
        set kind value
    else
        switch "$command:$positional"
            case ':0'
                set kind first
            case 'export:0' 'apply:0' 'diff:0' 'diff:1' 'import:0' 'import:1' 'report:0'
                set kind ovl
            case 'apply:1'
                set kind json
        end
    end
    printf '%s\n' $kind "$command"
end

function __varkel_editor_wants -a kind
    test (__varkel_editor_position)[1] = $kind
end

# Whether the command is one of the arguments ("" before a command).
function __varkel_editor_command
    contains -- (__varkel_editor_position)[2] $argv
end

# The names fish's own file completion gives for the word (quotes, escapes and ~ handled there),
# kept when a folder or of the suffix in any case.
function __varkel_editor_files -a suffix
    # An option's value written as --output=NAME: only NAME is a path.
    set -l token (commandline -ct | string replace -r -- '^--[^=]*=' '')
    for name in (complete -C "__fish_command_without_completions $token")
        set name (string split -m 1 \t -- $name)[1]
        if string match -q -- '*/' $name; or string match -qi -- "*.$suffix" $name
            printf '%s\n' $name
        end
    end
end

complete -c varkel-editor -f

complete -c varkel-editor -n '__varkel_editor_wants first' -a export -d 'ship tables and settings as JSON'
complete -c varkel-editor -n '__varkel_editor_wants first' -a apply -d 'set what a document names'
complete -c varkel-editor -n '__varkel_editor_wants first' -a diff -d 'what differs between two files'
complete -c varkel-editor -n '__varkel_editor_wants first' -a import -d 'the ships of one file into another'
complete -c varkel-editor -n '__varkel_editor_wants first' -a report -d 'the ship report'
complete -c varkel-editor -n '__varkel_editor_wants first; or __varkel_editor_wants ovl' -a '(__varkel_editor_files ovl)'
complete -c varkel-editor -n '__varkel_editor_wants json' -a '(__varkel_editor_files json)'

complete -c varkel-editor -n '__varkel_editor_command ""' -s h -l help -d 'show the commands and options'
complete -c varkel-editor -n '__varkel_editor_command ""' -l version -d 'show the version'
complete -c varkel-editor -n '__varkel_editor_command export apply diff import report' -s h -l help -d 'show the options'
complete -c varkel-editor -n '__varkel_editor_command export' -s o -l output -x -a '(__varkel_editor_files json)' -d 'write to this file (- for standard output)'
complete -c varkel-editor -n '__varkel_editor_command export' -l ship -x -d 'only this ship, by index'
complete -c varkel-editor -n '__varkel_editor_command apply' -l dry-run -d 'print the changes, write nothing'
complete -c varkel-editor -n '__varkel_editor_command apply' -l exit-code -d 'status 1 when something would change'
complete -c varkel-editor -n '__varkel_editor_command apply' -l to -x -d 'put the one ship into this slot'
complete -c varkel-editor -n '__varkel_editor_command apply' -l rename-ok -d "apply a ship whose name is not its slot's"
complete -c varkel-editor -n '__varkel_editor_command apply' -l any-value -d 'allow what the weapons window does not offer'
complete -c varkel-editor -n '__varkel_editor_command diff' -l json -d 'print the change document'
complete -c varkel-editor -n '__varkel_editor_command report' -l detailed -d 'weapons, fire modes and racks as well'
complete -c varkel-editor -n '__varkel_editor_command report' -l raw -d 'the bytes as Print sends them'

# fish completion for varkel-editor: commands, options, ship data files (*.OVL) and documents
# (*.json).
set -l commands export apply diff report

function __varkel_editor_files -a pattern
    for f in (__fish_complete_path (commandline -ct))
        if test -d $f; or string match -qir -- $pattern $f
            echo $f
        end
    end
end

complete -c varkel-editor -f
complete -c varkel-editor -n "not __fish_seen_subcommand_from $commands" -a export -d 'ship tables and settings as JSON'
complete -c varkel-editor -n "not __fish_seen_subcommand_from $commands" -a apply -d 'set what a document names'
complete -c varkel-editor -n "not __fish_seen_subcommand_from $commands" -a diff -d 'what differs between two files'
complete -c varkel-editor -n "not __fish_seen_subcommand_from $commands" -a report -d 'the ship report'
complete -c varkel-editor -n "not __fish_seen_subcommand_from $commands" -l help -d 'show the commands'
complete -c varkel-editor -n "not __fish_seen_subcommand_from $commands" -l version -d 'show the version'

# Ship data files wherever a file is taken; documents after -o and as apply's second file.
complete -c varkel-editor -n "not __fish_seen_subcommand_from $commands; or __fish_seen_subcommand_from export diff report" -a '(__varkel_editor_files "\.ovl$")'
complete -c varkel-editor -n "__fish_seen_subcommand_from apply" -a '(__varkel_editor_files "\.(ovl|json)$")'

complete -c varkel-editor -n "__fish_seen_subcommand_from export" -s o -l output -r -a '(__varkel_editor_files "\.json$")' -d 'write to this file (- for standard output)'
complete -c varkel-editor -n "__fish_seen_subcommand_from export" -l ship -x -d 'only this ship, by index'
complete -c varkel-editor -n "__fish_seen_subcommand_from apply" -l dry-run -d 'print the changes, write nothing'
complete -c varkel-editor -n "__fish_seen_subcommand_from apply" -l exit-code -d 'status 1 when something would change'
complete -c varkel-editor -n "__fish_seen_subcommand_from apply" -l to -x -d 'put the one ship into this slot'
complete -c varkel-editor -n "__fish_seen_subcommand_from apply" -l rename-ok -d "apply a ship whose name is not its slot's"
complete -c varkel-editor -n "__fish_seen_subcommand_from apply" -l any-value -d 'allow what the weapons window does not offer'
complete -c varkel-editor -n "__fish_seen_subcommand_from diff" -l json -d 'print the change document'
complete -c varkel-editor -n "__fish_seen_subcommand_from report" -l detailed -d 'weapons, fire modes and racks as well'
complete -c varkel-editor -n "__fish_seen_subcommand_from report" -l raw -d 'the bytes as Print sends them'

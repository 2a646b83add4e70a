#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completions of completions/: a table of command lines and what TAB
# offers on each, every case in a fresh bash without bash-completion; then the
# completions held to the programs: every long option of each --help, and
# every mistake name of grid_lab --help, is offered, and nothing else.
#
# usage: completion_test.sh SOURCE_DIR GRID_LAB GRID_EXPLAIN [GRID_CHECK]
# Exit status 0 when every check passes; otherwise 1, with one line a failing
# check on standard output.
set -euo pipefail

if [ "$#" -ne 3 ] && [ "$#" -ne 4 ]; then
    echo "usage: $0 SOURCE_DIR GRID_LAB GRID_EXPLAIN [GRID_CHECK]" >&2
    exit 2
fi
source_dir=$1
grid_lab=$2
grid_explain=$3
# grid_check is built on POSIX systems only.
grid_check=${4-}
for program in "$grid_lab" "$grid_explain" ${grid_check:+"$grid_check"}; do
    [ -x "$program" ] || { echo "completion: $program is not an executable program" >&2; exit 2; }
done
for command in grid_lab grid_explain; do
    [ -f "$source_dir/completions/$command" ] || { echo "completion: $source_dir/completions/$command is missing" >&2; exit 2; }
done
export LC_ALL=C

# The folder the file names are completed in.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
folder=$scratch/files
mkdir -p "$folder/runs"
touch "$folder/run.txt" "$folder/my run.txt" "$folder/back\\slash.txt" "$folder/-odd.txt" "$folder/runs/inner.txt"

# Run in a fresh bash: sources the completion of the line's command, splits
# the line into COMP_WORDS as readline does (at blanks, and each run of the
# other characters of COMP_WORDBREAKS as a word of its own, outside quotes),
# calls the function that complete -p names as bash does, with the command,
# the word completed (after its opening quote) and the word before, and
# writes COMPREPLY one word a line. $1 the completion file, $2 the line, with
# the cursor at its end, $3 "split" (the "=" of --mistake=NAME is a word
# break, as in bash by default) or "whole" (it is not).
child=$(
    cat <<'CHILD'
set -u
file=$1 line=$2 mode=$3
# Readline set up, as in an interactive shell: compgen -f then removes the
# quoting of the word it is given, as it does under TAB (for a word with no
# opening quote; under TAB, readline also knows the opening quote).
bind -v >/dev/null 2>&1
. "$file" || { echo "sourcing $file fails" >&2; exit 90; }
command=${line%% *}
registered=$(complete -p "$command" 2>/dev/null) || { echo "complete -p $command names nothing" >&2; exit 91; }
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$registered")
[ -n "$function" ] || { echo "complete -p $command names no function: $registered" >&2; exit 92; }
breaks=$COMP_WORDBREAKS
[ "$mode" = split ] || breaks=${breaks//=/}
words=() word='' kind='' quote=''
for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [ -n "$quote" ]; then
        word+=$c
        if [ "$c" = '\' ] && [ "$quote" = '"' ]; then
            i=$((i + 1))
            word+=${line:i:1}
        elif [ "$c" = "$quote" ]; then
            quote=''
        fi
        continue
    fi
    case $c in
    ' ' | $'\t')
        [ -z "$kind" ] || words+=("$word")
        word='' kind=''
        continue
        ;;
    \" | \')
        quote=$c
        ;;
    esac
    if [ -z "$quote" ] && [[ $breaks == *"$c"* ]]; then
        if [ "$kind" != break ]; then
            [ -z "$kind" ] || words+=("$word")
            word=''
        fi
        kind=break
    else
        if [ "$kind" = break ]; then
            words+=("$word")
            word=''
        fi
        kind=word
        if [ "$c" = '\' ]; then
            word+=$c
            i=$((i + 1))
            c=${line:i:1}
        fi
    fi
    word+=$c
done
words+=("$word")
COMP_WORDS=("${words[@]}")
COMP_CWORD=$((${#words[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
COMP_TYPE=9
COMP_KEY=9
# The word readline completes: nothing after a word break, else the last
# word without its opening quote.
current=${COMP_WORDS[COMP_CWORD]}
[ "$kind" != break ] || current=''
case $current in \"* | \'*) current=${current:1} ;; esac
previous=''
[ "$COMP_CWORD" -eq 0 ] || previous=${COMP_WORDS[COMP_CWORD - 1]}
COMPREPLY=(unchanged)
"$function" "$command" "$current" "$previous"
[ "${#COMPREPLY[@]}" -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}"
CHILD
)

failures=0
cases=0
fail() {
    echo "completion: $*"
    failures=$((failures + 1))
}

# The words TAB offers at the end of $2, sorted, one a line; $1 the mode.
# Fails, with what the completion wrote on standard error on one line, if the
# completion fails or writes anything there.
offered() {
    local command=${2%% *} words status=0
    words=$(cd "$folder" && bash --norc --noprofile -c "$child" child "$source_dir/completions/$command" "$2" "$1" \
        2>"$scratch/stderr") || status=$?
    if [ "$status" -ne 0 ] || [ -s "$scratch/stderr" ]; then
        words=$(tr '\n' ' ' <"$scratch/stderr")
        printf 'status %s: %s\n' "$status" "${words% }"
        return 1
    fi
    [ -z "$words" ] || sort <<<"$words"
}

# What a list of words prints as: [a] [b c] [d].
shown() {
    local word text=""
    for word in "$@"; do text+="[$word] "; done
    text=${text% }
    printf '%s' "${text:-nothing}"
}

# One case: the line (TAB at its end), then the words it should offer.
check_mode() {
    local mode=$1 line=$2 got expected label=''
    shift 2
    [ "$mode" = split ] || label=' (no = in COMP_WORDBREAKS)'
    cases=$((cases + 1))
    if ! got=$(offered "$mode" "$line"); then
        fail "'$line' + TAB$label: the completion fails, $got"
        return
    fi
    expected=$(if [ "$#" -gt 0 ]; then printf '%s\n' "$@"; fi | sort)
    if [ "$got" != "$expected" ]; then
        local -a got_words=()
        [ -z "$got" ] || mapfile -t got_words <<<"$got"
        fail "'$line' + TAB$label: expected $(shown "$@"), got $(shown "${got_words[@]}")"
    fi
}
check() { check_mode split "$@"; }
# With "=" taken out of COMP_WORDBREAKS, as some users do.
check_whole() { check_mode whole "$@"; }

all_lab_options=(-- --fail-request --help --mistake --requests --version)
mistakes=(keep-old-block leak scalar-delete shallow-copy)
all_explain_options=(-- --help --html --json --summary --version)
files=("back\\slash.txt" "my run.txt" run.txt runs)

# grid_lab
check 'grid_lab --' "${all_lab_options[@]}"
check 'grid_lab -' "${all_lab_options[@]}"
check 'grid_lab --mis' --mistake
check 'grid_lab --f' --fail-request
check 'grid_lab --re' --requests
check 'grid_lab --h' --help
check 'grid_lab --v' --version
check 'grid_lab --nope'
check 'grid_lab '
check 'grid_lab 2 '
check 'grid_lab 2 2 '
check 'grid_lab -3 4 --mis' --mistake
check 'grid_lab --mistake ' "${mistakes[@]}"
check 'grid_lab --mistake sh' shallow-copy
check 'grid_lab --mistake s' scalar-delete shallow-copy
check 'grid_lab --mistake x'
check 'grid_lab --mistake=' "${mistakes[@]}"
check 'grid_lab --mistake=k' keep-old-block
check 'grid_lab --mistake leak --mistake ' keep-old-block scalar-delete shallow-copy
check 'grid_lab --mistake=leak --mistake=scalar-delete --mistake=' keep-old-block shallow-copy
check 'grid_lab 2 2 --fail-request '
check 'grid_lab 2 2 --fail-request='
check 'grid_lab --fail-request 3 --' -- --help --mistake --requests --version
check 'grid_lab --fail-request=3 --requests --' -- --help --mistake --version
check 'grid_lab 2 2 -- '
check 'grid_lab -- --mi'
check 'grid_lab -- 2 2 --mistake '
check 'grid_lab --mistake -- --mi' --mistake
check 'grid_lab --requests 2 2 --m' --mistake
check_whole 'grid_lab --mistake=' "${mistakes[@]/#/--mistake=}"
check_whole 'grid_lab --mistake=sh' --mistake=shallow-copy
check_whole 'grid_lab --mistake=leak --mistake ' keep-old-block scalar-delete shallow-copy
check_whole 'grid_lab --fail-request='
check_whole 'grid_lab --fail-request=2 --' -- --help --mistake --requests --version

# grid_explain
check 'grid_explain --' "${all_explain_options[@]}"
check 'grid_explain --j' --json
check 'grid_explain --s' --summary
check 'grid_explain --h' --help --html
check 'grid_explain --nope'
check 'grid_explain --json --' --
check 'grid_explain --html --' --
check 'grid_explain --summary --j'
check 'grid_explain run.txt --' -- --html --json --summary
check 'grid_explain ' "${files[@]}"
check 'grid_explain r' run.txt runs
check 'grid_explain runs/' runs/inner.txt
check 'grid_explain --json ' "${files[@]}"
check 'grid_explain my' "my run.txt"
check "grid_explain 'my r" "my run.txt"
check 'grid_explain "my r' "my run.txt"
check 'grid_explain my\ r' "my run.txt"
check 'grid_explain back\\s' 'back\slash.txt'
check "grid_explain back\\\\" 'back\slash.txt'
check 'grid_explain "back\\s' 'back\slash.txt'
check 'grid_explain nothing-by-that-name'
check 'grid_explain run.txt '
check 'grid_explain - '
check 'grid_explain -- ' -odd.txt "${files[@]}"
check 'grid_explain -- -o' -odd.txt
check 'grid_explain -- --j'
check 'grid_explain --json -- --'
check 'grid_explain -- run.txt '

# grid_check: its options, no number after --timeout, then folders and headers.
if [ -n "$grid_check" ]; then
    check 'grid_check --' -- --help --json --timeout --version
    check 'grid_check --t' --timeout
    check 'grid_check --timeout '
    check 'grid_check --timeout 5 --' -- --json
    check 'grid_check --json --timeout=3 --' --
    check 'grid_check r' run.txt runs
    check 'grid_check runs ' "${files[@]}"
    check 'grid_check -- ' -odd.txt "${files[@]}"
fi

# FILE names are completed as file names: a folder gets its slash, a blank its quoting.
registered=$(bash --norc --noprofile -c '. "$1" && complete -p grid_explain' child "$source_dir/completions/grid_explain" 2>&1) || true
[[ " $registered " == *" -o filenames "* ]] || fail "complete -p grid_explain has no -o filenames: $registered"

# The completions held to the programs.
# The long options a --help names (not --, not the short options).
long_options() {
    "$1" --help | grep -oE -- '(^|[][ (|,])--[a-z][a-z-]*' | sed 's/^[^-]*//' | sort -u
}
# Every long option of a --help is offered by "COMMAND --", and the
# completion offers no other (beside --).
hold_options() {
    local command=$1 program=$2 option help completion
    help=$(long_options "$program") || true
    if ! completion=$(offered split "$command --"); then
        fail "'$command --' + TAB: the completion fails, $completion"
        return
    fi
    [ -n "$help" ] || fail "$program --help names no long option"
    for option in $help; do
        grep -qxF -- "$option" <<<"$completion" || fail "'$command --' + TAB does not offer $option, which $program --help names"
    done
    for option in $completion; do
        [ "$option" = -- ] || grep -qxF -- "$option" <<<"$help" ||
            fail "'$command --' + TAB offers $option, which $program --help does not name"
    done
}
hold_options grid_lab "$grid_lab"
hold_options grid_explain "$grid_explain"
[ -z "$grid_check" ] || hold_options grid_check "$grid_check"

# The mistake names of grid_lab --help: the words after the last colon of the
# --mistake entry, its continuation lines included.
help_mistakes() {
    local entry
    local -a names=()
    entry=$("$grid_lab" --help | awk '/^ *--mistake/ { on = 1; text = $0; next }
        on && /^ +[^ -]/ { text = text " " $0; next } on { exit } END { print text }')
    [[ $entry == *:* ]] || return 0
    IFS=$', \t' read -ra names <<<"${entry##*:}"
    [ "${#names[@]}" -eq 0 ] || printf '%s\n' "${names[@]}" | grep -E '^[a-z][a-z-]*$' | sort -u
}
help_names=$(help_mistakes) || true
completion_names=$(offered split 'grid_lab --mistake ') || {
    fail "'grid_lab --mistake ' + TAB: the completion fails, $completion_names"
    completion_names=''
}
[ -n "$help_names" ] || fail "$grid_lab --help lists no mistake name after --mistake"
for name in $help_names; do
    grep -qxF -- "$name" <<<"$completion_names" ||
        fail "'grid_lab --mistake ' + TAB does not offer $name, which $grid_lab --help lists"
done
# Each name offered is one grid_lab takes: with it alone, grid_lab stops where
# it stops with nothing (ROWS and LENGTH missing), not at the name.
nothing=$("$grid_lab" 2>&1) || true
for name in $completion_names; do
    grep -qxF -- "$name" <<<"$help_names" ||
        fail "'grid_lab --mistake ' + TAB offers $name, which $grid_lab --help does not list"
    answer=$("$grid_lab" --mistake "$name" 2>&1) || true
    [ "$answer" = "$nothing" ] || fail "'grid_lab --mistake ' + TAB offers $name, which $grid_lab refuses: $answer"
done

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "completion: $cases cases, and every option and mistake name of the programs' --help, offered"

#!/bin/sh
# Holds every #include under src/ to the floors of the README's Layout table:
# a file includes only its own folder and the folders its folder's row names,
# and a row names only folders further down the table, so no folder is ever
# used by what it uses. Prints each include that goes up or sideways, and
# fails. Usage: check_layers.sh [ROOT]  (ROOT holds README.md and src/; by
# default the repository this script belongs to)
set -eu
root=${1:-"$(dirname "$0")/../.."}
cd "$root"
if [ ! -f README.md ] || [ ! -d src ]; then
  echo "check_layers: $root holds no README.md and src/" >&2
  exit 2
fi

# shellcheck disable=SC2046  # file names under src/ have no spaces
awk '
function folderOf(path,    f, best) {
    best = ""
    for (f in row)
        if (index(path, f "/") == 1 && length(f) > length(best)) best = f
    return best
}
function exists(path,    line, status) {
    status = (getline line < path)
    if (status >= 0) close(path)
    return status >= 0
}
function problem(text) { print text; problems++ }

# The table: rows of "| `src/folder` | what it holds | `folder`, `folder` |".
FILENAME == "README.md" {
    if ($0 ~ /^## /) inLayout = ($0 == "## Layout")
    if (!inLayout || $0 !~ /^\| *`src\//) next
    n = split($0, cell, "|")
    folder = cell[2]
    gsub(/[ `]/, "", folder)
    row[folder] = ++rows
    uses[folder] = " "
    named = cell[n - 1]
    while (match(named, /`[^`]+`/)) {
        use = "src/" substr(named, RSTART + 1, RLENGTH - 2)
        uses[folder] = uses[folder] use " "
        pairs++
        pairFrom[pairs] = folder
        pairTo[pairs] = use
        named = substr(named, RSTART + RLENGTH)
    }
    next
}

FILENAME != file {
    file = FILENAME
    files++
    own = folderOf(file)
    if (own == "") problem(file ": its folder has no row in the README'"'"'s Layout table")
}

own != "" && /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    text = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
    quoted = substr(text, 1, 1) == "\""
    name = substr(text, 2)
    sub(/[">].*/, "", name)
    if (!exists("src/" name)) {
        # Angle brackets name the libraries; our own headers are named from src/.
        if (quoted) problem(file ":" FNR ": includes " name ", which is no path from src/")
        next
    }
    includes++
    to = folderOf("src/" name)
    if (to == own || index(uses[own], " " to " ")) next
    if (to == "") to = "a folder without a row"
    problem(file ":" FNR ": includes " name " from " to ", which " own " may not use")
}

END {
    for (k = 1; k <= pairs; k++) {
        if (!(pairTo[k] in row))
            problem("README.md: the row of " pairFrom[k] " names " pairTo[k] ", which has no row")
        else if (row[pairTo[k]] <= row[pairFrom[k]])
            problem("README.md: the row of " pairFrom[k] " names " pairTo[k] ", which is not further down")
    }
    if (rows == 0) problem("README.md: no rows of src/ folders under \"## Layout\"")
    if (files == 0) problem("src/: no source files")
    if (problems) {
        print "layers: " problems " problem(s)"
        exit 1
    }
    print "layers: " files " files, " includes " includes of our own headers, each within its folder or down"
}
' README.md $(find src -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)

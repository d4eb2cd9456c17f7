#!/bin/sh
# Mutation testing of the game's rules (not part of the test command: it takes
# hours for every mutant). Plants one small fault at a time in src/world and
# src/game, rebuilds the headless unit tests in build-mutate/ and lists the
# faults no test notices. Runs at the lowest priority. Options: see --help.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh python3 rsync
exec nice -n 19 python3 tools/mutate/mutate.py "$@"

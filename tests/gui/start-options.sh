#!/usr/bin/env bash
# The desktop program's own options, started as a user starts it from a
# terminal, without a display: help and version answer in the language of the
# settings and end; an unknown option is a usage error.
#   start-options.sh PROGRAM
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
fail() { echo "$*"; exit 1; }

out=$("$program" --help) || fail "--help ended with $?"
[[ $out == "Aufruf: morvane [OPTION] [DATEI|ORDNER]"* ]] || fail "--help in German: $out"
[[ $out == *"--version"* ]] || fail "--help names --version: $out"
[ "$("$program" -v)" = "Morvane Version $2" ] || fail "-v: $("$program" -v)"
mkdir -p "$XDG_CONFIG_HOME/Zendrix"
printf '[General]\nLanguage=2\n' >"$XDG_CONFIG_HOME/Zendrix/Morvane.conf"
[[ $("$program" -h) == "Usage : morvane [OPTION] [FICHIER|DOSSIER]"* ]] || fail "-h in French: $("$program" -h)"
[ "$("$program" --version)" = "Morvane version $2" ] || fail "--version in French"
set +e
err=$(QT_QPA_PLATFORM=offscreen "$program" --frobnicate 2>&1 >/dev/null)
status=$?
set -e
[ "$status" = 2 ] || fail "an unknown option ended with $status"
[[ $err == *"Option inconnue : --frobnicate"* ]] || fail "unknown option: $err"
echo "help, version and an unknown option answered"

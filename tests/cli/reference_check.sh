#!/usr/bin/env bash
# Every command of morvane-cli, and every option each command's help lists,
# is described in its reference (docs/morvane-cli.1.md), the one source of the
# manual page and of the user guide's reference.
set -euo pipefail
cli=$1
reference=$2
# The Markdown escapes the dashes of options: \--json.
text=$(sed 's/\\//g' "$reference")
commands=$("$cli" --lang en --help | sed -n '/^Subcommands:/,$s/^  \([a-z-]*\) .*/\1/p')
[ -n "$commands" ] || { echo "morvane-cli --help lists no commands"; exit 1; }
missing=""
for command in $commands help; do
  grep -qF -- "**$command**" <<<"$text" || grep -qF -- "**morvane-cli $command**" <<<"$text" || missing+=" $command"
done
for command in $commands; do
  for option in $("$cli" help "$command" | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "**$option**" <<<"$text" || missing+=" $command$option"
  done
done
for section in SYNOPSIS COMMANDS OPTIONS "JSON OUTPUT" HISTORY "EXIT STATUS"; do
  grep -qx -- "# $section" <<<"$text" || missing+=" section:$section"
done
[ -z "$missing" ] || { echo "not in $reference:$missing"; exit 1; }
echo "every command and option is in $reference"

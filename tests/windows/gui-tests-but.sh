#!/usr/bin/env bash
# The GUI test program under Wine with every test function but those named,
# which CTest runs as tests of their own beside it:
#   gui-tests-but.sh GUI_TESTS_EXE FUNCTION... -- QTEST_ARGUMENTS...
# The program names its functions (-functions); each one named here must be
# among them, so that a renamed function is not left out of both.
set -euo pipefail
exe=$1
shift
but=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  but+=("$1")
  shift
done
[ $# -gt 0 ] || { echo "usage: gui-tests-but.sh GUI_TESTS_EXE FUNCTION... -- QTEST_ARGUMENTS..." >&2; exit 2; }
shift
listed=$(wine "$exe" -functions | tr -d '\r')
[ -n "$listed" ] || { echo "$exe named no test functions" >&2; exit 1; }
rest=()
for function in "${but[@]}"; do
  grep -qxF "$function" <<<"$listed" || { echo "$exe has no test function $function" >&2; exit 1; }
done
while read -r function; do
  printf '%s\n' "${but[@]}" | grep -qxF "$function" || rest+=("$function")
done <<<"$listed"
wine "$exe" "$@" "${rest[@]}"

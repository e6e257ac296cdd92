#!/usr/bin/env bash
# A bounded libFuzzer run (ASan + UBSan) over a file's whole way through the
# tool, from seeds of every data version; then every saved regression input.
set -euo pipefail
build=build-fuzz
seconds=${MORVANE_FUZZ_SECONDS:-60}
cmake --preset fuzz
cmake --build --preset fuzz --target image_path_fuzzer make_seeds morvane-cli

work=$(mktemp -d /tmp/morvane-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
"$build/fuzz/make_seeds" "$work/seeds" 64
# The demo card too, where morvane-cli writes one: every module family fitted somewhere.
if "$build/src/cli/morvane-cli" sample-card "$work/card" >/dev/null 2>&1; then
  find "$work/card" -type f -exec cp {} "$work/seeds/" \;
fi

# Inputs that once broke something must keep passing.
mapfile -t regressions < <(find fuzz/regressions -type f ! -name README.md | sort)
if [ ${#regressions[@]} -gt 0 ]; then
  "$build/fuzz/image_path_fuzzer" "${regressions[@]}"
fi

"$build/fuzz/image_path_fuzzer" "$work/corpus" "$work/seeds" -max_total_time="$seconds" -max_len=20000 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" 2>&1 |
  tee "$work/log" | grep -E '^(INFO: seed corpus|#[0-9]+[[:space:]]+DONE|stat::|==[0-9]+==|SUMMARY|broken)' || true
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] || compgen -G "$work/artifacts/*" >/dev/null; then
  tail -50 "$work/log"
  mkdir -p "$build/artifacts" && cp "$work/artifacts/"* "$build/artifacts/" 2>/dev/null || true
  echo "The fuzzer found a failing input (kept in $build/artifacts); add it to fuzz/regressions."
  exit 1
fi

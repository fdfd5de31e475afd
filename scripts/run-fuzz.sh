#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for FUZZ_SECONDS seconds each.
# Inputs that reach new code go to the build's own working corpus; the
# repository's corpus (tests/fuzz/corpus/NAME) seeds the run and receives
# every input that crashes, so that `make test` replays it from then on.
#   run-fuzz.sh BUILD_DIR [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
shift
seconds=${FUZZ_SECONDS:-180}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$binary")"); done
fi

failed=()
for target in "${targets[@]}"; do
  corpus=tests/fuzz/corpus/$target
  work=$build/fuzz-work/$target
  mkdir -p "$corpus" "$work"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$corpus/" "$work" "$corpus" 2>"$build/fuzz-work/$target.log"; then
    failed+=("$target")
  fi
  grep -E "^(Done |stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)" \
    "$build/fuzz-work/$target.log" || true
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failing inputs of ${failed[*]} are in tests/fuzz/corpus/ (logs in $build/fuzz-work/)" >&2
  exit 1
fi

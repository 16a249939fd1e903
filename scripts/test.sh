#!/usr/bin/env bash
# Builds everything and runs every test: native (sanitizers), in-process Windows, end to end.
# Both cores work: the native suite runs as two shards, the Windows tests two at a time, each in a
# Wine slot of its own (scripts/wine-env.sh). Each phase prints its time; each group of tests that
# fails shows its log and fails the command.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
logs="$root/build/test-logs"

timings=()
# Records and prints how long a phase took since START (seconds since the epoch).
phase_done() {
  local took=$(($(date +%s) - $2))
  timings+=("$(printf '%-14s %4d s' "$1" "$took")")
  echo "time: $1 took $took s"
}

start=$(date +%s)
bash "$root/scripts/setup.sh"
phase_done setup "$start"
start=$(date +%s)
bash "$root/scripts/build.sh" all
phase_done build "$start"
mkdir -p "$logs"

status=0
bash "$root/scripts/check-imports.sh" "$root/build/win/bin/tlflash.exe" || status=1

# The native suite as two shards, one a core, each writing a log of its own so that a
# sanitizer's report reads whole. The Wine slots start beside them (making new prefixes mostly
# waits).
native_start=$(date +%s)
shards=()
for shard in 0 1; do
  ( cd "$root/build/native" &&
    GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=$shard exec ./tl_native_tests --gtest_brief=1 ) \
    >"$logs/native-$shard.log" 2>&1 &
  shards+=($!)
done

start=$(date +%s)
source "$root/scripts/wine-env.sh"
trap tl_stop_all EXIT
tl_start_slots
# Wine's desktop and service processes start with the first program and live on; start them
# here with no pipes attached, or the first test's output pipe stays open until they end.
for slot in 0 1; do
  WINEPREFIX="$(tl_slot_prefix $slot)" DISPLAY="$(tl_slot_display $slot)" \
    wine "$root/build/win/bin/tldriver.exe" wait-window TLWarmUp 100 </dev/null >/dev/null 2>&1 || true
done
phase_done "wine slots" "$start"

native_status=0
passed=0
failed=0
for shard in 0 1; do
  log="$logs/native-$shard.log"
  shard_status=0
  wait "${shards[$shard]}" || shard_status=1
  if [ $shard_status != 0 ]; then
    native_status=1
    echo "native tests, shard $((shard + 1)) of 2, failed; its log ($log):"
    cat "$log"
  fi
  # googletest's closing line "[  PASSED  ] N tests.", and in brief mode one line a failed test:
  # "[  FAILED  ] Suite.Name (N ms)".
  count=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' "$log")
  passed=$((passed + ${count:-0}))
  failed=$((failed + $(grep -c '^\[  FAILED  \] .* ([0-9]* ms)$' "$log" || true)))
  # A shard that ended before its summary (a sanitizer's abort) failed at least one test.
  if [ $shard_status != 0 ] && ! grep -q '^\[==========\] .* ran\.' "$log"; then failed=$((failed + 1)); fi
done
echo "native: $passed passed, $failed failed"
[ $native_status = 0 ] || status=1
phase_done "native tests" "$native_start"

# The Windows tests, two at a time in the two slots; the sound test runs alone.
start=$(date +%s)
cat >"$logs/wine-slots.json" <<'EOF'
{"version": {"major": 1, "minor": 0},
 "local": [{"wineslots": [{"id": "0", "slots": 1}, {"id": "1", "slots": 1}]}]}
EOF
( cd "$root/build/win" && ctest --output-on-failure -j 2 --resource-spec-file "$logs/wine-slots.json" ) ||
  status=1
phase_done "windows tests" "$start"

echo "times:"
printf '  %s\n' "${timings[@]}"
exit $status

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a
# bounded time: FUZZ_SECONDS (60 by default) each. Any finding (a crash, a
# sanitizer report, a failed check, a hang, a leak) fails the script; the
# input that caused it is kept in build-fuzz/findings.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_packages "${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

seconds=${FUZZ_SECONDS:-60}
build="$ROOT/build-fuzz"
targets=(integertext circuitfile export picture)
# The pictures start from the circuit files' seeds.
declare -A seeds=([picture]=circuitfile)

configure_and_build "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCALVEX_FUZZ=ON -DCALVEX_BUILD_TESTS=OFF -DCALVEX_WERROR=$WERROR

export QT_QPA_PLATFORM=offscreen
private_home "$build/home"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"

failed=()
summary=()
for target in "${targets[@]}"; do
    # New inputs go to build-fuzz/corpus; the committed seeds are only read.
    work="$build/corpus/$target"
    findings="$build/findings"
    log="$build/fuzz-$target.log"
    mkdir -p "$work" "$findings"
    echo "== fuzz_$target for ${seconds} s"
    status=0
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        "$work" "$ROOT/fuzz/corpus/${seeds[$target]:-$target}" >"$log" 2>&1 || status=$?
    tail -n 20 "$log"
    runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$log" | tail -n 1)
    # libFuzzer's own rate: the inputs run over the seconds since it started.
    rate=$(sed -n 's/.* exec\/s: \([0-9]*\).*/\1/p' "$log" | tail -n 1)
    summary+=("fuzz_$target: ${runs:-no summary}, ${rate:-?} inputs/s, exit $status")
    [ "$status" -eq 0 ] || failed+=("$target")
done

# The real OpenQASM reader over a sample of the translations the picture's
# target met: every seed, and a few hundred of the inputs it found, each run
# once more with the translation kept.
echo "== OpenQASM reader over the picture target's translations"
install_qasm_reader "$build"
samples="$build/qasm-samples"
rm -rf "$samples"
mkdir -p "$samples"
mapfile -t inputs < <(find "$ROOT/fuzz/corpus/circuitfile" "$ROOT/fuzz/corpus/export" -type f)
mapfile -t -O "${#inputs[@]}" inputs < <(find "$build/corpus/picture" -type f | sort | head -n 400)
status=0
CALVEX_FUZZ_QASM_SAMPLES="$samples" "$build/fuzz/fuzz_picture" "${inputs[@]}" \
    >"$build/qasm-samples.log" 2>&1 || status=$?
read_status=0
if [ "$status" -eq 0 ]; then
    NODE_PATH="$build/qasm-reader/node_modules" node --no-warnings "$ROOT/tests/qasm/read-qasm.js" \
        --check "$samples"/*.qasm || read_status=$?
fi
count=$(find "$samples" -name '*.qasm' | wc -l)
summary+=("OpenQASM reader: ${#inputs[@]} inputs, $count translations read, exit $status/$read_status")
[ "$status" -eq 0 ] && [ "$read_status" -eq 0 ] || failed+=(qasm-reader)

echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
    echo "Findings in: ${failed[*]} (inputs in $build/findings, logs in $build/fuzz-*.log)" >&2
    exit 1
fi

#!/usr/bin/env bash
# What the fuzz corpora and long play reach of the rules (game/) and of the
# screen services the headless front end runs (screen/): plays every file of
# both corpora and HOURS seeds of an hour of long play (10 by default) in a
# build with clang's source coverage, then prints llvm-cov's report of lines
# and branches, and every line and branch of game/ never reached.
#   bash scripts/coverage.sh [HOURS]
# The full listing is left in build/coverage/report/ (lines.txt, an lcov
# file and llvm-cov's annotated sources in html/).
set -euo pipefail
cd "$(dirname "$0")/.."
hours=${1:-10}
for tool in llvm-profdata llvm-cov; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/deps.sh installs it" >&2; exit 2; }
done

cmake --preset coverage >/dev/null
cmake --build --preset coverage -j 4
bin=build/coverage/tests
out=build/coverage/report
rm -rf "$out"
mkdir -p "$out"

# One profile a process; the long play runs its seeds on four cores.
export LLVM_PROFILE_FILE="$PWD/$out/%p.profraw"
"$bin/fuzz/corpus_test" --gtest_brief=1
"$bin/fuzz/recording_corpus_test" --gtest_brief=1
per_core=$(((hours + 3) / 4))
for first in $(seq 1 "$per_core" "$hours"); do
  seeds=$((hours - first + 1 < per_core ? hours - first + 1 : per_core))
  "$bin/long_play/long_play" "$first" "$seeds" 60 &
done
wait
unset LLVM_PROFILE_FILE

llvm-profdata merge -sparse "$out"/*.profraw -o "$out/all.profdata"
rm -f "$out"/*.profraw
objects=("$bin/fuzz/corpus_test" -object "$bin/fuzz/recording_corpus_test" -object "$bin/long_play/long_play")
sources=(game screen)
echo
llvm-cov report -instr-profile="$out/all.profdata" "${objects[@]}" -show-region-summary=false \
  "${sources[@]}" | sed "s|$PWD/||"
llvm-cov show -instr-profile="$out/all.profdata" "${objects[@]}" -format=html -output-dir="$out/html" \
  -show-branches=count "${sources[@]}"
llvm-cov export -instr-profile="$out/all.profdata" "${objects[@]}" -format=lcov "${sources[@]}" >"$out/coverage.lcov"

# Lines never run (DA:line,0) and branches never taken (BRDA:...,0 or -),
# with their source text.
python3 - "$out/coverage.lcov" "$PWD" >"$out/lines.txt" <<'EOF'
import sys
lcov, root = sys.argv[1], sys.argv[2] + "/"
source, lines, branches = None, {}, {}
for record in open(lcov):
    record = record.strip()
    if record.startswith("SF:"):
        source = record[3:]
    elif record.startswith("DA:"):
        line, count = record[3:].split(",")[:2]
        if count == "0":
            lines.setdefault(source, set()).add(int(line))
    elif record.startswith("BRDA:"):
        line, _, branch, taken = record[5:].split(",")
        if taken in ("0", "-"):
            branches.setdefault(source, {}).setdefault(int(line), []).append(branch)
for source in sorted(set(lines) | set(branches)):
    text = open(source, encoding="latin-1").read().split("\n")
    name = source.replace(root, "")
    for line in sorted(lines.get(source, set()) | set(branches.get(source, {}))):
        what = "never run" if line in lines.get(source, set()) else "a branch never taken"
        print(f"{name}:{line}: {what}: {text[line - 1].strip()}")
EOF
echo
echo "== game/: lines never run and branches never taken"
grep '^game/' "$out/lines.txt" || echo "none"
echo "(game/ and screen/ in full: $out/lines.txt, $out/html/index.html)"

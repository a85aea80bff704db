#!/bin/sh
# record_test_costs.sh <ctest output>...: writes cmake/test_costs.txt, the seconds each test took
# in the given CTest runs (the first run that names a test gives its figure), longest first.
# Record from a run on the machine the costs are for (CI's two cores), after suites are added,
# cut differently or made much faster or slower; a test the file lacks still runs, on a guess.
set -eu
out="$(dirname "$0")/../cmake/test_costs.txt"
{
    echo "# Seconds per CTest test in a sanitizer run on two cores (tools/record_test_costs.sh)."
    sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .*Passed +([0-9.]+) sec$/\2 \1/p' "$@" |
        awk '!seen[$2]++' | sort -k1,1gr -k2,2
} > "$out.new"
mv "$out.new" "$out"

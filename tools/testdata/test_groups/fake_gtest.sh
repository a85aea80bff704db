#!/bin/sh
# Stands for a test executable: prints the listing of its cases as GoogleTest does.
[ "$1" = "--gtest_list_tests" ] || exit 2
cat "$(dirname "$0")/listing.txt"

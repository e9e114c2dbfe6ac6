#!/bin/sh
# Runs one test program. A run of scripts/test names a scratch folder of its own in
# KARDOMIR_TEST_RUN_TMP, so that two runs in one build folder never remove each other's files;
# without one the tests use the build's test-tmp folder that ctest sets.
if [ -n "${KARDOMIR_TEST_RUN_TMP:-}" ]; then
    KARDOMIR_TEST_TMP="$KARDOMIR_TEST_RUN_TMP"
    export KARDOMIR_TEST_TMP
fi
mkdir -p "$KARDOMIR_TEST_TMP"
exec "$@"

# A test suite that this build cannot run is said aloud, never left out in silence:
# zeltra_suite_missing(SUITE REASON) warns at configure time and names the suite in
# zeltra_missing_suites.txt (SUITE, a tab, REASON, a line each), which scripts/test.sh
# reads: it fails on every suite there that ZELTRA_ALLOW_MISSING does not name.
set(ZELTRA_MISSING_SUITES_FILE ${CMAKE_BINARY_DIR}/zeltra_missing_suites.txt)
file(WRITE ${ZELTRA_MISSING_SUITES_FILE} "")
function(zeltra_suite_missing suite reason)
  message(WARNING "NOT RUN in this build: the ${suite} tests: ${reason}")
  file(APPEND ${ZELTRA_MISSING_SUITES_FILE} "${suite}\t${reason}\n")
endfunction()

# The COST of a test that takes far longer than most (tens of seconds under the
# sanitizers, where most take a second or less): ctest starts such tests first in a
# fresh build, before it has measured any, so that none is left to run alone at the end.
set(ZELTRA_LONG_TEST_COST 100)

# Every core of the machine for the builds and tests of the scripts that source it
# (scripts/test.sh, test-windows.sh, test-packages.sh, test-web.sh, fuzz-ci.sh), from
# the top of the tree; never run. CMake 3.25's presets can name only a fixed number of
# jobs, so they name none and the count is handed to `cmake --build` and ctest here
# (ctest would otherwise run one test at a time); a caller's CMAKE_BUILD_PARALLEL_LEVEL
# or CTEST_PARALLEL_LEVEL stays. ZELTRA_CORES, if set, stands for the machine's count:
# fewer on a machine shared with other work. The tests that need much memory or time
# count as two processors each, as tests/CMakeLists.txt marks them.
zeltra_cores=${ZELTRA_CORES:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$zeltra_cores}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$zeltra_cores}"

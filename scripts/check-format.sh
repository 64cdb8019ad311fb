#!/usr/bin/env bash
# Checks that every C++ file that git tracks (*.cpp, *.h) is formatted as the tree's
# .clang-format says: clang-format --dry-run -Werror on each, every file at fault
# listed, the run failing if there is one. Fix with clang-format -i on those files.
# Needs git and clang-format (scripts/setup-debian.sh format).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh format

mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || { echo "check-format: git lists no C++ files" >&2; exit 1; }
# One clang-format for all the files; each violation names its file first.
status=0
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1) || status=$?
mapfile -t bad < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' <<<"$report" | sort -u)
if [ "$status" -ne 0 ] && [ ${#bad[@]} -eq 0 ]; then
  echo "$report" >&2
  echo "check-format: clang-format failed (status $status)" >&2
  exit 1
fi
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} of ${#files[@]} files are not formatted (clang-format -i FILE):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "check-format: all ${#files[@]} C++ files formatted"

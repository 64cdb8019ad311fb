#!/usr/bin/env bash
# Fuzzes the bitmap input and the column encoder for about three minutes, then the
# display data reader and the preview for one, then the colour path and the fitting for
# one, then the decoders' fast paths against the plain one for one, then the font readers
# for one, the TrueType and OpenType path for one, the message's text, markup and layout
# for one and the PNG, JPEG, GIF and WebP readers for one: builds the libFuzzer targets under
# AddressSanitizer and UndefinedBehaviorSanitizer, replays every seed and past finding,
# then fuzzes from the seeds. Any finding fails the run and is left in build/fuzz/findings/.
# The replays run at once, and the fuzzers as many at once as there are cores, the
# longest first, each on a core of its own for its whole time.
# Installs what it needs with `scripts/setup-debian.sh fuzz`.
#   FUZZ_SECONDS           how long to fuzz the bitmap input (default 180)
#   FUZZ_DISPLAY_SECONDS   how long to fuzz the display data reader (default 60)
#   FUZZ_FIT_SECONDS       how long to fuzz the colour path and the fitting (default 60)
#   FUZZ_VECTOR_SECONDS    how long to compare the decoders' fast paths with the plain one (default 60)
#   FUZZ_FONT_SECONDS      how long to fuzz the font readers (default 60)
#   FUZZ_FREETYPE_SECONDS  how long to fuzz the TrueType and OpenType path (default 60)
#   FUZZ_TEXT_SECONDS      how long to fuzz the text, its markup and its layout (default 60)
#   FUZZ_PICTURE_SECONDS   how long to fuzz the PNG, JPEG, GIF and WebP readers (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
# zeltra_cores, and ctest on all of them.
source scripts/cores.sh

scripts/setup-debian.sh fuzz
cmake --preset fuzz
cmake --build --preset fuzz

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

suite=tests/data/bmpsuite
seeds=(fuzz/corpus fuzz/regress "$suite/g" "$suite/q" "$suite/b" "$suite/x")

# at_most_cores: waits while every core has a job of this script.
at_most_cores() {
  while [ "$(jobs -rp | wc -l)" -ge "$zeltra_cores" ]; do
    wait -n || true
  done
}

echo "== replaying ${seeds[*]}"
replays=(zeltra_bmp_fuzz_replay zeltra_fit_fuzz_replay zeltra_vector_paths_fuzz_replay)
for replay in "${replays[@]}"; do
  at_most_cores
  (
    status=0
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" "build/fuzz/fuzz/$replay" "${seeds[@]}" 2>"build/fuzz/$replay.log" ||
      status=$?
    echo "$status" >"build/fuzz/$replay.status"
  ) &
done
wait
for replay in "${replays[@]}"; do
  if [ "$(cat "build/fuzz/$replay.status")" != 0 ]; then
    tail -n 40 "build/fuzz/$replay.log"
    echo "replaying with $replay failed" >&2
    exit 1
  fi
  tail -n 1 "build/fuzz/$replay.log"
done

findings=build/fuzz/findings
rm -rf "$findings"
mkdir -p "$findings"

# fuzz NAME FUZZER SECONDS [FLAG...] -- SEED_DIR...: fuzzes from the seeds into a scratch
# corpus of its own (never into the committed seeds), in the background once a core is
# free; its status goes to build/fuzz/NAME.status, its inputs that failed to $findings.
# At most 3 GiB each (-rss_limit_mb): six at once stay within 24 GiB.
campaigns=()
fuzz() {
  local name=$1 fuzzer=$2 seconds=$3 flags=()
  shift 3
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  at_most_cores
  echo "== fuzzing $name for $seconds s"
  campaigns+=("$name")
  mkdir -p "build/fuzz/$name-work"
  (
    status=0
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:max_allocation_size_mb=64" \
    "build/fuzz/fuzz/$fuzzer" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=3072 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "${flags[@]}" "build/fuzz/$name-work" "$@" >"build/fuzz/$name.log" 2>&1 ||
      status=$?
    echo "$status" >"build/fuzz/$name.status"
  ) &
}

# A crash, a sanitizer report or a timeout of any campaign fails the run, with the input
# left in $findings.
check_campaigns() {
  local name status found failed=0
  wait
  for name in "${campaigns[@]}"; do
    status=$(cat "build/fuzz/$name.status")
    echo "== $name"
    grep -E '^(#[0-9]+[[:space:]]+DONE|Done|stat::)' "build/fuzz/$name.log" || true
    found=$(find "$findings" -type f -name "$name-*" ! -name '*slow-unit-*' | sort)
    if [ "$status" -ne 0 ] || [ -n "$found" ]; then
      tail -n 60 "build/fuzz/$name.log"
      echo "fuzzing $name failed (status $status); findings:" >&2
      echo "$found" >&2
      failed=1
    fi
  done
  [ "$failed" = 0 ] || exit 1
}

# A tiny file may legally claim some 700 million pixels, and the slowest of those takes
# about two minutes under the sanitizers: the timeout is well beyond that, and the
# largest legal picture (about 550 MB) well within the RSS limit. The bitmap and fitting
# fuzzers skip any input that describes more than 2^20 pixels (fuzz/fuzz_speed.h), so
# that they run about a thousand inputs a second; the replays above still take every
# seed and finding whole. Beyond that, the allocator refuses single blocks over 64 MB,
# as a machine short of memory would: such a picture then ends in EOutOfMemory, which
# the target expects. The length cap keeps the ordinary units quick.
fuzz bitmap zeltra_bmp_fuzzer "${FUZZ_SECONDS:-180}" -timeout=300 -report_slow_units=60 -- "${seeds[@]}"
# Display data: the reader's errors, the re-encoding and the drawing of small pictures.
fuzz display-data zeltra_display_data_fuzzer "${FUZZ_DISPLAY_SECONDS:-60}" -timeout=60 -dict=fuzz/display_data.dict \
  -- fuzz/display_corpus
# The colour path and the fitting, from the BMP seeds: the options come from bytes
# that the decoders pass over, so every seed fits in a mode and colour step of its own.
fuzz fit zeltra_fit_fuzzer "${FUZZ_FIT_SECONDS:-60}" -timeout=300 -report_slow_units=60 -- "${seeds[@]}"
# The decoders' fast paths against the plain one, from the BMP seeds.
fuzz vector-paths zeltra_vector_paths_fuzzer "${FUZZ_VECTOR_SECONDS:-60}" -timeout=300 -report_slow_units=60 -- "${seeds[@]}"
# The font readers (BDF, PCF, gzip), from their own seeds.
fuzz font zeltra_font_fuzzer "${FUZZ_FONT_SECONDS:-60}" -timeout=60 -dict=fuzz/font.dict -- fuzz/font_corpus
# TrueType and OpenType through FreeType, our side of it (sizes, strikes, bearings), from the test fonts.
fuzz freetype zeltra_freetype_fuzzer "${FUZZ_FREETYPE_SECONDS:-60}" -timeout=60 -- fuzz/freetype_corpus
# The message's text, markup and layout in small fonts made by the target, from their own seeds.
fuzz text zeltra_text_fuzzer "${FUZZ_TEXT_SECONDS:-60}" -timeout=60 -- fuzz/text_corpus
# PNG, JPEG, GIF and WebP through their libraries, our side of them (limits, orientation,
# frames, the 16-bit and alpha paths), from the test pictures' seeds.
fuzz picture zeltra_picture_fuzzer "${FUZZ_PICTURE_SECONDS:-60}" -timeout=300 -report_slow_units=60 -- fuzz/picture_corpus
check_campaigns
echo "== no findings"

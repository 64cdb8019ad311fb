#!/usr/bin/env bash
# The whole tool against cp, run as processes on files.
#
#   bench/run.sh [BUILD_DIR] [PART...]     PART: big nominal formats preview fit (default: all five)
#
#   big      an 8192 x 8192 32-bit picture (256 MiB): the run against cp of the same
#            file to a new file, and the peak resident memory (GNU time)
#   nominal  the 256 x 24 32-bit picture against cp of that file
#   formats  every pixel format at 4096 x 4096 and 8192 x 8192: the time per pixel
#            against that of the 32-bit picture, and the growth from one size to the
#            other (four times the pixels). Large sizes, so that starting the process
#            (some milliseconds here) does not hide the cost of the pixels.
#   preview  img_zeltra_csv2bmp: the display data of the 8192 x 8192 picture to a pixel
#            picture against the converter on that picture (and its peak memory); the
#            LED picture at scale 4 of the display data of 1024 x 1024 and 2048 x 2048
#            pictures, per output byte against the pixel picture; the nominal file's
#            preview against cp of that file.
#   fit      img_zeltra_fit: a 4000 x 3000 24-bit picture to 256 x 24 (contain, diffuse)
#            against the converter on the same file, and the peak resident memory of
#            fitting a 16000 x 12000 24-bit picture (549 MiB) to 256 x 24.
#
# The tool and cp run in alternation, each with a new output file; the first pair of
# every case only warms the caches and is not counted. Reported are medians. The
# inputs go to a temporary directory ($TMPDIR, else /tmp), removed at the end.
# Environment: RUNS_BIG (default 11), RUNS_NOMINAL (51), RUNS_FORMATS (7), and
# FORMAT_SIZES, the two edges of the square pictures of "formats" (default "4096 8192").
set -euo pipefail

build=${1:-build/bench}
[ $# -gt 0 ] && shift
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(big nominal formats preview fit)

tool=$build/img_zeltra_bmp2csv
preview=$build/img_zeltra_csv2bmp
fit=$build/img_zeltra_fit
make_bmp=$build/bench/zeltra_make_bmp
for program in "$tool" "$preview" "$fit" "$make_bmp"; do
  if [ ! -x "$program" ]; then
    echo "missing $program: configure with -DZELTRA_BUILD_BENCHMARKS=ON and build first" >&2
    exit 2
  fi
done
gnu_time=/usr/bin/time
[ -x "$gnu_time" ] || { echo "GNU time is missing: scripts/setup-debian.sh bench" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zeltra-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

now_us() { echo "${EPOCHREALTIME/./}"; }

# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Runs the tool and cp on one file in alternation; sets tool_us and cp_us (medians, in
# microseconds) and pair_ratio (the median of the ratios of the pairs).
compare_with_cp() {
  a=("$tool" "i=$1" "o=$work/out.csv")
  b=(cp "$1" "$work/out.copy")
  alternate "$2"
  tool_us=$a_us
  cp_us=$b_us
}

# The tool alone; sets tool_us.
time_tool() {
  local input=$1 runs=$2 i t0 t1
  local times=()
  for ((i = 0; i <= runs; i++)); do
    rm -f "$work/out.csv"
    t0=$(now_us)
    "$tool" "i=$input" "o=$work/out.csv"
    t1=$(now_us)
    [ "$i" -gt 0 ] && times+=($((t1 - t0)))
  done
  rm -f "$work/out.csv"
  tool_us=$(printf '%s\n' "${times[@]}" | median)
}

peak_rss_kib() {
  rm -f "$work/out.csv"
  "$gnu_time" -v "$tool" "i=$1" "o=$work/out.csv" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
  rm -f "$work/out.csv"
}

# Two commands in alternation (words in arrays a and b); sets a_us and b_us, medians in
# microseconds, and pair_ratio, the median of the ratios a / b of the pairs.
alternate() {
  local runs=$1 i t0 t1 t2
  local a_times=() b_times=() ratios=()
  for ((i = 0; i <= runs; i++)); do
    rm -f "$work"/out.*
    t0=$(now_us)
    "${a[@]}"
    t1=$(now_us)
    rm -f "$work"/out.*
    "${b[@]}"
    t2=$(now_us)
    if [ "$i" -gt 0 ]; then
      a_times+=($((t1 - t0)))
      b_times+=($((t2 - t1)))
      ratios+=("$(ratio $((t1 - t0)) $((t2 - t1)))")
    fi
  done
  rm -f "$work"/out.*
  a_us=$(printf '%s\n' "${a_times[@]}" | median)
  b_us=$(printf '%s\n' "${b_times[@]}" | median)
  pair_ratio=$(printf '%s\n' "${ratios[@]}" | median)
}

ms() { awk -v t="$1" 'BEGIN { printf "%.1f", t / 1000 }'; }

verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit) ? "met" : "NOT MET" }'; }

report_against_cp() {
  local name=$1 input=$2 runs=$3 limit=$4
  compare_with_cp "$input" "$runs"
  local median_ratio
  median_ratio=$(ratio "$tool_us" "$cp_us")
  printf '%-22s tool %9.1f ms   cp %9.1f ms   ratio of medians %5s   median of pair ratios %5s   (limit %s: %s)\n' \
    "$name" "$(awk -v t="$tool_us" 'BEGIN { print t / 1000 }')" "$(awk -v t="$cp_us" 'BEGIN { print t / 1000 }')" \
    "$median_ratio" "$pair_ratio" "$limit" "$(verdict "$median_ratio" "$limit")"
}

echo "machine: $(lscpu | awk -F': +' '/^Model name/ { print $2; exit }'), $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"

for part in "${parts[@]}"; do
  case "$part" in
    big)
      "$make_bmp" 32 8192 8192 "$work/big.bmp"
      report_against_cp "8192x8192 32-bit" "$work/big.bmp" "${RUNS_BIG:-11}" 3
      rss=$(peak_rss_kib "$work/big.bmp")
      printf '%-22s peak resident memory %d KiB = %.1f MiB   (limit 64 MiB: %s)\n' "8192x8192 32-bit" "$rss" \
        "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(verdict "$rss" 65536)"
      rm -f "$work/big.bmp"
      ;;
    nominal)
      "$make_bmp" 32 256 24 "$work/nominal.bmp"
      report_against_cp "256x24 32-bit" "$work/nominal.bmp" "${RUNS_NOMINAL:-51}" 1.5
      printf '%-22s peak resident memory %d KiB\n' "256x24 32-bit" "$(peak_rss_kib "$work/nominal.bmp")"
      rm -f "$work/nominal.bmp"
      ;;
    formats)
      declare -A small large
      read -r edge_small edge_large <<<"${FORMAT_SIZES:-4096 8192}"
      formats=(32 24 16 16bf 32bf 8 4 1 rle8 rle4)
      for format in "${formats[@]}"; do
        "$make_bmp" "$format" "$edge_small" "$edge_small" "$work/small.bmp"
        time_tool "$work/small.bmp" "${RUNS_FORMATS:-7}"
        small[$format]=$tool_us
        rm -f "$work/small.bmp"
        "$make_bmp" "$format" "$edge_large" "$edge_large" "$work/large.bmp"
        time_tool "$work/large.bmp" "${RUNS_FORMATS:-7}"
        large[$format]=$tool_us
        rm -f "$work/large.bmp"
      done
      printf '%-8s %12s %12s %14s %16s %18s\n' format "${edge_small}² ms" "${edge_large}² ms" "ns per pixel" "against 32-bit" \
        "${edge_large}²/${edge_small}²"
      for format in "${formats[@]}"; do
        per_pixel=$(awk -v t="${large[$format]}" -v e="$edge_large" 'BEGIN { printf "%.2f", t * 1000 / (e * e) }')
        against=$(ratio "${large[$format]}" "${large[32]}")
        growth=$(ratio "${large[$format]}" "${small[$format]}")
        printf '%-8s %12.1f %12.1f %14s %10s (%s) %12s (%s)\n' "$format" \
          "$(awk -v t="${small[$format]}" 'BEGIN { print t / 1000 }')" "$(awk -v t="${large[$format]}" 'BEGIN { print t / 1000 }')" \
          "$per_pixel" "$against" "$(verdict "$against" 1.5)" "$growth" "$(verdict "$growth" 4.4)"
      done
      ;;
    preview)
      "$make_bmp" 32 8192 8192 "$work/big.bmp"
      "$tool" "i=$work/big.bmp" "o=$work/big.csv"
      a=("$preview" "i=$work/big.csv" "o=$work/out.bmp" style=pixel)
      b=("$tool" "i=$work/big.bmp" "o=$work/out.csv")
      alternate "${RUNS_BIG:-11}"
      pixel_us=$a_us
      printf '%-34s preview %8s ms   converter %8s ms   ratio of medians %5s   median of pair ratios %5s   (limit 2: %s)\n' \
        "8192x8192 data, style=pixel" "$(ms "$a_us")" "$(ms "$b_us")" "$(ratio "$a_us" "$b_us")" "$pair_ratio" \
        "$(verdict "$(ratio "$a_us" "$b_us")" 2)"
      rss=$("$gnu_time" -v "${a[@]}" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }')
      printf '%-34s peak resident memory %d KiB = %.1f MiB   (limit 64 MiB: %s)\n' "8192x8192 data, style=pixel" "$rss" \
        "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(verdict "$rss" 65536)"
      rss=$("$gnu_time" -v "$preview" "i=$work/big.csv" "o=$work/out.bmp" style=pixel scale=3 2>&1 >/dev/null |
        awk -F': ' '/Maximum resident set size/ { print $2 }')
      printf '%-34s peak resident memory %d KiB (does not grow with the scale)\n' "8192x8192 data, pixel scale=3" "$rss"
      rm -f "$work"/big.* "$work"/out.*

      for edge in 1024 2048; do
        "$make_bmp" 32 "$edge" "$edge" "$work/led.bmp"
        "$tool" "i=$work/led.bmp" "o=$work/led$edge.csv"
        rm -f "$work/led.bmp"
      done
      a=("$preview" "i=$work/led1024.csv" "o=$work/out.bmp" style=led scale=4)
      b=("$preview" "i=$work/led2048.csv" "o=$work/out.bmp" style=led scale=4)
      alternate "${RUNS_BIG:-11}"
      led_us=$b_us
      printf '%-34s %8s ms   2048² data %8s ms   growth %5s for 4x the output   (linear: %s)\n' "1024² data, style=led scale=4" \
        "$(ms "$a_us")" "$(ms "$b_us")" "$(ratio "$b_us" "$a_us")" "$(verdict "$(ratio "$b_us" "$a_us")" 4.4)"
      # Both pictures are 8192 x 8192: the same output bytes.
      printf '%-34s per output byte against style=pixel %5s   (limit 1.5: %s)\n' "2048² data, style=led scale=4" \
        "$(ratio "$led_us" "$pixel_us")" "$(verdict "$(ratio "$led_us" "$pixel_us")" 1.5)"
      rm -f "$work"/led*.csv

      "$make_bmp" 32 256 24 "$work/nominal.bmp"
      "$tool" "i=$work/nominal.bmp" "o=$work/nominal.csv"
      for style in led pixel; do
        a=("$preview" "i=$work/nominal.csv" "o=$work/out.bmp" "style=$style")
        b=(cp "$work/nominal.csv" "$work/out.copy")
        alternate "${RUNS_NOMINAL:-51}"
        printf '%-34s preview %8s ms   cp %8s ms   ratio of medians %5s   median of pair ratios %5s   (limit 1.5: %s)\n' \
          "256x24 data, style=$style" "$(ms "$a_us")" "$(ms "$b_us")" "$(ratio "$a_us" "$b_us")" "$pair_ratio" \
          "$(verdict "$(ratio "$a_us" "$b_us")" 1.5)"
      done
      rm -f "$work"/nominal.*
      ;;
    fit)
      "$make_bmp" 24 4000 3000 "$work/photo.bmp"
      a=("$fit" "i=$work/photo.bmp" "o=$work/out.bmp" size=256x24 fit=contain colours=diffuse)
      b=("$tool" "i=$work/photo.bmp" "o=$work/out.csv")
      alternate "${RUNS_BIG:-11}"
      printf '%-34s fit %8s ms   converter %8s ms   ratio of medians %5s   median of pair ratios %5s   (limit 2: %s)\n' \
        "4000x3000 24-bit to 256x24" "$(ms "$a_us")" "$(ms "$b_us")" "$(ratio "$a_us" "$b_us")" "$pair_ratio" \
        "$(verdict "$(ratio "$a_us" "$b_us")" 2)"
      rm -f "$work/photo.bmp"
      # Source rows stream through the resampler, so memory follows the target, not the
      # 549 MiB input.
      "$make_bmp" 24 16000 12000 "$work/huge.bmp"
      rss=$("$gnu_time" -v "$fit" "i=$work/huge.bmp" "o=$work/out.bmp" size=256x24 fit=contain colours=diffuse 2>&1 >/dev/null |
        awk -F': ' '/Maximum resident set size/ { print $2 }')
      printf '%-34s peak resident memory %d KiB = %.1f MiB   (limit 64 MiB: %s)\n' "16000x12000 24-bit to 256x24" "$rss" \
        "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(verdict "$rss" 65536)"
      rm -f "$work"/huge.bmp "$work"/out.*
      ;;
    *)
      echo "unknown part: $part (big, nominal, formats, preview, fit)" >&2
      exit 2
      ;;
  esac
done

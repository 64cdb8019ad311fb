#!/usr/bin/env bash
# The whole programs against the I/O floor, run as processes on files.
#
#   bench/run.sh [BUILD_DIR] [PART...]     PART: big nominal formats preview fit text fonts pictures
#                                          (default: all eight)
#
# The floor is bench/zeltra_io_floor: it reads the same input in 1 MiB pieces and writes
# as many bytes as the program wrote, through the same platform layer, and does nothing
# else. No program that reads that input and writes that output can be faster.
#
#   big      8192 x 8192 pictures at 32 and 24 bits: the converter against its floor
#            (limit 1.3), and its peak resident memory from GNU time (limit 32 MiB)
#   nominal  the 256 x 24 32-bit picture against its floor
#   formats  every pixel format at 8192 x 8192 against its floor (limit 1.6), and the
#            growth of the converter's time from 4096 x 4096 (four times the pixels).
#            Large sizes, so that starting the process (some milliseconds here) does not
#            hide the cost of the pixels.
#   preview  img_zeltra_csv2bmp: the display data of the 8192 x 8192 picture to a pixel
#            picture against its floor (limit 1.5) and its peak memory (limit 64 MiB); the
#            LED picture at scale 4 of the display data of a 2048 x 2048 picture (the same
#            output size) against its floor and per output byte against the pixel
#            picture; the growth from 1024 x 1024 data; the nominal file's previews.
#   fit      img_zeltra_fit: a 4000 x 3000 24-bit picture to 256 x 24 (contain, diffuse)
#            against the converter on the same file, and the peak resident memory of
#            fitting a 16000 x 12000 24-bit picture (549 MiB) to 256 x 24.
#   text     img_zeltra_text: starting up, a one-line message on the 256 x 24 sign with
#            o= and csv=, against the converter on a 256 x 24 24-bit picture (limit 1.5);
#            a 20,000-character message of kanji, kana and ASCII in one line of the
#            24-dot font (size=0x24, about 450,000 columns) with o= and csv=, against the
#            converter on the BMP it wrote (limit 2), whose display data must be the text
#            program's; and that run's peak resident memory (limit 64 MiB).
#   fonts    img_zeltra_text in a TrueType font (DotGothic16, fonts-dotgothic16, at 16
#            dots): a one-line message against the same in the built-in 16-dot font
#            (limit 2); the 20,000-character message of "text" with size=0x24 against
#            the converter on the BMP it wrote (limit 2), and its peak memory (64 MiB).
#   pictures img_zeltra_fit on a 4000 x 3000 JPEG (quality 90, 4:2:0) and PNG to a 256 x 24
#            PNG against libvips' vipsthumbnail making a 256-column PNG thumbnail of the same file
#            (limits 1.0 and 1.2), and the peak memory of those and of a 16000 x 12000
#            PNG (limit 64 MiB). The pictures are written by bench/make_photo.py (Pillow).
#
# A program and its floor run in alternation, each with a new output file; the first
# pair of every case only warms the caches and is not counted. Reported are medians and
# the median of the ratios of the pairs; the verdict is on the ratio of the medians. The
# inputs go to a temporary directory ($TMPDIR, else /tmp), removed at the end.
# Environment: RUNS_BIG (default 11), RUNS_NOMINAL (51), RUNS_FORMATS (7), and
# FORMAT_SIZES, the two edges of the square pictures of "formats" (default "4096 8192").
set -euo pipefail

build=${1:-build/bench}
[ $# -gt 0 ] && shift
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(big nominal formats preview fit text fonts pictures)

tool=$build/img_zeltra_bmp2csv
preview=$build/img_zeltra_csv2bmp
fit=$build/img_zeltra_fit
text=$build/img_zeltra_text
make_bmp=$build/bench/zeltra_make_bmp
floor=$build/bench/zeltra_io_floor
simd_level=$build/bench/zeltra_simd_level
for program in "$tool" "$preview" "$fit" "$text" "$make_bmp" "$floor" "$simd_level"; do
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

# Makes an input picture and waits until the system has written it out: the write-back
# of hundreds of megabytes would otherwise run beside the first timed runs.
make_input() {
  "$make_bmp" "$@"
  sync
}

# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

ms() { awk -v t="$1" 'BEGIN { printf "%.1f", t / 1000 }'; }

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit) ? "met" : "NOT MET" }'; }

# The converter alone, on one file; sets tool_us (the median, in microseconds).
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

# The peak resident memory in KiB of the command in the words given.
peak_rss_kib() {
  rm -f "$work"/out.*
  "$gnu_time" -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
  rm -f "$work"/out.*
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

# The program in the words given, which reads `input` and writes `output`, against the
# floor for that input and the size of what the program wrote; sets a_us (the
# program), b_us (the floor), pair_ratio, floor_ratio (the ratio of the medians) and
# out_bytes.
against_floor() {
  local input=$1 output=$2 runs=$3
  shift 3
  rm -f "$work"/out.*
  "$@"
  out_bytes=$(stat -c %s "$output")
  a=("$@")
  b=("$floor" "$input" "$work/out.floor" "$out_bytes")
  alternate "$runs"
  floor_ratio=$(ratio "$a_us" "$b_us")
}

# One line: name, program, floor, ratios, verdict against `limit`.
report_floor() {
  local name=$1 limit=$2
  printf '%-34s %8s ms   floor %8s ms   ratio of medians %5s   median of pair ratios %5s   (limit %s: %s)\n' \
    "$name" "$(ms "$a_us")" "$(ms "$b_us")" "$floor_ratio" "$pair_ratio" "$limit" "$(verdict "$floor_ratio" "$limit")"
}

report_rss() {
  local name=$1 rss=$2 limit_mib=$3
  printf '%-34s peak resident memory %d KiB = %s MiB   (limit %s MiB: %s)\n' "$name" "$rss" "$(mib "$rss")" \
    "$limit_mib" "$(verdict "$rss" $((limit_mib * 1024)))"
}

# Against another program on one input: a, b as for alternate; prints one line named
# `name`, the two programs `a_name` and `b_name`, with the verdict on the ratio of the
# medians against `limit`.
report_against() {
  local name=$1 a_name=$2 b_name=$3 limit=$4
  printf '%-34s %s %8s ms   %s %8s ms   ratio of medians %5s   median of pair ratios %5s   (limit %s: %s)\n' \
    "$name" "$a_name" "$(ms "$a_us")" "$b_name" "$(ms "$b_us")" "$(ratio "$a_us" "$b_us")" "$pair_ratio" "$limit" \
    "$(verdict "$(ratio "$a_us" "$b_us")" "$limit")"
}

# The 20,000-character message of "text": 50 characters, 40 of them full-width, 400 times.
write_long_message() {
  local unit='本日は晴天なり。営業時間は午前十時から午後七時まで、カタカナとひらがなと漢字の電光掲示板 OPEN ' i
  for ((i = 0; i < 400; i++)); do printf '%s' "$unit"; done >"$1"
}

python=${PYTHON:-/usr/bin/python3}  # Debian's, with python3-pil
bench_dir=$(dirname "$0")
dotgothic=${DOTGOTHIC:-/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf}

echo "machine: $(lscpu | awk -F': +' '/^Model name/ { print $2; exit }'), $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "vector level of the programs: $("$simd_level")"

for part in "${parts[@]}"; do
  case "$part" in
    big)
      for format in 32 24; do
        make_input "$format" 8192 8192 "$work/big.bmp"
        against_floor "$work/big.bmp" "$work/out.csv" "${RUNS_BIG:-11}" "$tool" "i=$work/big.bmp" "o=$work/out.csv"
        report_floor "8192x8192 $format-bit" 1.3
        report_rss "8192x8192 $format-bit" "$(peak_rss_kib "$tool" "i=$work/big.bmp" "o=$work/out.csv")" 32
        rm -f "$work/big.bmp"
      done
      ;;
    nominal)
      make_input 32 256 24 "$work/nominal.bmp"
      against_floor "$work/nominal.bmp" "$work/out.csv" "${RUNS_NOMINAL:-51}" "$tool" "i=$work/nominal.bmp" "o=$work/out.csv"
      report_floor "256x24 32-bit" 1.5
      printf '%-34s peak resident memory %d KiB\n' "256x24 32-bit" "$(peak_rss_kib "$tool" "i=$work/nominal.bmp" "o=$work/out.csv")"
      rm -f "$work/nominal.bmp"
      ;;
    formats)
      declare -A small large floors pairs
      read -r edge_small edge_large <<<"${FORMAT_SIZES:-4096 8192}"
      formats=(32 24 16 16bf 32bf 8 4 1 rle8 rle4)
      for format in "${formats[@]}"; do
        make_input "$format" "$edge_small" "$edge_small" "$work/small.bmp"
        time_tool "$work/small.bmp" "${RUNS_FORMATS:-7}"
        small[$format]=$tool_us
        rm -f "$work/small.bmp"
        make_input "$format" "$edge_large" "$edge_large" "$work/large.bmp"
        against_floor "$work/large.bmp" "$work/out.csv" "${RUNS_FORMATS:-7}" "$tool" "i=$work/large.bmp" "o=$work/out.csv"
        large[$format]=$a_us
        floors[$format]=$b_us
        pairs[$format]=$pair_ratio
        rm -f "$work/large.bmp"
      done
      printf '%-8s %12s %12s %12s %14s %18s %18s\n' format "${edge_small}² ms" "${edge_large}² ms" "floor ms" "ns per pixel" \
        "against floor" "${edge_large}²/${edge_small}²"
      for format in "${formats[@]}"; do
        per_pixel=$(awk -v t="${large[$format]}" -v e="$edge_large" 'BEGIN { printf "%.2f", t * 1000 / (e * e) }')
        against=$(ratio "${large[$format]}" "${floors[$format]}")
        growth=$(ratio "${large[$format]}" "${small[$format]}")
        printf '%-8s %12s %12s %12s %14s %6s %-7s (%s) %10s (%s)\n' "$format" "$(ms "${small[$format]}")" \
          "$(ms "${large[$format]}")" "$(ms "${floors[$format]}")" "$per_pixel" "$against" "[${pairs[$format]}]" \
          "$(verdict "$against" 1.6)" "$growth" "$(verdict "$growth" 4.4)"
      done
      echo "(against floor: ratio of medians [median of pair ratios], limit 1.6; growth limit 4.4)"
      ;;
    preview)
      make_input 32 8192 8192 "$work/big.bmp"
      "$tool" "i=$work/big.bmp" "o=$work/big.csv"
      rm -f "$work/big.bmp"
      against_floor "$work/big.csv" "$work/out.bmp" "${RUNS_BIG:-11}" "$preview" "i=$work/big.csv" "o=$work/out.bmp" style=pixel
      pixel_us=$a_us
      pixel_bytes=$out_bytes
      report_floor "8192x8192 data, style=pixel" 1.5
      report_rss "8192x8192 data, style=pixel" \
        "$(peak_rss_kib "$preview" "i=$work/big.csv" "o=$work/out.bmp" style=pixel)" 64
      printf '%-34s peak resident memory %d KiB (does not grow with the scale)\n' "8192x8192 data, pixel scale=3" \
        "$(peak_rss_kib "$preview" "i=$work/big.csv" "o=$work/out.bmp" style=pixel scale=3)"
      rm -f "$work"/big.*

      for edge in 1024 2048; do
        make_input 32 "$edge" "$edge" "$work/led.bmp"
        "$tool" "i=$work/led.bmp" "o=$work/led$edge.csv"
        rm -f "$work/led.bmp"
      done
      # 2048 x 2048 data at scale 4: an 8192 x 8192 picture, the pixel picture's size.
      against_floor "$work/led2048.csv" "$work/out.bmp" "${RUNS_BIG:-11}" "$preview" "i=$work/led2048.csv" \
        "o=$work/out.bmp" style=led scale=4
      led_us=$a_us
      led_bytes=$out_bytes
      report_floor "2048² data, style=led scale=4" 1.5
      report_rss "2048² data, style=led scale=4" \
        "$(peak_rss_kib "$preview" "i=$work/led2048.csv" "o=$work/out.bmp" style=led scale=4)" 64
      per_byte=$(awk -v l="$led_us" -v lb="$led_bytes" -v p="$pixel_us" -v pb="$pixel_bytes" 'BEGIN { printf "%.2f", (l / lb) / (p / pb) }')
      printf '%-34s per output byte against style=pixel %5s   (limit 1.1: %s)\n' "2048² data, style=led scale=4" \
        "$per_byte" "$(verdict "$per_byte" 1.1)"
      a=("$preview" "i=$work/led1024.csv" "o=$work/out.bmp" style=led scale=4)
      b=("$preview" "i=$work/led2048.csv" "o=$work/out.bmp" style=led scale=4)
      alternate "${RUNS_BIG:-11}"
      printf '%-34s %8s ms   2048² data %8s ms   growth %5s for 4x the output   (linear: %s)\n' "1024² data, style=led scale=4" \
        "$(ms "$a_us")" "$(ms "$b_us")" "$(ratio "$b_us" "$a_us")" "$(verdict "$(ratio "$b_us" "$a_us")" 4.4)"
      rm -f "$work"/led*.csv

      make_input 32 256 24 "$work/nominal.bmp"
      "$tool" "i=$work/nominal.bmp" "o=$work/nominal.csv"
      for style in led pixel; do
        against_floor "$work/nominal.csv" "$work/out.bmp" "${RUNS_NOMINAL:-51}" "$preview" "i=$work/nominal.csv" \
          "o=$work/out.bmp" "style=$style"
        report_floor "256x24 data, style=$style" 1.5
      done
      rm -f "$work"/nominal.*
      ;;
    fit)
      make_input 24 4000 3000 "$work/photo.bmp"
      a=("$fit" "i=$work/photo.bmp" "o=$work/out.bmp" size=256x24 fit=contain colours=diffuse)
      b=("$tool" "i=$work/photo.bmp" "o=$work/out.csv")
      alternate "${RUNS_BIG:-11}"
      printf '%-34s fit %8s ms   converter %8s ms   ratio of medians %5s   median of pair ratios %5s   (limit 2: %s)\n' \
        "4000x3000 24-bit to 256x24" "$(ms "$a_us")" "$(ms "$b_us")" "$(ratio "$a_us" "$b_us")" "$pair_ratio" \
        "$(verdict "$(ratio "$a_us" "$b_us")" 2)"
      rm -f "$work/photo.bmp"
      # Source rows stream through the resampler, so memory follows the target, not the
      # 549 MiB input.
      make_input 24 16000 12000 "$work/huge.bmp"
      rss=$("$gnu_time" -v "$fit" "i=$work/huge.bmp" "o=$work/out.bmp" size=256x24 fit=contain colours=diffuse 2>&1 >/dev/null |
        awk -F': ' '/Maximum resident set size/ { print $2 }')
      report_rss "16000x12000 24-bit to 256x24" "$rss" 64
      rm -f "$work"/huge.bmp "$work"/out.*
      ;;
    text)
      make_input 24 256 24 "$work/nominal.bmp"
      a=("$text" text=OPEN "o=$work/out.bmp" "csv=$work/out.csv")
      b=("$tool" "i=$work/nominal.bmp" "o=$work/out.csv")
      alternate "${RUNS_NOMINAL:-51}"
      printf '%-34s text %8s ms   converter %8s ms   ratio of medians %5s   median of pair ratios %5s   (limit 1.5: %s)\n' \
        "text=OPEN, 256x24, o= and csv=" "$(ms "$a_us")" "$(ms "$b_us")" "$(ratio "$a_us" "$b_us")" "$pair_ratio" \
        "$(verdict "$(ratio "$a_us" "$b_us")" 1.5)"
      rm -f "$work/nominal.bmp"

      write_long_message "$work/message.txt"
      "$text" "file=$work/message.txt" "o=$work/long.bmp" "csv=$work/long.csv" size=0x24
      "$tool" "i=$work/long.bmp" "o=$work/out.csv"
      cmp -s "$work/long.csv" "$work/out.csv" || { echo "the text program's display data are not the converter's" >&2; exit 1; }
      columns=$(od -An -tu4 -j18 -N4 "$work/long.bmp" | tr -d ' ')
      rm -f "$work/long.csv"
      a=("$text" "file=$work/message.txt" "o=$work/out.bmp" "csv=$work/out.csv" size=0x24)
      b=("$tool" "i=$work/long.bmp" "o=$work/out.csv")
      alternate "${RUNS_BIG:-11}"
      printf '%-34s text %8s ms   converter %8s ms   ratio of medians %5s   median of pair ratios %5s   (limit 2: %s)\n' \
        "20,000 characters, ${columns}x24" "$(ms "$a_us")" "$(ms "$b_us")" "$(ratio "$a_us" "$b_us")" "$pair_ratio" \
        "$(verdict "$(ratio "$a_us" "$b_us")" 2)"
      report_rss "20,000 characters, ${columns}x24" \
        "$(peak_rss_kib "$text" "file=$work/message.txt" "o=$work/out.bmp" "csv=$work/out.csv" size=0x24)" 64
      rm -f "$work"/message.txt "$work"/long.bmp
      ;;
    fonts)
      if [ ! -f "$dotgothic" ]; then
        echo "fonts: $dotgothic is missing (Debian: fonts-dotgothic16; or DOTGOTHIC=PATH): not measured"
        continue
      fi
      a=("$text" text=OPEN "font=$dotgothic" dots=16 "o=$work/out.bmp" "csv=$work/out.csv")
      b=("$text" text=OPEN font=16 "o=$work/out.bmp" "csv=$work/out.csv")
      alternate "${RUNS_NOMINAL:-51}"
      report_against "text=OPEN, DotGothic16 at 16 dots" "TrueType" "built-in 16" 2

      write_long_message "$work/message.txt"
      long=("file=$work/message.txt" "font=$dotgothic" dots=16 size=0x24)
      "$text" "${long[@]}" "o=$work/long.bmp" "csv=$work/long.csv"
      "$tool" "i=$work/long.bmp" "o=$work/out.csv"
      cmp -s "$work/long.csv" "$work/out.csv" || { echo "the text program's display data are not the converter's" >&2; exit 1; }
      columns=$(od -An -tu4 -j18 -N4 "$work/long.bmp" | tr -d ' ')
      rm -f "$work/long.csv"
      a=("$text" "${long[@]}" "o=$work/out.bmp" "csv=$work/out.csv")
      b=("$tool" "i=$work/long.bmp" "o=$work/out.csv")
      alternate "${RUNS_BIG:-11}"
      report_against "20,000 in DotGothic16, ${columns}x24" "text" "converter" 2
      report_rss "20,000 in DotGothic16, ${columns}x24" \
        "$(peak_rss_kib "$text" "${long[@]}" "o=$work/out.bmp" "csv=$work/out.csv")" 64
      rm -f "$work"/message.txt "$work"/long.bmp
      ;;
    pictures)
      thumbnailer=$(command -v vipsthumbnail || true)
      if [ -z "$thumbnailer" ] || ! "$python" -c 'import PIL' 2>/dev/null; then
        echo "pictures: needs vipsthumbnail (libvips-tools) and $python with Pillow (python3-pil): not measured"
        continue
      fi
      fitted=(size=256x24 fit=contain colours=diffuse)
      reads_png=no
      for kind in jpg png; do
        "$python" "$bench_dir/make_photo.py" 4000 3000 "$work/photo.$kind"
        sync
        # Until the reader of the kind is built in, the program refuses the file: said,
        # and nothing timed.
        if ! refusal=$("$fit" "i=$work/photo.$kind" "o=$work/out.png" "${fitted[@]}" 2>&1); then
          echo "4000x3000 $kind: img_zeltra_fit refuses it ($(echo "$refusal" | tr -s '\n' ' ')), so nothing is measured"
          rm -f "$work/photo.$kind" "$work"/out.*
          continue
        fi
        limit=1.0
        [ "$kind" = png ] && { limit=1.2; reads_png=yes; }
        a=("$fit" "i=$work/photo.$kind" "o=$work/out.png" "${fitted[@]}")
        b=("$thumbnailer" "$work/photo.$kind" -s 256 -o "$work/out.thumb.png")
        alternate "${RUNS_BIG:-11}"
        report_against "4000x3000 $kind to 256x24" "fit" "vipsthumbnail" "$limit"
        report_rss "4000x3000 $kind to 256x24" "$(peak_rss_kib "$fit" "i=$work/photo.$kind" "o=$work/out.png" "${fitted[@]}")" 64
        printf '%-34s peak resident memory %d KiB (vipsthumbnail)\n' "4000x3000 $kind" \
          "$(peak_rss_kib "$thumbnailer" "$work/photo.$kind" -s 256 -o "$work/out.thumb.png")"
        rm -f "$work/photo.$kind"
      done
      # Rows stream through the resampler: memory follows the target, not the 549 MiB of pixels.
      if [ "$reads_png" = no ]; then
        echo "16000x12000 png: not made, as the fit refuses a PNG"
        continue
      fi
      "$python" "$bench_dir/make_photo.py" 16000 12000 "$work/huge.png"
      sync
      report_rss "16000x12000 png to 256x24" "$(peak_rss_kib "$fit" "i=$work/huge.png" "o=$work/out.png" "${fitted[@]}")" 64
      rm -f "$work"/huge.png "$work"/out.*
      ;;
    *)
      echo "unknown part: $part (big, nominal, formats, preview, fit, text, fonts, pictures)" >&2
      exit 2
      ;;
  esac
done

#!/usr/bin/env bash
# Loads a program's bash completion as bash-completion would and completes on it as a
# user's Tab does: a parameter's name, a word parameter's value and a path, with bash's
# usual word breaks (which split at '=') and without them. Run as
#   bash completion_test.sh COMPLETION_FILE PROGRAM
set -euo pipefail
script=$1
program=$2

fail() {
  echo "completion_test: $program: $*" >&2
  exit 1
}

# shellcheck disable=SC1090 # the file under test
source "$script"
function=$(complete -p "$program" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
[ -n "$function" ] || fail "$script registers no completion function for $program"

# Completes LINE (the cursor at its end) and prints the replies, one a line.
complete_line() {
  COMP_LINE=$1
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}"
}

expect() {
  local line=$1 wanted=$2 got
  got=$(complete_line "$line")
  grep -qxF -- "$wanted" <<<"$got" || fail "\"$line\" completes to [$got], not to $wanted (COMP_WORDBREAKS '$COMP_WORDBREAKS')"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/picture.bmp"

# The parameter that names the input file: the text program's message is in file=.
input=i
[ "$program" = img_zeltra_text ] && input=file
initial=${input:0:1}

for breaks in $' \t\n"\'><=;|&(:' $' \t\n"\'><;|&(:'; do
  COMP_WORDBREAKS=$breaks
  expect "$program " "$input="
  expect "$program ${initial^^}" "$input="
  expect "$program $input=x o" "o="
  if [[ $breaks == *=* ]]; then prefix=""; else prefix="$input="; fi
  expect "$program $input=$work/pic" "${prefix}$work/picture.bmp"
  case $program in
    img_zeltra_csv2bmp)
      expect "$program i=a.csv st" "style="
      [[ $breaks == *=* ]] && prefix="" || prefix="style="
      expect "$program i=a.csv style=p" "${prefix}pixel"
      # As typed: the name keeps its case, the word matches without it.
      [[ $breaks == *=* ]] && prefix="" || prefix="STYLE="
      expect "$program i=a.csv STYLE=P" "${prefix}pixel"
      ;;
    img_zeltra_fit)
      expect "$program i=a.bmp co" "colours="
      [[ $breaks == *=* ]] && prefix="" || prefix="colours="
      expect "$program i=a.bmp colours=di" "${prefix}diffuse"
      [[ $breaks == *=* ]] && prefix="" || prefix="fit="
      expect "$program fit=" "${prefix}stretch"
      ;;
    img_zeltra_text)
      expect "$program text=a va" "valign="
      [[ $breaks == *=* ]] && prefix="" || prefix="missing="
      expect "$program missing=b" "${prefix}box"
      # A colour is no file: nothing is offered for it.
      [[ -z $(complete_line "$program colour=$work/pic") ]] || fail "colour= completes to a file name"
      ;;
  esac
done
echo "completion_test: $program: names, words and paths complete"

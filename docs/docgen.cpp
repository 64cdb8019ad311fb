// zeltra_docgen: the programs' parameters, from the tables that parse them, as each
// document wants them, so that no document says other than the program does:
//
//   zeltra_docgen synopsis|man|markdown|text|js|bash PROGRAM
//
// synopsis: the manual page's SYNOPSIS (roff); man: its OPTIONS entries; markdown: the README's parameter table;
// text: README.txt's parameter lines; js: the page's labels of the words; bash: the
// program's bash completion script. scripts/update-docs.sh puts the first five into the
// committed documents (and the docs test checks them); the build makes the completions.
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "text/markup.h"
#include "tool/parameters.h"
#include "tool/program.h"
#include "tool/programs.h"

namespace zeltra::docgen {
namespace {

// README.txt's lines: the description's column and the widest line Notepad shows
// without a scroll bar at its usual size.
constexpr std::size_t kTextColumn = 18;
constexpr std::size_t kTextWidth = 80;

struct EBrokenTable {
  std::string reason;
};

std::string U8(std::u16string_view text) { return Utf8Text(text); }

std::string Number(std::int32_t value) { return U8(DecimalText(value)); }

// A document's markup: `code` and *chosen*, each closed on the same field.
enum TSpan : std::uint8_t { spPlain, spCode, spChosen };

struct TPiece {
  TSpan span;
  std::string text;
};

std::vector<TPiece> Pieces(const std::string& marked) {
  std::vector<TPiece> pieces;
  TSpan span = spPlain;
  std::string text;
  for (const char c : marked) {
    const TSpan toggled = c == '`' ? spCode : c == '*' ? spChosen : spPlain;
    if (toggled != spPlain && (span == spPlain || span == toggled)) {
      pieces.push_back({span, text});
      text.clear();
      span = span == spPlain ? toggled : spPlain;
    } else {
      text.push_back(c);
    }
  }
  if (span != spPlain) {
    throw EBrokenTable{"markup not closed in: " + marked};
  }
  pieces.push_back({span, text});
  return pieces;
}

std::string PlainText(const std::string& marked) {
  std::string text;
  for (const TPiece& piece : Pieces(marked)) {
    text += piece.text;
  }
  return text;
}

std::string RoffEscaped(const std::string& text, bool literal) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') {
      escaped += "\\e";
    } else if (c == '-' && literal) {
      escaped += "\\-";
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

// One sentence a line, as the pages are written; a line never starts with a control
// character.
std::string RoffText(const std::string& marked) {
  std::string roff;
  for (const TPiece& piece : Pieces(marked)) {
    switch (piece.span) {
      case spPlain:
        roff += RoffEscaped(piece.text, false);
        break;
      case spCode:
        roff += "\\fB" + RoffEscaped(piece.text, true) + "\\fR";
        break;
      case spChosen:
        roff += "\\fI" + RoffEscaped(piece.text, false) + "\\fR";
        break;
    }
  }
  std::string lines;
  std::size_t start = 0;
  while (start < roff.size()) {
    std::size_t end = roff.find(". ", start);
    end = end == std::string::npos ? roff.size() : end + 1;
    std::string line = roff.substr(start, end - start);
    if (line.front() == '.' || line.front() == '\'') {
      line.insert(0, "\\&");
    }
    lines += line + "\n";
    start = end < roff.size() ? end + 1 : end;
  }
  return lines;
}

std::string Capitalised(std::string text) {
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') {
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
  }
  return text;
}

std::string Sentence(const std::string& phrase) { return Capitalised(phrase) + "."; }

// What a user writes after the '=' in the documents.
std::string Placeholder(const TParameterSpec& spec) {
  switch (spec.kind) {
    case pkPath:
      return spec.docPlaceholder.empty() ? "PATH" : U8(spec.docPlaceholder);
    case pkInteger:
      return "N";
    case pkSize:
      return "WxH";
    case pkColour:
      return "RRGGBB";
    case pkSignColour:
      return "COLOUR";
    case pkWord:
      break;
  }
  return "";
}

const TParameterSpec& SpecNamed(const TParameterTable& table, std::u16string_view name) {
  for (const TParameterSpec& spec : table.specs) {
    if (spec.name == name) {
      return spec;
    }
  }
  throw EBrokenTable{"no parameter " + U8(name)};
}

void CheckSpec(const TParameterSpec& spec) {
  if (spec.about.empty()) {
    throw EBrokenTable{"parameter " + U8(spec.name) + " has no about"};
  }
  if (spec.kind == pkWord && spec.wordDocs.size() != spec.words.size()) {
    throw EBrokenTable{"parameter " + U8(spec.name) + ": as many wordDocs as words"};
  }
}

// Ranges and defaults, from the fields the parsing uses; empty for a path or a word.
std::string Facts(const TParameterTable& table, const TParameterSpec& spec) {
  std::string facts;
  switch (spec.kind) {
    case pkInteger:
      if (spec.rangeBy.empty()) {
        if (spec.ranges.size() != 1) {
          throw EBrokenTable{"parameter " + U8(spec.name) + ": one range"};
        }
        const TIntegerRange& range = spec.ranges.front();
        facts = Number(range.min) + " to " + Number(range.max) +
                (range.noDefault ? std::string() : ", default " + Number(range.defaultValue));
      } else {
        const TParameterSpec& by = SpecNamed(table, spec.rangeBy);
        if (spec.ranges.size() != by.words.size()) {
          throw EBrokenTable{"parameter " + U8(spec.name) + ": a range for every word of " + U8(by.name)};
        }
        for (std::size_t index = 0; index < spec.ranges.size(); ++index) {
          const TIntegerRange& range = spec.ranges[index];
          facts += (index == 0 ? "" : ", ") + Number(range.min) + " to " + Number(range.max) + " for `" + U8(by.name) +
                   "=" + U8(by.words[index]) + "` (default " + Number(range.defaultValue) + ")";
        }
      }
      break;
    case pkSize: {
      if (spec.ranges.size() != 2) {
        throw EBrokenTable{"parameter " + U8(spec.name) + ": a width's and a height's range"};
      }
      const TIntegerRange& width = spec.ranges[0];
      const TIntegerRange& height = spec.ranges[1];
      constexpr std::int32_t kAny = std::numeric_limits<std::int32_t>::max();
      facts = "*W* " + (width.max == kAny ? "at least " + Number(width.min)
                                          : "from " + Number(width.min) + " to " + Number(width.max));
      if (spec.heightStep > 1) {
        facts += ", *H* a positive multiple of " + Number(spec.heightStep);
      } else {
        facts += ", *H* at least " + Number(height.min);
      }
      if (height.max != kAny) {
        facts += " up to " + Number(height.max);
      }
      facts += ", default `" + U8(spec.defaultText) + "`";
      break;
    }
    case pkColour:
      facts = "six hexadecimal digits of either case, default `" + U8(spec.defaultText) + "`";
      break;
    case pkSignColour:
      if (!spec.noneWord.empty()) {
        facts += "`" + U8(spec.noneWord) + "` (no colour at all), ";
      }
      for (const std::u16string_view name : text::kSignColourNames) {
        facts += "`" + U8(name) + "`, ";
      }
      facts += "or *RRGGBB* with every channel `00` or `FF`, default `" + U8(spec.defaultText) + "`";
      break;
    case pkPath:
    case pkWord:
      break;
  }
  return facts;
}

// The parameter's meaning as one phrase: its about, whether it is required, its facts.
std::string Meaning(const TParameterTable& table, const TParameterSpec& spec) {
  std::string meaning = U8(spec.about);
  if (!spec.missingMessage.empty()) {
    meaning += " (required)";
  }
  const std::string facts = Facts(table, spec);
  if (!facts.empty()) {
    meaning += "; " + facts;
  }
  return meaning;
}

std::string WordMeaning(const TParameterSpec& spec, std::size_t index, std::string_view defaultMark) {
  return (index == DefaultWord(spec) ? std::string(defaultMark) : std::string()) + U8(spec.wordDocs[index].about);
}

// The choices of a path that names other things besides a file (font=auto|8|...|PATH),
// as the usage screen's placeholder lists them: the last one is the file.
std::vector<std::string> PathChoices(const TParameterSpec& spec) {
  std::vector<std::string> choices;
  const std::string placeholder = U8(spec.placeholder);
  if (spec.kind != pkPath || placeholder.find('|') == std::string::npos) {
    return choices;
  }
  std::size_t start = 0;
  for (std::size_t bar = placeholder.find('|'); bar != std::string::npos; bar = placeholder.find('|', start)) {
    choices.push_back(placeholder.substr(start, bar - start));
    start = bar + 1;
  }
  choices.push_back(placeholder.substr(start));
  return choices;
}

// What the SYNOPSIS shows after a parameter's '=', in italics: the example or the placeholder.
std::string SynopsisValue(const TParameterSpec& spec) {
  if (!spec.synopsisValue.empty()) {
    return U8(spec.synopsisValue);
  }
  const std::vector<std::string> choices = PathChoices(spec);
  if (!choices.empty()) {
    return choices.back();
  }
  return spec.kind == pkSize ? "W x H" : Placeholder(spec);
}

// The SYNOPSIS lines: the program, the parameters it needs bare, the others in
// brackets, a pair of which one is needed as "a | b".
std::string Synopsis(std::u16string_view program, const TParameterTable& table) {
  std::string roff = ".B " + U8(program) + "\n";
  bool pairSecond = false;
  for (const TParameterSpec& spec : table.specs) {
    const std::string name = U8(spec.name);
    if (!spec.missingMessage.empty() || spec.needed || spec.orNext || pairSecond) {
      roff += ".BI " + name + "= " + SynopsisValue(spec) + "\n" + (spec.orNext ? "|\n" : "");
      pairSecond = spec.orNext;
    } else if (spec.kind == pkWord) {
      roff += ".RB [ " + name + "=";
      const std::vector<std::size_t> shown = ShownWords(spec);
      for (const std::size_t index : shown) {
        roff += (index == shown.front() ? "" : " | ") + U8(spec.words[index]);
      }
      roff += " ]\n";
    } else {
      roff += ".RB [ " + name + "=";
      const std::vector<std::string> choices = PathChoices(spec);
      for (std::size_t index = 0; index + 1 < choices.size(); ++index) {
        roff += (index == 0 ? "" : " | ") + choices[index] + (index + 2 == choices.size() ? " |" : "");
      }
      roff += "\\c\n.IR " + SynopsisValue(spec) + " ]\n";
    }
  }
  return roff;
}

std::string Man(const TParameterTable& table) {
  std::string roff;
  for (const TParameterSpec& spec : table.specs) {
    const std::string name = U8(spec.name);
    roff += ".TP\n";
    switch (spec.kind) {
      case pkWord: {
        roff += ".BR " + name + "=";
        const std::vector<std::size_t> shown = ShownWords(spec);
        for (const std::size_t index : shown) {
          roff += (index == shown.front() ? "" : " | ") + U8(spec.words[index]);
        }
        roff += "\n";
        break;
      }
      case pkSize:
        roff += ".BI " + name + "= W x H\n";
        break;
      case pkPath:
        roff += ".BI " + name + "= " + (spec.docPlaceholder.empty() ? "path" : U8(spec.docPlaceholder)) + "\n";
        break;
      case pkInteger:
      case pkColour:
      case pkSignColour:
        roff += ".BI " + name + "= " + Placeholder(spec) + "\n";
        break;
    }
    roff += RoffText(Sentence(U8(spec.about)));
    if (!spec.missingMessage.empty()) {
      roff += "Required.\n";
    }
    const std::string facts = Facts(table, spec);
    if (!facts.empty()) {
      roff += RoffText(Sentence(facts));
    }
    if (spec.kind == pkWord) {
      roff += RoffText(Sentence("`" + U8(spec.words[DefaultWord(spec)]) + "` when not given"));
    }
    if (!spec.details.empty()) {
      roff += RoffText(U8(spec.details));
    }
    if (spec.kind == pkWord) {
      roff += ".RS\n";
      for (const std::size_t index : ShownWords(spec)) {
        roff += ".TP\n.B " + U8(spec.words[index]) + "\n" + RoffText(Sentence(WordMeaning(spec, index, "")));
      }
      roff += ".RE\n";
    }
  }
  return roff;
}

std::string Markdown(const TParameterTable& table) {
  std::string markdown = "| parameter | meaning |\n|---|---|\n";
  for (const TParameterSpec& spec : table.specs) {
    const std::string name = U8(spec.name);
    if (spec.kind == pkWord) {
      for (const std::size_t index : ShownWords(spec)) {
        markdown +=
            "| `" + name + "=" + U8(spec.words[index]) + "` | " + WordMeaning(spec, index, "the default: ") + " |\n";
      }
    } else {
      markdown += "| `" + name + "=" + Placeholder(spec) + "` | " + Meaning(table, spec) + " |\n";
    }
  }
  return markdown;
}

// A term and its text, the text from kTextColumn and wrapped at blanks.
std::string TextEntry(const std::string& term, const std::string& text) {
  std::string line = "  " + term;
  line.append(line.size() + 2 > kTextColumn ? 2 : kTextColumn - line.size(), ' ');
  std::string entry;
  std::size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    const std::size_t end = text.find(' ', start);
    const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (!first && line.size() + 1 + word.size() > kTextWidth) {
      entry += line + "\n";
      line = std::string(kTextColumn, ' ');
      first = true;
    }
    line += (first ? "" : " ") + word;
    first = false;
  }
  return entry + line + "\n";
}

std::string Text(const TParameterTable& table) {
  std::string text;
  for (const TParameterSpec& spec : table.specs) {
    const std::string name = U8(spec.name);
    if (spec.kind == pkWord) {
      for (const std::size_t index : ShownWords(spec)) {
        text += TextEntry(name + "=" + U8(spec.words[index]), PlainText(WordMeaning(spec, index, "(the default) ")));
      }
    } else {
      text += TextEntry(name + "=" + Placeholder(spec), PlainText(Meaning(table, spec)));
    }
  }
  return text;
}

std::string JsString(const std::string& text) {
  std::string js = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') {
      js.push_back('\\');
    }
    js.push_back(c);
  }
  return js + "'";
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

const char* JsKind(TParameterKind kind) {
  switch (kind) {
    case pkPath:
      return "path";
    case pkWord:
      return "word";
    case pkInteger:
      return "integer";
    case pkSize:
      return "size";
    case pkColour:
      return "colour";
    case pkSignColour:
      return "signColour";
  }
  return "";
}

// A size as a user writes it ("256x24", "256X24") as the page's { width, height }.
std::string JsSize(const std::string& text) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 == text.size() ||
      text.find_first_not_of("0123456789xX") != std::string::npos) {
    throw EBrokenTable{"the size default " + text + " is not WxH"};
  }
  return "{ width: " + text.substr(0, x) + ", height: " + text.substr(x + 1) + " }";
}

// A JavaScript array of the texts, in their order.
template <typename TTexts>
std::string JsList(const TTexts& texts) {
  std::string js = "[";
  for (const std::u16string_view text : texts) {
    js += (js.size() == 1 ? "" : ", ") + JsString(U8(text));
  }
  return js + "]";
}

// What the page shows and writes of one parameter: its kind, default, words and their
// labels, range, a sign colour's names (in the order of their codes), the path a default
// path is made from and the extension it is given; only what the table declares.
std::string JsSpec(const TParameterSpec& spec) {
  std::string js = "{ kind: " + JsString(JsKind(spec.kind));
  const std::string defaultText = U8(spec.defaultText);
  if (spec.kind == pkWord && !spec.words.empty()) {
    std::vector<std::u16string_view> words;
    for (const std::size_t index : ShownWords(spec)) {
      words.push_back(spec.words[index]);
    }
    js += ", default: " + JsString(U8(spec.words[DefaultWord(spec)])) + ", words: " + JsList(words);
  } else if (spec.kind == pkInteger && spec.ranges.size() == 1) {
    const TIntegerRange& range = spec.ranges.front();
    js += ", default: " + (range.noDefault ? std::string("null") : Number(range.defaultValue)) +
          ", min: " + Number(range.min) + ", max: " + Number(range.max);
  } else if (spec.kind == pkSize && !defaultText.empty()) {
    js += ", default: " + JsSize(defaultText);
  } else if (!defaultText.empty()) {
    js += ", default: " + JsString(defaultText);
  } else if (!spec.defaultPath.otherwise.empty()) {
    // The default where the path it is made from is not given (text= rather than file=).
    js += ", default: " + JsString(U8(spec.defaultPath.otherwise));
  }
  if (spec.kind == pkSignColour) {
    js += ", names: " + JsList(text::kSignColourNames);
    if (!spec.noneWord.empty()) {
      js += ", none: " + JsString(U8(spec.noneWord));
    }
  }
  if (!spec.defaultPath.from.empty()) {
    js += ", from: " + JsString(U8(spec.defaultPath.from)) + ", extension: " + JsString(U8(spec.defaultPath.extension));
  }
  js += " }";
  if (spec.kind != pkWord || spec.wordDocs.empty() || spec.wordDocs.front().pageLabel.empty()) {
    return js;
  }
  // The words' labels, each before " / word".
  js.erase(js.size() - 2);
  js += ",\n    labels: {\n";
  for (const std::size_t index : ShownWords(spec)) {
    const std::string word = U8(spec.words[index]);
    js += "      " + word + ": " + JsString(U8(spec.wordDocs[index].pageLabel) + " / " + word) + ",\n";
  }
  return js + "    },\n  }";
}

// The page's facts of the program's parameters, by name: NAME_PARAMETERS[parameter]
// with its kind, default, words and, for the words that have one, their labels.
std::string Js(std::u16string_view program, const TParameterTable& table) {
  std::string shortName = U8(program);
  shortName.erase(0, shortName.find('_', shortName.find('_') + 1) + 1);
  std::string js = "const " + Upper(shortName) + "_PARAMETERS = {\n";
  for (const TParameterSpec& spec : table.specs) {
    js += "  " + U8(spec.name) + ": " + JsSpec(spec) + ",\n";
  }
  return js + "};\n";
}

// The completion of NAME=VALUE words: the names, then a word parameter's words or, for
// a path, the files. Bash splits words at '=' when COMP_WORDBREAKS holds it (as it
// does unless a user's set-up changes it); the replies then leave out the name.
std::string Bash(std::u16string_view program, const TParameterTable& table) {
  const std::string name = U8(program);
  const std::string function = "_" + name;
  std::string names;
  std::string cases;
  for (const TParameterSpec& spec : table.specs) {
    const std::string parameter = U8(spec.name);
    names += (names.empty() ? "" : " ") + parameter + "=";
    if (spec.kind == pkPath && spec.docPlaceholder.empty()) {
      cases += "    " + parameter +
               ")\n      compopt -o filenames 2>/dev/null || true\n"
               "      mapfile -t COMPREPLY < <(compgen -f -- \"$value\")\n      ;;\n";
    } else if (spec.kind == pkWord) {
      std::string words;
      for (const std::size_t index : ShownWords(spec)) {
        words += (words.empty() ? "" : " ") + U8(spec.words[index]);
      }
      cases += "    " + parameter + ")\n      mapfile -t COMPREPLY < <(compgen -W '" + words +
               "' -- \"${value,,}\")\n      ;;\n";
    }
  }
  return "# bash completion for " + name + ", made by zeltra_docgen from the program's parameter table.\n" + function +
         "() {\n"
         "  local line=${COMP_LINE:0:COMP_POINT}\n"
         "  local word=${line##*[[:space:]]}\n"
         "  COMPREPLY=()\n"
         "  if [[ $word != *=* ]]; then\n"
         "    compopt -o nospace 2>/dev/null || true\n"
         "    mapfile -t COMPREPLY < <(compgen -W '" +
         names +
         "' -- \"${word,,}\")\n"
         "    return 0\n"
         "  fi\n"
         "  local name=${word%%=*} value=${word#*=}\n"
         "  case ${name,,} in\n" +
         cases +
         "  esac\n"
         "  if [[ $COMP_WORDBREAKS != *=* ]]; then\n"
         "    COMPREPLY=(\"${COMPREPLY[@]/#/$name=}\")\n"
         "  fi\n"
         "  return 0\n"
         "}\n"
         "complete -F " +
         function + " " + name + "\n";
}

int Main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: zeltra_docgen synopsis|man|markdown|text|js|bash PROGRAM\n", stderr);
    return 2;
  }
  const std::string_view format = argv[1];
  const std::string_view programName = argv[2];
  for (const TProgram* const listed : Programs()) {
    const TProgram& program = *listed;
    if (U8(program.name) != programName) {
      continue;
    }
    const TParameterTable& table = program.table;
    try {
      for (const TParameterSpec& spec : table.specs) {
        CheckSpec(spec);
      }
      std::string out;
      if (format == "synopsis") {
        out = Synopsis(program.name, table);
      } else if (format == "man") {
        out = Man(table);
      } else if (format == "markdown") {
        out = Markdown(table);
      } else if (format == "text") {
        out = Text(table);
      } else if (format == "js") {
        out = Js(program.name, table);
      } else if (format == "bash") {
        out = Bash(program.name, table);
      } else {
        std::fprintf(stderr, "zeltra_docgen: no format %.*s\n", static_cast<int>(format.size()), format.data());
        return 2;
      }
      return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const EBrokenTable& broken) {
      std::fprintf(stderr, "zeltra_docgen: %.*s: %s\n", static_cast<int>(programName.size()), programName.data(),
                   broken.reason.c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "zeltra_docgen: no program %.*s\n", static_cast<int>(programName.size()), programName.data());
  return 2;
}

}  // namespace
}  // namespace zeltra::docgen

int main(int argc, char** argv) { return zeltra::docgen::Main(argc, argv); }

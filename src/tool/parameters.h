// A program's parameters, declared once in a table: the look-up, which names are the
// program's own, the check of every value with its message, the defaults, and the
// usage screen's parameter lines all come from that one declaration.
//
// A program declares its table as constants, in the order in which its parameters are
// checked (and listed on the usage screen):
//
//   constexpr std::array<std::u16string_view, 2> kStyles{u"led", u"pixel"};
//   constexpr std::array<TParameterSpec, 2> kSpecs{{
//       {.name = u"i", .missingMessage = messages::kNoInputParameter, .placeholder = u"input_filename"},
//       {.name = u"style", .kind = pkWord, .words = kStyles, .badValueMessage = messages::kStyleTemplate},
//   }};
//   constexpr TParameterTable kTable{.specs = kSpecs, .unknownMessage = messages::kUnknownParameterTemplate};
//
// and reads what a command line gave with kTable.Parse(parameters)[u"style"].number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeltra {

// The parameters of a run, as they came.
using TParameters = std::vector<std::u16string>;

enum TParameterKind : std::uint8_t {
  pkPath,     // any text; an empty value counts as not given
  pkWord,     // one of `words`, compared without regard to the case of ASCII letters
  pkInteger,  // decimal digits only, within its range
  pkSize,     // WxH (or WXH) in decimal digits, each within its range, H a multiple of heightStep
  pkColour,   // RRGGBB: exactly six hexadecimal digits of either case
};

// What the documents say of one word of a pkWord parameter (English; see `about` below).
struct TWordDoc {
  std::u16string_view about{};
  // The browser page's label of the word, before " / word"; empty: the page shows none.
  std::u16string_view pageLabel{};
};

struct TIntegerRange {
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t defaultValue = 0;
};

// One parameter of a program. Every field but `name` has a default (written out, so that
// -Wmissing-field-initializers is content), and a declaration names only what it uses.
struct TParameterSpec {
  std::u16string_view name;
  TParameterKind kind = pkPath;
  // pkWord: the words accepted; the first is the default.
  std::span<const std::u16string_view> words{};
  // pkInteger: its range, or with `rangeBy` one range for every word of that pkWord
  // parameter (declared before this one), in the order of its words. pkSize: the
  // width's range, then the height's.
  std::span<const TIntegerRange> ranges{};
  std::u16string_view rangeBy{};
  // pkSize: the height is a positive multiple of this.
  std::int32_t heightStep = 1;
  // pkSize, pkColour: the value taken when the parameter is not given, written as a user
  // writes it; without one the value stays zero.
  std::u16string_view defaultText{};
  // Not empty: the parameter must be given, with a value; this is the message when it is not.
  std::u16string_view missingMessage{};
  // The message template for a bad value, filled with the parameter as given and, for
  // pkInteger, the range's min and max (base/messages.h).
  std::u16string_view badValueMessage{};
  // The usage line shows "name=placeholder" and then the note. Without a placeholder a
  // word parameter shows its words joined by '|' and an integer "N"; without a note a
  // word parameter shows its default and an integer its ranges.
  std::u16string_view placeholder{};
  std::u16string_view note{};
  // The documents made from the table (docs/docgen.cpp: the manual pages, the README's
  // tables, README.txt, the page's labels), in English: `about` what the parameter is
  // for, a phrase; `details` more sentences for the manual page; `wordDocs` one for each
  // of `words`, in their order. Ranges, defaults and words are added from the fields
  // above. Markup: `text` is typed as it stands, *text* is a part the user chooses.
  std::u16string_view about{};
  std::u16string_view details{};
  std::span<const TWordDoc> wordDocs{};
  // pkPath: what the documents show after the '=' where the value is not a file's path
  // (a message, a colour); empty: PATH, and the bash completion offers file names.
  std::u16string_view docPlaceholder{};
};

// What a command line gave for one parameter of the table.
struct TParameterValue {
  // On the command line (a path: with a value); otherwise the fields hold the default.
  bool given = false;
  std::u16string text;       // pkPath: the value
  std::int32_t number = 0;   // pkWord: the word's index; pkInteger: the number
  std::int32_t width = 0;    // pkSize
  std::int32_t height = 0;   // pkSize
  std::uint32_t colour = 0;  // pkColour: 0xRRGGBB
};

class TParsedParameters;

struct TParameterTable {
  std::span<const TParameterSpec> specs;
  // Not empty: a parameter whose name is not in the table, or that has no '=', is an
  // error with this message, filled with the parameter as given and the table's names
  // joined by ", ". Empty: such parameters are passed over.
  std::u16string_view unknownMessage{};
  // The usage lines' column, after their tab, at which the note starts; a single blank
  // separates it from a longer "name=placeholder".
  std::size_t usageColumn = 0;

  // Checks `parameters` against the table: unknown names first, in command-line order,
  // then every parameter of the table in its order, the first of a name winning.
  // Raises EParameterError at the first failure. Touches no file.
  [[nodiscard]] TParsedParameters Parse(const TParameters& parameters) const;

  // The usage screen's parameter lines, each starting with a tab, without line end.
  [[nodiscard]] std::vector<std::u16string> UsageLines() const;
};

class TParsedParameters {
 public:
  // The value of the table's parameter `name` (exactly as declared). A name that is not
  // in the table is a slip in the program: std::logic_error.
  [[nodiscard]] const TParameterValue& operator[](std::u16string_view name) const;

 private:
  friend struct TParameterTable;
  std::span<const TParameterSpec> specs_;
  std::vector<TParameterValue> values_;
};

}  // namespace zeltra

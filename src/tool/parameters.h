// A program's parameters, declared once in a table: the look-up, which names are the
// program's own, the check of every value with its message, the defaults, where each
// value goes in the program's request, and the usage screen's parameter lines all come
// from that one declaration.
//
// A program declares its table as constants, in the order in which its parameters are
// checked (and listed on the usage screen), each bound to a member of its request:
//
//   struct TRequest { std::u16string inputFileName; TPreviewStyle style; };
//   constexpr std::array<std::u16string_view, 2> kStyles{u"led", u"pixel"};
//   constexpr std::array<TParameterSpec, 2> kSpecs{{
//       {.name = u"i", .target = Into<&TRequest::inputFileName>(), .missingMessage = messages::kNoInputParameter},
//       {.name = u"style", .target = Into<&TRequest::style>(), .kind = pkWord, .words = kStyles},
//   }};
//   constexpr TParameterTable kTable{.specs = kSpecs, .unknownMessage = messages::kUnknownParameterTemplate};
//   static_assert(kTable.BindsTo<TRequest>());
//
// and has a command line's request made with kTable.Parse<TRequest>(parameters): no
// value is looked up by its name, and a misspelt member does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zeltra {

// The parameters of a run, as they came.
using TParameters = std::vector<std::u16string>;

enum TParameterKind : std::uint8_t {
  pkPath,        // any text; an empty value counts as not given
  pkWord,        // one of `words`, compared without regard to the case of ASCII letters
  pkInteger,     // decimal digits only, within its range
  pkSize,        // WxH (or WXH) in decimal digits, each within its range, H a multiple of heightStep
  pkColour,      // RRGGBB: exactly six hexadecimal digits of either case
  pkSignColour,  // one of the sign's eight colour names (text/markup.h), or RRGGBB of 00 and FF only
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
  // No default: a parameter not given is no number at all (its store sees `given`
  // false), and the usage screen and the documents show none.
  bool noDefault = false;
};

// A path's default made from another parameter's path (an output's from the input's).
struct TDefaultPath {
  // The parameter (declared before this one) whose path it is made from; empty: none.
  std::u16string_view from{};
  // That path with its extension replaced by this one, which starts with its dot.
  std::u16string_view extension{};
  // The default where `from` is not given; the usage note shows it where there is one,
  // else the path made from "input".
  std::u16string_view otherwise{};
};

// A pkSignColour parameter's value where its noneWord is given: no colour at all.
inline constexpr std::int32_t kNoSignColour = -1;

// What a command line gave for one parameter of the table.
struct TParameterValue {
  TParameterKind kind = pkPath;
  // On the command line (a path: with a value); otherwise the fields hold the default.
  bool given = false;
  std::u16string text;       // pkPath: the value
  std::int32_t number = 0;   // pkWord: the word's index; pkInteger: the number; pkSignColour: the colour,
                             // or kNoSignColour for the parameter's noneWord
  std::int32_t width = 0;    // pkSize
  std::int32_t height = 0;   // pkSize
  std::uint32_t colour = 0;  // pkColour: 0xRRGGBB
};

// Where a parameter's value goes in the program's request: made by Into or Through
// below, never by hand. `request` says which type the request is.
struct TParameterTarget {
  const char* request = nullptr;
  void (*store)(void* request, const TParameterValue& value) = nullptr;
};

namespace parameters_detail {
// One object per request type, whose address names the type.
template <class TRequest>
inline constexpr char kRequestType = 0;

template <class TMember>
struct TMemberOf;
template <class TField, class TClass>
struct TMemberOf<TField TClass::*> {
  using Class = TClass;
};

template <auto First, auto... Rest, class TObject>
auto& MemberAt(TObject& object) {
  auto& member = object.*First;
  if constexpr (sizeof...(Rest) == 0) {
    return member;
  } else {
    return MemberAt<Rest...>(member);
  }
}

// The value copied into a member by the member's type: a path into a string, a size
// into a struct's width and height, a colour, a flag, an enumeration or a number.
template <class TField>
void Assign(TField& field, const TParameterValue& value) {
  if constexpr (std::is_same_v<TField, std::u16string>) {
    field = value.text;
  } else if constexpr (std::is_same_v<TField, bool>) {
    field = value.number != 0;
  } else if constexpr (std::is_enum_v<TField> || std::is_arithmetic_v<TField>) {
    field = static_cast<TField>(value.kind == pkColour ? static_cast<std::int64_t>(value.colour) : value.number);
  } else {
    field.width = value.width;
    field.height = value.height;
  }
}
}  // namespace parameters_detail

// The value goes into the member `First` of the request, or into `Rest` of that member:
// Into<&TRequest::options, &TOptions::scale>(). A size goes into the width and height of
// the struct it names.
template <auto First, auto... Rest>
constexpr TParameterTarget Into() {
  using TRequest = typename parameters_detail::TMemberOf<decltype(First)>::Class;
  return {&parameters_detail::kRequestType<TRequest>, [](void* request, const TParameterValue& value) {
            parameters_detail::Assign(parameters_detail::MemberAt<First, Rest...>(*static_cast<TRequest*>(request)),
                                      value);
          }};
}

// The value goes through `Store`, for a value that is more than a copy.
template <class TRequest, void (*Store)(TRequest& request, const TParameterValue& value)>
constexpr TParameterTarget Through() {
  return {&parameters_detail::kRequestType<TRequest>,
          [](void* request, const TParameterValue& value) { Store(*static_cast<TRequest*>(request), value); }};
}

// One parameter of a program. Every field but `name` has a default (written out, so that
// -Wmissing-field-initializers is content), and a declaration names only what it uses.
struct TParameterSpec {
  std::u16string_view name;
  // Where the value goes; every parameter of a program's table has one.
  TParameterTarget target{};
  TParameterKind kind = pkPath;
  // pkWord: the words accepted, in the order of what they choose.
  std::span<const std::u16string_view> words{};
  // pkInteger: its range, or with `rangeBy` one range for every word of that pkWord
  // parameter (declared before this one), in the order of its words. pkSize: the
  // width's range, then the height's.
  std::span<const TIntegerRange> ranges{};
  std::u16string_view rangeBy{};
  // pkSize: the height is a positive multiple of this.
  std::int32_t heightStep = 1;
  // pkSignColour: not empty, a word (of either case) that asks for no colour at all,
  // given as kNoSignColour; it may be the default.
  std::u16string_view noneWord{};
  // The value taken when the parameter is not given, written as a user writes it (a
  // word: the default word, shown first; without one the first word); without one the
  // value stays zero or empty.
  std::u16string_view defaultText{};
  // pkPath: the default made from another parameter's path where not given.
  TDefaultPath defaultPath{};
  // Not empty: the parameter must be given, with a value; this is the message when it is not.
  std::u16string_view missingMessage{};
  // The message template for a bad value, filled with the parameter as given (and an
  // integer's min and max). Empty: made from the name and the words, range or kind by the
  // catalogue's patterns (base/messages.h); a pkSize parameter has its own.
  std::u16string_view badValueMessage{};
  // The usage line shows "name=placeholder" and then the note and the default. Without a
  // placeholder a word parameter shows its words joined by '|' and an integer "N";
  // an integer's note is its ranges.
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
  // (a message, a font); empty: PATH, and the bash completion offers file names.
  std::u16string_view docPlaceholder{};
  // The manual page's SYNOPSIS: the value shown after the '=' (an example file's name);
  // empty: what the OPTIONS show.
  std::u16string_view synopsisValue{};
  // The SYNOPSIS shows this parameter and the next as alternatives ("a | b"), both
  // outside brackets: the program requires exactly one of them.
  bool orNext = false;
  // The SYNOPSIS shows the parameter outside brackets though the table does not require
  // it: without it the program does nothing.
  bool needed = false;
};

// The index of the default word of a pkWord parameter, and the words in the order the
// usage screen and the documents list them: the default first, then the others in order.
[[nodiscard]] std::size_t DefaultWord(const TParameterSpec& spec);
[[nodiscard]] std::vector<std::size_t> ShownWords(const TParameterSpec& spec);

struct TParameterTable {
  std::span<const TParameterSpec> specs;
  // Not empty: a parameter whose name is not in the table, or that has no '=', is an
  // error with this message, filled with the parameter as given and the table's names
  // joined by ", ". Empty: such parameters are passed over.
  std::u16string_view unknownMessage{};
  // The usage lines' column, after their tab, at which the note starts; a single blank
  // separates it from a longer "name=placeholder".
  std::size_t usageColumn = 0;
  // Whether the usage notes show a path's default made from another (the converter's
  // fixed screen shows none).
  bool notesShowDefaultPaths = true;

  // Whether every parameter's value goes into a TRequest: for a static_assert beside the table.
  template <class TRequest>
  [[nodiscard]] constexpr bool BindsTo() const {
    for (const TParameterSpec& spec : specs) {
      // The type alone: Into and Through always set the store, and a function's address
      // is no constant to compare in every build (GCC's sanitizers).
      if (spec.target.request != &parameters_detail::kRequestType<TRequest>) {
        return false;
      }
    }
    return true;
  }

  // Checks `parameters` against the table: unknown names first, in command-line order,
  // then every parameter of the table in its order, the first of a name winning; then
  // stores every value, or its default, into a fresh request. Raises EParameterError at
  // the first failure. Touches no file.
  template <class TRequest>
  [[nodiscard]] TRequest Parse(const TParameters& parameters) const {
    TRequest request{};
    Store(Values(parameters), &request, &parameters_detail::kRequestType<TRequest>);
    return request;
  }

  // The values of `parameters`, one for each spec in the table's order, checked as Parse
  // checks them.
  [[nodiscard]] std::vector<TParameterValue> Values(const TParameters& parameters) const;

  // The message of a bad value of `spec`, given as `given`: the parameter's own template, or
  // the catalogue's pattern for its words, range or kind. `range`: the one that applies.
  [[nodiscard]] std::u16string BadValueMessage(const TParameterSpec& spec, std::u16string_view given,
                                               const TIntegerRange* range = nullptr) const;

  // The usage screen's parameter lines, each starting with a tab, without line end.
  [[nodiscard]] std::vector<std::u16string> UsageLines() const;

 private:
  void Store(const std::vector<TParameterValue>& values, void* request, const char* requestType) const;
};

}  // namespace zeltra

/*
 * Implements the parameter table. Values walks the specs in declaration order and reads each
 * parameter's text as a path, word, integer, size or colour; the first bad one raises
 * EParameterError with a built message. Store then hands each value to its spec's target in the
 * same order. Because values are built in order, a spec can refer only to earlier ones: a default
 * path made from an earlier path, or an integer's range chosen by an earlier word. A table that
 * breaks its own rules throws logic_error, not a parameter error. UsageLines builds the usage
 * screen's lines from the same specs.
 */
#include "tool/parameters.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "base/errors.h"
#include "base/messages.h"
#include "base/name_value.h"
#include "base/text.h"
#include "platform/platform.h"
#include "text/markup.h"

namespace zeltra {

namespace {
// Decimal digits only, at most `max`; nothing for anything else. The number is built
// in 64 bits and stops growing past `max`, so no text can overflow it.
std::optional<std::int32_t> DecimalValue(std::u16string_view text, std::int32_t max) {
  // Empty text is no number, so a value such as scale= with nothing after it fails rather than
  // becoming zero.
  if (text.empty()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') {
      return std::nullopt;
    }
    value = value * 10 + (c - u'0');
    // With max 255, "256" fails at its third digit, and "99999999999" also fails at its third
    // digit, long before 64 bits could overflow.
    if (value > max) {
      return std::nullopt;
    }
  }
  // Leading zeros are accepted: "007" is 7.
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> InRange(std::u16string_view text, const TIntegerRange& range) {
  const std::optional<std::int32_t> value = DecimalValue(text, range.max);
  // The maximum is checked while parsing and the minimum after: with range 3-256, "2" parses to 2
  // and is refused here.
  return value && *value >= range.min ? value : std::nullopt;
}

std::optional<std::size_t> WordIndex(std::span<const std::u16string_view> words, std::u16string_view text) {
  for (std::size_t index = 0; index < words.size(); ++index) {
    // Letters are matched with ASCII-only case folding, and the first matching word wins.
    if (SameTextAscii(words[index], text)) {
      return index;
    }
  }
  return std::nullopt;
}

// Fills the size or colour fields of `value` from `text`; false when the text is not one.
bool ReadShaped(const TParameterSpec& spec, std::u16string_view text, TParameterValue& value) {
  if (spec.kind == pkSignColour) {
    // A matching noneWord is checked before the colour names, so it wins over a sign colour spelt
    // the same.
    if (!spec.noneWord.empty() && SameTextAscii(text, spec.noneWord)) {
      value.number = kNoSignColour;
      return true;
    }
    const std::optional<text::TSignColour> colour = text::ParseSignColour(text);
    // On failure the number is still set to black, but the false return makes Values raise.
    value.number = colour.value_or(text::scBlack);
    return colour.has_value();
  }
  if (spec.kind == pkColour) {
    // Exactly six hex digits, shifted in most significant first: "FF8000" builds 0xF, 0xFF, 0xFF8
    // and so on up to 0xFF8000.
    if (text.size() != 6) {
      return false;
    }
    std::uint32_t colour = 0;
    for (const char16_t c : text) {
      const int digit = HexDigit(c);
      if (digit < 0) {
        return false;
      }
      colour = colour << 4 | static_cast<std::uint32_t>(digit);
    }
    value.colour = colour;
    return true;
  }
  // Any other kind is read as a size, split at the first x or X. "256x24" gives "256" and "24",
  // while "256x24x8" leaves "24x8" as the height, which fails as not decimal.
  const std::size_t cross = text.find_first_of(u"xX");
  if (cross == std::u16string_view::npos || spec.ranges.size() != 2) {
    return false;
  }
  const std::optional<std::int32_t> width = InRange(text.substr(0, cross), spec.ranges[0]);
  const std::optional<std::int32_t> height = InRange(text.substr(cross + 1), spec.ranges[1]);
  // The height must also be a positive multiple of heightStep: with heightStep 8, 24 passes and 20
  // fails. The positive test matters because a height of 0 in a range starting at 0 would pass the
  // modulus.
  if (!width || !height || *height <= 0 || *height % spec.heightStep != 0) {
    return false;
  }
  value.width = *width;
  value.height = *height;
  return true;
}

[[noreturn]] void BrokenTable(std::u16string_view name) {
  // Raised for a table that contradicts itself, never for what a user typed, so it is a
  // logic_error and not an EParameterError.
  throw std::logic_error("parameter table: " + Utf8Text(name));
}

std::size_t IndexOf(std::span<const TParameterSpec> specs, std::u16string_view name) {
  // Names are compared exactly here, unlike the case-insensitive match of command-line names,
  // since both sides come from the table.
  const auto found =
      std::find_if(specs.begin(), specs.end(), [name](const TParameterSpec& s) { return s.name == name; });
  if (found == specs.end()) {
    BrokenTable(name);
  }
  return static_cast<std::size_t>(found - specs.begin());
}

// The range that applies to an integer parameter, given the values read before it.
const TIntegerRange& RangeOf(std::span<const TParameterSpec> specs, const TParameterSpec& spec,
                             const std::vector<TParameterValue>& values) {
  // Without rangeBy, the spec's single range at index 0 applies.
  std::size_t index = 0;
  if (!spec.rangeBy.empty()) {
    const std::size_t by = IndexOf(specs, spec.rangeBy);
    if (by >= values.size()) {
      BrokenTable(spec.rangeBy);  // declared after the parameter whose range it chooses
    }
    // The earlier word parameter's index picks the range: style=pixel gives index 1, so
    // kScales[1].
    index = static_cast<std::size_t>(values[by].number);
  }
  // More words than ranges would pick past the end, so that is a broken table too.
  if (index >= spec.ranges.size()) {
    BrokenTable(spec.name);
  }
  return spec.ranges[index];
}

template <class TNames>
std::u16string Joined(const TNames& names, std::u16string_view separator) {
  std::u16string joined;
  for (const std::u16string_view name : names) {
    // The separator goes only between names: one name gives itself, and no names give an empty
    // string.
    joined.append(joined.empty() ? u"" : separator).append(name);
  }
  return joined;
}

std::u16string JoinedNames(std::span<const TParameterSpec> specs) {
  std::vector<std::u16string_view> names;
  for (const TParameterSpec& spec : specs) {
    names.push_back(spec.name);
  }
  return Joined(names, u", ");
}
// "led: 3-256, default 8; pixel: 1-256, default 1", or "1-255, default 128", or "1-240".
std::u16string RangesNote(std::span<const TParameterSpec> specs, const TParameterSpec& spec) {
  // Each range is preceded by the rangeBy parameter's word at the same index; a range beyond the
  // words gets no word.
  std::span<const std::u16string_view> words;
  if (!spec.rangeBy.empty()) {
    words = specs[IndexOf(specs, spec.rangeBy)].words;
  }
  std::u16string note = u"(";
  for (std::size_t index = 0; index < spec.ranges.size(); ++index) {
    const TIntegerRange& range = spec.ranges[index];
    note.append(index == 0 ? u"" : u"; ");
    if (index < words.size()) {
      note.append(words[index]).append(u": ");
    }
    note.append(DecimalText(range.min)).append(u"-").append(DecimalText(range.max));
    if (!range.noDefault) {
      note.append(u", default ").append(DecimalText(range.defaultValue));
    }
  }
  return note.append(u")");
}
}  // namespace

std::size_t DefaultWord(const TParameterSpec& spec) {
  // Without defaultText the first word, index 0, is the default; a defaultText matching no word is
  // a broken table.
  if (spec.defaultText.empty()) {
    return 0;
  }
  const std::optional<std::size_t> index = WordIndex(spec.words, spec.defaultText);
  if (!index) {
    BrokenTable(spec.name);
  }
  return *index;
}

std::vector<std::size_t> ShownWords(const TParameterSpec& spec) {
  // For example, the words led and pixel with default pixel give the order 1, 0.
  const std::size_t first = DefaultWord(spec);
  std::vector<std::size_t> order{first};
  for (std::size_t index = 0; index < spec.words.size(); ++index) {
    if (index != first) {
      order.push_back(index);
    }
  }
  return order;
}

std::u16string TParameterTable::BadValueMessage(const TParameterSpec& spec, std::u16string_view given,
                                                const TIntegerRange* range) const {
  // A spec's own template wins: with a range it is filled with the given text, the minimum and the
  // maximum, and otherwise with the given text alone.
  if (!spec.badValueMessage.empty()) {
    return range != nullptr
               ? FillTemplate(spec.badValueMessage, {given, DecimalText(range->min), DecimalText(range->max)})
               : FillTemplate(spec.badValueMessage, {given});
  }
  std::u16string rule;
  switch (spec.kind) {
    case pkWord:
      // Two words get a template naming both; more words are joined with commas.
      rule = spec.words.size() == 2
                 ? FillTemplate(messages::kTwoWordsRuleTemplate, {spec.name, spec.words[0], spec.words[1]})
                 : FillTemplate(messages::kWordsRuleTemplate, {spec.name, Joined(spec.words, u", ")});
      break;
    case pkInteger:
      // An integer's rule needs the range that applied, so a call without one is a broken table.
      if (range == nullptr) {
        BrokenTable(spec.name);
      }
      rule =
          FillTemplate(messages::kIntegerRuleTemplate, {spec.name, DecimalText(range->min), DecimalText(range->max)});
      break;
    case pkColour:
      rule = FillTemplate(messages::kHexColourRuleTemplate, {spec.name});
      break;
    case pkSignColour: {
      // The word of no colour first, where the parameter has one.
      std::u16string names = spec.noneWord.empty() ? std::u16string() : std::u16string(spec.noneWord) + u", ";
      names += Joined(text::kSignColourNames, u", ");
      rule = FillTemplate(messages::kSignColourRuleTemplate, {spec.name, names});
      break;
    }
    case pkPath:
    case pkSize:
      BrokenTable(spec.name);  // a path takes any value; a size has its own message
  }
  // The rule is wrapped, together with the text as given, in the shared bad-value template.
  return FillTemplate(messages::kBadValueTemplate, {given, rule});
}

std::vector<TParameterValue> TParameterTable::Values(const TParameters& parameters) const {
  // First pass: every command-line parameter must split as name=value and match a spec's name
  // case-insensitively, and the first one that does not, in command-line order, is reported before
  // any value is checked.
  if (!unknownMessage.empty()) {
    for (const std::u16string& parameter : parameters) {
      const std::optional<TNameValue> item = SplitNameValue(parameter);
      const bool known = item && std::any_of(specs.begin(), specs.end(), [&item](const TParameterSpec& spec) {
                           return SameTextAscii(item->name, spec.name);
                         });
      if (!known) {
        Raise(EParameterError(FillTemplate(unknownMessage, {parameter, JoinedNames(specs)})));
      }
    }
  }

  std::vector<TParameterValue> values;
  values.reserve(specs.size());
  for (const TParameterSpec& spec : specs) {
    const std::optional<TNameValue> found = FindParameter(parameters, spec.name);
    TParameterValue value;
    value.kind = spec.kind;
    // A path given with an empty value, as in o=, counts as not given and falls back to its
    // default; other kinds keep an empty value as given and fail their own check.
    value.given = found && (spec.kind != pkPath || !found->value.empty());
    // A required parameter that is absent or empty fails here, before its kind is looked at.
    if (!value.given && !spec.missingMessage.empty()) {
      Raise(EParameterError(std::u16string(spec.missingMessage)));
    }
    bool good = true;
    switch (spec.kind) {
      case pkPath:
        if (value.given) {
          value.text = found->value;
        } else if (!spec.defaultPath.from.empty()) {
          // values.at throws out_of_range if from names a later spec, whose value is not built
          // yet. For example, i=banner.csv with the extension .preview.bmp gives
          // banner.preview.bmp.
          const TParameterValue& from = values.at(IndexOf(specs, spec.defaultPath.from));
          // When from itself was not given, otherwise, if set, replaces the path that would be
          // made from its text.
          value.text = !from.given && !spec.defaultPath.otherwise.empty()
                           ? std::u16string(spec.defaultPath.otherwise)
                           : ReplaceExtension(from.text, spec.defaultPath.extension, platform::kExtensionDelimiters);
        } else {
          value.text = spec.defaultText;
        }
        break;
      case pkWord: {
        const std::optional<std::size_t> index =
            found ? WordIndex(spec.words, found->value) : std::optional<std::size_t>{DefaultWord(spec)};
        good = index.has_value();
        value.number = static_cast<std::int32_t>(index.value_or(0));
        break;
      }
      case pkInteger: {
        const TIntegerRange& range = RangeOf(specs, spec, values);
        // An absent integer takes the chosen range's default, which is not checked against the
        // minimum and maximum.
        const std::optional<std::int32_t> number = found ? InRange(found->value, range) : range.defaultValue;
        if (!number) {
          // Raised here rather than after the switch, because the message needs the range's
          // minimum and maximum.
          Raise(EParameterError(BadValueMessage(spec, found->given, &range)));
        }
        value.number = *number;
        break;
      }
      case pkSize:
      case pkColour:
      case pkSignColour:
        if (found) {
          good = ReadShaped(spec, found->value, value);
        } else if (!spec.defaultText.empty() && !ReadShaped(spec, spec.defaultText, value)) {
          BrokenTable(spec.name);
        }
        break;
    }
    if (!good) {
      // found is always set when good is false, because every branch that clears good reads a
      // given value, so found->given is the text as typed.
      Raise(EParameterError(BadValueMessage(spec, found->given)));
    }
    values.push_back(std::move(value));
  }
  return values;
}

void TParameterTable::Store(const std::vector<TParameterValue>& values, void* request, const char* requestType) const {
  // Each value goes to the spec at the same index, so the values must come from Values on this
  // same table; a target bound to another request type, or one without a store, is a broken table.
  for (std::size_t index = 0; index < specs.size(); ++index) {
    const TParameterTarget& target = specs[index].target;
    if (target.request != requestType || target.store == nullptr) {
      BrokenTable(specs[index].name);
    }
    target.store(request, values[index]);
  }
}

std::vector<std::u16string> TParameterTable::UsageLines() const {
  std::vector<std::u16string> lines;
  for (const TParameterSpec& spec : specs) {
    // The line is a tab, then name=, then the placeholder, or the words with the default first, or
    // N.
    std::u16string line = u"\t";
    line.append(spec.name).append(u"=");
    if (!spec.placeholder.empty()) {
      line.append(spec.placeholder);
    } else if (spec.kind == pkWord) {
      const std::vector<std::size_t> shown = ShownWords(spec);
      for (const std::size_t index : shown) {
        line.append(index == shown.front() ? u"" : u"|").append(spec.words[index]);
      }
    } else if (spec.kind == pkInteger) {
      line.append(u"N");
    }

    std::u16string shownDefault;
    // A word parameter always shows its default word, which is the first word when it has no
    // defaultText.
    if (spec.kind == pkWord && !spec.words.empty()) {
      shownDefault = spec.words[DefaultWord(spec)];
    } else if (!spec.defaultPath.from.empty() && notesShowDefaultPaths) {
      shownDefault = !spec.defaultPath.otherwise.empty() ? std::u16string(spec.defaultPath.otherwise)
                                                         : u"input" + std::u16string(spec.defaultPath.extension);
    } else if (spec.kind != pkInteger) {
      shownDefault = spec.defaultText;
    }
    std::u16string note(spec.kind == pkInteger && spec.note.empty() ? RangesNote(specs, spec) : spec.note);
    if (!shownDefault.empty()) {
      note.append(note.empty() ? u"" : u" ").append(u"(default: ").append(shownDefault).append(u")");
    }
    if (!note.empty()) {
      // The tab is not counted: the column is where the note starts after it.
      line.resize(std::max(line.size() + 1, usageColumn + 1), u' ');
      line.append(note);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace zeltra

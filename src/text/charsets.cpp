// The character sets by name, and their codes as code points: the tables beyond JIS are
// generated (scripts/make-charset-tables.py) from Python's codecs, so that they can be
// made again and checked (ctest charset_tables_in_step).
#include "text/charsets.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/assert.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/jis.h"

namespace zeltra::text {
namespace {

// Codes of one set from `first` to `last`: a range's code points follow its codes from
// `value`; a table's are kCharsetPoints[value + code - first], 0 for none.
struct TCodeRun {
  std::uint16_t first;
  std::uint16_t last;
  std::uint32_t value;
  bool range;
};
// A set's runs, kCharsetRuns[firstRun .. firstRun + runCount), in the order of codes.
struct TCodedSet {
  TFontCharset charset;
  std::uint16_t firstRun;
  std::uint16_t runCount;
};

#include "text/charset_tables.inc"

// The generated sets are the enumerators from fcIso8859_2 on, in their order.
constexpr TFontCharset kFirstCodedSet = fcIso8859_2;
constexpr bool CodedSetsInOrder() {
  for (std::size_t i = 0; i < std::size(kCodedSets); ++i) {
    if (kCodedSets[i].charset != kFirstCodedSet + i) {
      return false;
    }
  }
  return kCodedSets[std::size(kCodedSets) - 1].charset == fcBig5;
}
static_assert(CodedSetsInOrder());

constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsSurrogate(std::int64_t code) { return code >= 0xD800 && code <= 0xDFFF; }

// A registry that the program reads, with the encoding it must have ("": any).
struct TRegistryName {
  std::string_view registry;
  std::string_view encoding;
  TFontCharset charset;
};
// JIS X 0208 and JIS X 0201 take any encoding, as they always have; the other sets of
// rows and cells only "0", X11's name for codes in GL (a "1" font would code in GR).
constexpr TRegistryName kRegistryNames[] = {
    {"ISO10646", "", fcIso10646},
    {"ISO8859", "1", fcIso8859_1},
    {"ISO8859", "2", fcIso8859_2},
    {"ISO8859", "3", fcIso8859_3},
    {"ISO8859", "4", fcIso8859_4},
    {"ISO8859", "5", fcIso8859_5},
    {"ISO8859", "6", fcIso8859_6},
    {"ISO8859", "7", fcIso8859_7},
    {"ISO8859", "8", fcIso8859_8},
    {"ISO8859", "9", fcIso8859_9},
    {"ISO8859", "10", fcIso8859_10},
    {"ISO8859", "11", fcIso8859_11},
    {"ISO8859", "13", fcIso8859_13},
    {"ISO8859", "14", fcIso8859_14},
    {"ISO8859", "15", fcIso8859_15},
    {"ISO8859", "16", fcIso8859_16},
    {"KOI8", "R", fcKoi8R},
    {"KOI8", "U", fcKoi8U},
    {"ISO646", "IRV", fcIso646Irv},
    {"TIS620", "", fcTis620},
    {"JISX0208", "", fcJisX0208},
    {"JISX0201", "", fcJisX0201},
    {"JISX0212", "0", fcJisX0212},
    {"KSC5601", "0", fcKsc5601},
    // GB2312.80&GB8565.88 too: GB 8565's additions are not in the gb2312 codec and
    // stay unreached, as do ETen's in Big5.ETen (0xC6A1-0xC8FE, 0xF9D6-0xF9FE).
    {"GB2312", "0", fcGb2312},
    {"BIG5", "0", fcBig5},
};

// The registry itself, or it with what follows a '.': its year (JISX0208.1983,
// TIS620.2529) or a subset's or a superset's name (iso10646.indian, Big5.ETen,
// GB2312.80&GB8565.88), whose codes are the set's.
bool IsRegistry(std::string_view registry, std::string_view name) {
  if (registry.size() > name.size() && registry[name.size()] == '.') {
    registry = registry.substr(0, name.size());
  }
  return SameTextAscii(registry, name);
}

// ASCII of a font file as UTF-16 for a message; any other byte becomes '?'.
std::u16string MessageText(std::string_view text) {
  std::u16string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back((byte >= 0x20 && byte < 0x7F) ? static_cast<char16_t>(byte) : u'?');
  }
  return out;
}

// The code point of `code` in a generated set, or nothing.
std::optional<char32_t> UnicodeOfCoded(TFontCharset charset, std::int64_t code) {
  ZELTRA_ASSERT(charset >= kFirstCodedSet && charset - kFirstCodedSet < std::ssize(kCodedSets));
  if (code < 0 || code > 0xFFFF) {
    return std::nullopt;
  }
  const TCodedSet& set = kCodedSets[charset - kFirstCodedSet];
  const std::span<const TCodeRun> runs = std::span(kCharsetRuns).subspan(set.firstRun, set.runCount);
  // The last run that begins at or before the code.
  const auto after = std::upper_bound(runs.begin(), runs.end(), code,
                                      [](std::int64_t wanted, const TCodeRun& run) { return wanted < run.first; });
  if (after == runs.begin() || code > std::prev(after)->last) {
    return std::nullopt;
  }
  const TCodeRun& run = *std::prev(after);
  const auto step = static_cast<std::uint32_t>(code - run.first);
  if (run.range) {
    return static_cast<char32_t>(run.value + step);
  }
  const char16_t point = kCharsetPoints[run.value + step];
  return point != 0 ? std::optional<char32_t>(point) : std::nullopt;
}

// The last two fields of an XLFD name (fourteen fields, each after a '-'), or nothing
// for a name that is not one.
std::optional<std::pair<std::string_view, std::string_view>> XlfdCharset(std::string_view name) {
  constexpr std::size_t kXlfdFields = 14;
  if (name.empty() || name.front() != '-' ||
      static_cast<std::size_t>(std::count(name.begin(), name.end(), '-')) != kXlfdFields) {
    return std::nullopt;
  }
  const std::size_t last = name.rfind('-');
  const std::size_t before = name.rfind('-', last - 1);
  return std::pair{name.substr(before + 1, last - before - 1), name.substr(last + 1)};
}

}  // namespace

TFontCharset CharsetOfRegistry(std::string_view registry, std::string_view encoding) {
  if (registry.empty()) {
    return fcIso10646;
  }
  for (const TRegistryName& name : kRegistryNames) {
    if (IsRegistry(registry, name.registry) && (name.encoding.empty() || SameTextAscii(encoding, name.encoding))) {
      return name.charset;
    }
  }
  std::string name(registry);
  if (!encoding.empty()) {
    name += '-';
    name += encoding;
  }
  Raise(EFontError(FillTemplate(messages::kFontRegistryTemplate, {MessageText(name)})));
}

TFontCharset CharsetOfFont(std::string_view registry, std::string_view encoding, std::string_view fontName) {
  if (registry.empty()) {
    if (const auto xlfd = XlfdCharset(fontName); xlfd && !xlfd->first.empty()) {
      return CharsetOfRegistry(xlfd->first, xlfd->second);
    }
  }
  return CharsetOfRegistry(registry, encoding);
}

TCodePoints::TCodePoints(std::span<const char32_t> points) : count_(points.size()) {
  ZELTRA_ASSERT(points.size() <= kMax);
  std::copy(points.begin(), points.end(), points_.begin());
}

TCodePoints CodePointsOf(TFontCharset charset, std::int64_t code) {
  std::optional<char32_t> single;
  switch (charset) {
    case fcIso10646:
      if (code >= 0 && code <= kLastCodePoint && !IsSurrogate(code)) {
        single = static_cast<char32_t>(code);
      }
      break;
    case fcIso8859_1:
      if (code >= 0 && code <= 0xFF) {
        single = static_cast<char32_t>(code);
      }
      break;
    case fcJisX0208:
      if (code >= 0 && code <= 0xFFFF) {
        return TCodePoints(UnicodeOfJisX0208(static_cast<std::uint16_t>(code)));
      }
      break;
    case fcJisX0201:
      if (code >= 0 && code <= 0xFF) {
        single = UnicodeOfJisX0201(static_cast<std::uint8_t>(code));
      }
      break;
    default:
      single = UnicodeOfCoded(charset, code);
      break;
  }
  return single ? TCodePoints(std::span(&*single, 1)) : TCodePoints();
}

}  // namespace zeltra::text

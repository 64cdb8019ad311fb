#include "text/bdf_font.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/quoted_text.h"

namespace zeltra::text {
namespace {

// The fewest bytes a glyph takes in a BDF file ("STARTCHAR\nENCODING 0\nBBX 0 0 0 0\n
// BITMAP\nENDCHAR\n"), so that CHARS, however large, reserves no more than the file holds.
constexpr std::size_t kMinGlyphBytes = 40;

std::u16string Quoted(std::string_view text) {
  std::u16string out;
  for (const char c : text.substr(0, kMaxQuotedChars)) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back((byte >= 0x20 && byte < 0x7F) ? static_cast<char16_t>(byte) : u'?');
  }
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// The file's lines, counted from 1, each without its line end (LF or CR LF).
class TLines {
 public:
  explicit TLines(std::span<const std::uint8_t> bytes)
      : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}

  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) {
      return false;
    }
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) {
      end = text_.size();
    }
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    pos_ = end + 1;
    ++number_;
    return true;
  }
  [[nodiscard]] std::int64_t Number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::int64_t number_ = 0;
};

// A line split into its words.
class TWords {
 public:
  explicit TWords(std::string_view line) : rest_(line) {}
  std::optional<std::string_view> Next() {
    rest_ = TrimSpace(rest_);
    if (rest_.empty()) {
      return std::nullopt;
    }
    std::size_t end = 0;
    while (end < rest_.size() && !IsSpace(rest_[end])) {
      ++end;
    }
    const std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return word;
  }
  [[nodiscard]] std::string_view Rest() const { return TrimSpace(rest_); }

 private:
  std::string_view rest_;
};

class TBdfReader {
 public:
  explicit TBdfReader(std::span<const std::uint8_t> bytes) : bytes_(bytes), lines_(bytes) {}
  std::unique_ptr<TBitmapFont> Read();
  // Whether the first statement is STARTFONT.
  bool Starts() {
    TWords words{{}};
    std::string_view keyword;
    return NextStatement(words, keyword) && keyword == "STARTFONT";
  }

 private:
  [[noreturn]] void Fail(std::u16string_view reason) const {
    Raise(EFontError(FillTemplate(messages::kBdfLineTemplate, {DecimalText(lines_.Number()), reason})));
  }
  [[noreturn]] void FailValue(std::string_view keyword) const {
    Fail(FillTemplate(messages::kFontValueTemplate, {Quoted(keyword)}));
  }
  [[noreturn]] void FailMissing(std::u16string_view what) const {
    Fail(FillTemplate(messages::kFontMissingTemplate, {what}));
  }
  [[noreturn]] void FailOutOfPlace(std::string_view keyword) const {
    Fail(FillTemplate(messages::kFontOutOfPlaceTemplate, {Quoted(keyword)}));
  }

  // The next line that is neither empty nor a COMMENT, with its first word; false at
  // the end of the file.
  bool NextStatement(TWords& words, std::string_view& keyword);
  // The next statement, which must be there.
  void NeedStatement(TWords& words, std::string_view& keyword);
  // An integer word of `keyword` within [low, high].
  std::int32_t Number(TWords& words, std::string_view keyword, std::int32_t low, std::int32_t high) const;
  // The properties after STARTPROPERTIES, which says how many there are, to ENDPROPERTIES.
  void ReadProperties(std::int32_t count);
  void ReadGlyph(TBitmapFontBuilder& builder);

  std::span<const std::uint8_t> bytes_;
  TLines lines_;
  std::optional<TGlyphBox> boundingBox_;
  std::optional<std::int32_t> fontAscent_;
  std::optional<std::int32_t> fontDescent_;
  std::optional<std::int32_t> fontAdvance_;
  std::string registry_;
  std::string encoding_;
  std::string fontName_;  // FONT, the XLFD name
};

bool TBdfReader::NextStatement(TWords& words, std::string_view& keyword) {
  std::string_view line;
  while (lines_.Next(line)) {
    words = TWords(line);
    const std::optional<std::string_view> first = words.Next();
    if (first && *first != "COMMENT") {
      keyword = *first;
      return true;
    }
  }
  return false;
}

void TBdfReader::NeedStatement(TWords& words, std::string_view& keyword) {
  if (!NextStatement(words, keyword)) {
    // Named as the line after the last one.
    Raise(EFontError(
        FillTemplate(messages::kBdfLineTemplate, {DecimalText(lines_.Number() + 1), messages::kFontCutShort})));
  }
}

std::int32_t TBdfReader::Number(TWords& words, std::string_view keyword, std::int32_t low, std::int32_t high) const {
  const std::optional<std::string_view> word = words.Next();
  if (!word) {
    FailValue(keyword);
  }
  std::string_view digits = *word;
  if (digits.size() > 1 && digits.front() == '+') {
    digits.remove_prefix(1);
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value < low || value > high) {
    FailValue(keyword);
  }
  return static_cast<std::int32_t>(value);
}

// A property's value: a quoted string (a doubled quote standing for one) or a word.
std::string PropertyText(std::string_view value) {
  if (value.empty() || value.front() != '"') {
    return std::string(value.substr(0, value.find_first_of(" \t")));
  }
  std::string text;
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] == '"') {
      if (i + 1 < value.size() && value[i + 1] == '"') {
        text.push_back('"');
        ++i;
        continue;
      }
      break;
    }
    text.push_back(value[i]);
  }
  return text;
}

void TBdfReader::ReadProperties(std::int32_t count) {
  constexpr std::int32_t kMax = kMaxGlyphDots;
  // The first `count` statements are properties whatever their names (pcf2bdf writes
  // one called CHARS); a count that falls short is read on to ENDPROPERTIES, as before.
  for (std::int32_t property = 0;; ++property) {
    TWords words{{}};
    std::string_view name;
    NeedStatement(words, name);
    if (name == "ENDPROPERTIES") {
      return;
    }
    if (name == "FONT_ASCENT") {
      fontAscent_ = Number(words, name, -kMax, kMax);
    } else if (name == "FONT_DESCENT") {
      fontDescent_ = Number(words, name, -kMax, kMax);
    } else if (name == "CHARSET_REGISTRY") {
      registry_ = PropertyText(words.Rest());
    } else if (name == "CHARSET_ENCODING") {
      encoding_ = PropertyText(words.Rest());
    } else if (property >= count && (name == "STARTCHAR" || name == "CHARS" || name == "ENDFONT")) {
      FailMissing(u"ENDPROPERTIES");
    }
  }
}

std::unique_ptr<TBitmapFont> TBdfReader::Read() {
  constexpr std::int32_t kMax = kMaxGlyphDots;
  TWords words{{}};
  std::string_view keyword;
  if (!Starts()) {
    FailMissing(u"STARTFONT");
  }

  // The header, up to CHARS.
  std::optional<std::int32_t> chars;
  while (!chars) {
    NeedStatement(words, keyword);
    if (keyword == "FONTBOUNDINGBOX") {
      TGlyphBox box;
      box.width = Number(words, keyword, 0, kMax);
      box.height = Number(words, keyword, 0, kMax);
      box.xOffset = Number(words, keyword, -kMax, kMax);
      box.yOffset = Number(words, keyword, -kMax, kMax);
      boundingBox_ = box;
    } else if (keyword == "FONT") {
      fontName_ = words.Rest();
    } else if (keyword == "STARTPROPERTIES") {
      // A count that is not a number counts nothing: the properties end at ENDPROPERTIES.
      const std::optional<std::string_view> word = words.Next();
      std::int32_t count = 0;
      if (word) {
        static_cast<void>(std::from_chars(word->data(), word->data() + word->size(), count));
      }
      ReadProperties(count);
    } else if (keyword == "DWIDTH") {
      fontAdvance_ = Number(words, keyword, -kMax, kMax);
    } else if (keyword == "CHARS") {
      chars = Number(words, keyword, 0, static_cast<std::int32_t>(kMaxFontGlyphs));
    } else if (keyword == "STARTCHAR" || keyword == "ENDFONT") {
      FailMissing(u"CHARS");
    }
  }
  if (!boundingBox_) {
    FailMissing(u"FONTBOUNDINGBOX");
  }
  const TFontCharset charset = CharsetOfFont(registry_, encoding_, fontName_);
  // The baseline is FONT_ASCENT's; the bounding box stands in only where it is absent.
  const std::int32_t ascent = fontAscent_.value_or(boundingBox_->height + boundingBox_->yOffset);
  const std::int32_t descent = fontDescent_.value_or(-boundingBox_->yOffset);

  const auto expected = static_cast<std::size_t>(*chars);
  TBitmapFontBuilder builder(charset, std::min(expected, bytes_.size() / kMinGlyphBytes), 0);
  std::size_t glyphs = 0;
  for (;;) {
    NeedStatement(words, keyword);
    if (keyword == "ENDFONT") {
      break;
    }
    if (keyword != "STARTCHAR") {
      FailOutOfPlace(keyword);
    }
    if (glyphs == kMaxFontGlyphs) {
      Fail(FillTemplate(messages::kFontLimitTemplate, {u"CHARS", DecimalText(kMaxFontGlyphs)}));
    }
    ReadGlyph(builder);
    ++glyphs;
  }
  if (glyphs != expected) {
    Fail(FillTemplate(messages::kFontCountTemplate,
                      {u"CHARS", DecimalText(*chars), DecimalText(static_cast<std::int64_t>(glyphs))}));
  }
  return builder.Finish(ascent, descent);
}

// A byte of the file as a hexadecimal digit's value, or -1.
int HexOf(char c) { return HexDigit(static_cast<unsigned char>(c)); }

void TBdfReader::ReadGlyph(TBitmapFontBuilder& builder) {
  constexpr std::int32_t kMax = kMaxGlyphDots;
  std::optional<std::int64_t> code;
  std::optional<std::int32_t> advance = fontAdvance_;
  std::optional<TGlyphBox> box;
  TWords words{{}};
  std::string_view keyword;
  for (;;) {
    NeedStatement(words, keyword);
    if (keyword == "BITMAP") {
      break;
    }
    if (keyword == "ENCODING") {
      // "-1 N" is a code outside the standard encoding: the glyph stays unreachable.
      code = Number(words, keyword, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    } else if (keyword == "DWIDTH") {
      advance = Number(words, keyword, -kMax, kMax);
    } else if (keyword == "BBX") {
      TGlyphBox read;
      read.width = Number(words, keyword, 0, kMax);
      read.height = Number(words, keyword, 0, kMax);
      read.xOffset = Number(words, keyword, -kMax, kMax);
      read.yOffset = Number(words, keyword, -kMax, kMax);
      box = read;
    } else if (keyword == "STARTCHAR" || keyword == "ENDCHAR" || keyword == "ENDFONT") {
      FailMissing(u"BITMAP");
    }
  }
  if (!code) {
    FailMissing(u"ENCODING");
  }
  if (!box) {
    FailMissing(u"BBX");
  }
  if (!advance) {
    FailMissing(u"DWIDTH");
  }
  box->advance = *advance;

  const std::span<std::uint8_t> rows = builder.AddGlyph(*box);
  builder.AddCode(builder.GlyphCount() - 1, *code);
  const std::size_t rowBytes = TGlyph::RowBytesOf(box->width);
  // The bits past the width are 0 in the font's rows, whatever the file's digits say.
  const std::uint8_t lastMask = TGlyph::LastByteMaskOf(box->width);
  std::string_view line;
  for (std::int32_t row = 0; row < box->height; ++row) {
    if (!lines_.Next(line)) {
      Raise(EFontError(
          FillTemplate(messages::kBdfLineTemplate, {DecimalText(lines_.Number() + 1), messages::kFontCutShort})));
    }
    const std::string_view digits = TrimSpace(line);
    if (digits == "ENDCHAR") {
      Fail(FillTemplate(messages::kFontCountTemplate,
                        {messages::kBdfBitmapRowsName, DecimalText(box->height), DecimalText(row)}));
    }
    if (digits.size() < rowBytes * 2) {
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return HexOf(c) >= 0; })) {
        Fail(messages::kFontShortRow);
      }
      FailValue("BITMAP");
    }
    // Digits past the row's bytes (a row padded further) are read over, but must be hex.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return HexOf(c) >= 0; })) {
      FailValue("BITMAP");
    }
    const std::span<std::uint8_t> out = rows.subspan(static_cast<std::size_t>(row) * rowBytes, rowBytes);
    for (std::size_t i = 0; i < rowBytes; ++i) {
      out[i] = static_cast<std::uint8_t>((HexOf(digits[2 * i]) << 4) | HexOf(digits[2 * i + 1]));
    }
    if (rowBytes > 0) {
      out[rowBytes - 1] &= lastMask;
    }
  }
  NeedStatement(words, keyword);
  if (keyword != "ENDCHAR") {
    FailMissing(u"ENDCHAR");
  }
}

}  // namespace

std::unique_ptr<TBitmapFont> ReadBdfFont(std::span<const std::uint8_t> bytes) { return TBdfReader(bytes).Read(); }

bool IsBdfFont(std::span<const std::uint8_t> bytes) { return TBdfReader(bytes).Starts(); }

}  // namespace zeltra::text

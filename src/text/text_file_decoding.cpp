// A text file's encodings. UTF-8 is read as utf8_text reads it; UTF-16 and Windows-31J
// (cp932) by readers of their own here, all through the one loop of message_lines.h, so
// that line breaks, control characters and the length are checked alike. The cp932
// table is generated (scripts/make-cp932-table.py) from Python's cp932 codec.
#include "text/text_file_decoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/message_lines.h"
#include "text/utf8_reader.h"
#include "text/utf8_text.h"

namespace zeltra::text {
namespace {

struct TCp932Block {
  std::uint16_t first;
  std::uint16_t count;
  bool linear;
  std::uint16_t value;
};

#include "text/cp932_table.inc"

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The bytes of one file at their largest for kMaxMessageChars characters.
struct TFileBound {
  std::size_t perCharacter;  // the most bytes of one character (CR LF: one line break)
  std::size_t mark;          // the byte-order mark's
  std::size_t lastBreak;     // the last line break's, which is dropped
};
constexpr TFileBound kUtf8Bound{.perCharacter = 4, .mark = kUtf8ByteOrderMark.size(), .lastBreak = 2};
constexpr TFileBound kUtf16Bound{.perCharacter = 4, .mark = kUtf16LeMark.size(), .lastBreak = 4};  // a pair; CR LF
constexpr TFileBound kCp932Bound{.perCharacter = 2, .mark = 0, .lastBreak = 2};

constexpr std::size_t BytesOf(const TFileBound& bound) {
  return bound.perCharacter * kMaxMessageChars + bound.mark + bound.lastBreak;
}

[[noreturn]] void RaiseInvalid(std::size_t offset, std::u16string_view encoding) {
  Raise(ETextError(FillTemplate(messages::kTextInvalidEncodingTemplate,
                                {DecimalText(static_cast<std::int64_t>(offset)), encoding})));
}

// UTF-16 code units in either byte order.
class TUtf16Reader {
 public:
  TUtf16Reader(std::string_view bytes, bool bigEndian, std::size_t start)
      : bytes_(bytes), bigEndian_(bigEndian), at_(start) {}

  [[nodiscard]] bool AtEnd() const { return at_ >= bytes_.size(); }
  [[nodiscard]] std::size_t Offset() const { return at_; }

  bool Take(char32_t ascii) {
    if (at_ + 1 < bytes_.size() && UnitAt(at_) == ascii) {
      at_ += 2;
      return true;
    }
    return false;
  }

  // kNotACharacter at a last lone byte and at a surrogate that is not the first of a pair.
  char32_t Read() {
    if (at_ + 1 >= bytes_.size()) {
      at_ = bytes_.size();
      return kNotACharacter;
    }
    const char32_t unit = UnitAt(at_);
    at_ += 2;
    if (unit < 0xD800 || unit >= 0xE000) {
      return unit;
    }
    if (unit >= 0xDC00 || at_ + 1 >= bytes_.size()) {
      return kNotACharacter;
    }
    const char32_t low = UnitAt(at_);
    if (low < 0xDC00 || low >= 0xE000) {
      return kNotACharacter;
    }
    at_ += 2;
    return 0x10000 + ((unit - 0xD800) << 10U) + (low - 0xDC00);
  }

  [[noreturn]] void Fail(std::size_t offset) const { RaiseInvalid(offset, bigEndian_ ? u"UTF-16 BE" : u"UTF-16 LE"); }

 private:
  [[nodiscard]] char32_t UnitAt(std::size_t at) const {
    const auto first = static_cast<unsigned char>(bytes_[at]);
    const auto second = static_cast<unsigned char>(bytes_[at + 1]);
    return bigEndian_ ? (char32_t{first} << 8U) | second : (char32_t{second} << 8U) | first;
  }

  std::string_view bytes_;
  bool bigEndian_;
  std::size_t at_;
};

// The code point of cp932 code `code` (a byte, or lead << 8 | trail), if it has one.
std::optional<char32_t> Cp932Point(std::uint16_t code) {
  const auto after = std::upper_bound(kCp932Blocks.begin(), kCp932Blocks.end(), code,
                                      [](std::uint16_t c, const TCp932Block& block) { return c < block.first; });
  if (after == kCp932Blocks.begin()) {
    return std::nullopt;
  }
  const TCp932Block& block = *std::prev(after);
  const std::size_t index = code - block.first;
  if (index >= block.count) {
    return std::nullopt;
  }
  return static_cast<char32_t>(block.linear ? block.value + index : kCp932Points.at(block.value + index));
}

// Windows-31J: a byte of its own, or a lead byte and a trail byte.
class TCp932Reader : public TByteTextReader {
 public:
  using TByteTextReader::TByteTextReader;

  char32_t Read() {
    const auto lead = static_cast<unsigned char>(bytes_[at_++]);
    if (lead < 0x80) {
      return lead;  // ASCII, as the table has it, without the search
    }
    if (const std::optional<char32_t> single = Cp932Point(lead)) {
      return *single;
    }
    if (at_ >= bytes_.size()) {
      return kNotACharacter;
    }
    const auto trail = static_cast<unsigned char>(bytes_[at_++]);
    return Cp932Point(static_cast<std::uint16_t>(lead << 8U | trail)).value_or(kNotACharacter);
  }

  [[noreturn]] void Fail(std::size_t offset) const { RaiseInvalid(offset, u"cp932"); }
};

std::u32string Utf16Text(std::string_view bytes) {
  const bool bigEndian = bytes.starts_with(kUtf16BeMark);
  // Without a mark, little-endian: Windows, where these files come from, writes UTF-16
  // little-endian only (Notepad's "Unicode"), mark or not.
  TUtf16Reader reader(bytes, bigEndian,
                      bigEndian || bytes.starts_with(kUtf16LeMark) ? kUtf16LeMark.size() : std::size_t{0});
  return MessageLines(reader, toFile, bytes.size());
}

std::u32string Cp932Text(std::string_view bytes) {
  TCp932Reader reader(bytes);
  return MessageLines(reader, toFile, bytes.size());
}

std::u32string AutoText(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) {
    return DecodeMessageText(bytes, toFile);
  }
  if (bytes.starts_with(kUtf16LeMark) || bytes.starts_with(kUtf16BeMark)) {
    return Utf16Text(bytes);
  }
  const std::optional<std::size_t> utf8 = FirstInvalid(TUtf8Reader(bytes));
  if (!utf8) {
    return DecodeMessageText(bytes, toFile);
  }
  const std::optional<std::size_t> cp932 = FirstInvalid(TCp932Reader(bytes));
  if (!cp932) {
    return Cp932Text(bytes);
  }
  Raise(ETextError(
      FillTemplate(messages::kTextInvalidEncodingTemplate, {DecimalText(static_cast<std::int64_t>(*utf8)), u"UTF-8"}) +
      FillTemplate(messages::kTextNotCp932EitherTemplate, {DecimalText(static_cast<std::int64_t>(*cp932))})));
}

}  // namespace

std::size_t MaxTextFileBytes(TTextEncoding encoding) {
  switch (encoding) {
    case teUtf8:
      return BytesOf(kUtf8Bound);
    case teUtf16:
      return BytesOf(kUtf16Bound);
    case teCp932:
      return BytesOf(kCp932Bound);
    case teAuto:
      break;
  }
  return std::max({BytesOf(kUtf8Bound), BytesOf(kUtf16Bound), BytesOf(kCp932Bound)});
}

std::u32string DecodeTextFile(std::string_view bytes, TTextEncoding encoding) {
  switch (encoding) {
    case teUtf8:
      return DecodeMessageText(bytes, toFile);
    case teUtf16:
      return Utf16Text(bytes);
    case teCp932:
      return Cp932Text(bytes);
    case teAuto:
      break;
  }
  return AutoText(bytes);
}

}  // namespace zeltra::text

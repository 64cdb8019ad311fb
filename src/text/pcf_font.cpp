/*
 * Reads an X11 PCF bitmap font into a TBitmapFont. TPcfReader::Read first reads the table of
 * contents into tables_, then finds each table by its type: properties for the charset names and a
 * fallback line height, the accelerators for the line's ascent and descent, then metrics, bitmaps
 * and encodings. Bitmaps need the metrics, and encodings check their glyph indices against the
 * glyphs the builder already holds, so that order must stay. Each table is read through a TTable,
 * a byte cursor over the file from the table's offset in the table's own byte order, and every
 * failure raises EFontError naming the table or the contents. Counts are checked against the bytes
 * left before anything is reserved for them.
 */
#include "text/pcf_font.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_cursor.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"

namespace zeltra::text {
namespace {

// The file's first four bytes, compared by IsPcfFont.
constexpr std::array<std::uint8_t, 4> kPcfMagic{0x01, 'f', 'c', 'p'};

// The table types of the table of contents.
constexpr std::uint32_t kPcfProperties = 1U << 0U;
// Each type is one bit, and Offset compares the whole type word, so an entry whose type has other
// bits set matches none of these.
constexpr std::uint32_t kPcfAccelerators = 1U << 1U;
constexpr std::uint32_t kPcfMetrics = 1U << 2U;
constexpr std::uint32_t kPcfBitmaps = 1U << 3U;
constexpr std::uint32_t kPcfBdfEncodings = 1U << 5U;
constexpr std::uint32_t kPcfBdfAccelerators = 1U << 8U;

// The format word's parts: the layout (its upper bits), the byte and bit order, the
// glyph rows' padding and the unit in which bytes are ordered.
constexpr std::uint32_t kPcfFormatLayout = 0xFFFFFF00U;
// Metrics are compressed only where the layout bits equal exactly this value.
constexpr std::uint32_t kPcfCompressedMetrics = 0x00000100U;
// The byte-order bit sets the order of every field after the format word and, with the bit-order
// bit, how bitmap bytes are rearranged.
constexpr std::uint32_t kPcfByteMsbFirst = 1U << 2U;
constexpr std::uint32_t kPcfBitMsbFirst = 1U << 3U;

// Tables of a file: X11 knows nine kinds; the rest leaves room for repeats.
constexpr std::uint32_t kMaxPcfTables = 64;
// Bytes of a property, an uncompressed and a compressed metric.
constexpr std::size_t kPropertyBytes = 9;
// Five 16-bit fields and a 16-bit attribute word.
constexpr std::size_t kMetricBytes = 12;
// Five bytes, each a value biased by 0x80.
constexpr std::size_t kCompressedMetricBytes = 5;
// An encoding cell holding this has no glyph.
constexpr std::uint16_t kNoGlyph = 0xFFFF;

// For faults of the table of contents or of a table that is missing; faults inside a table go
// through FailTable with its name.
[[noreturn]] void FailContents(std::u16string_view reason) {
  Raise(EFontError(FillTemplate(messages::kPcfContentsTemplate, {reason})));
}

// Only the type and the offset are kept; the format and size words are skipped.
struct TTocEntry {
  std::uint32_t type = 0;
  std::uint32_t offset = 0;
};

[[noreturn]] void FailTable(std::u16string_view name, std::u16string_view reason) {
  Raise(EFontError(FillTemplate(messages::kPcfTableTemplate, {name, reason})));
}

// The file from a table's offset on, which must lie within the file.
std::span<const std::uint8_t> FromOffset(std::span<const std::uint8_t> file, std::uint32_t offset,
                                         std::u16string_view name) {
  // An offset equal to the file size passes with an empty span, so the table's first read then
  // fails as cut short.
  if (offset > file.size()) {
    FailTable(name, messages::kFontCutShort);
  }
  return file.subspan(offset);
}

// One table's fields, in its own byte order, from its offset to the end of the file:
// the size that the table of contents states is not trusted, as X11 does not trust it.
class TTable : public TByteCursor {
 public:
  // Reads past the end of the file fail as cut short, naming this table.
  TTable(std::span<const std::uint8_t> file, std::uint32_t offset, std::u16string_view name)
      : TByteCursor(FromOffset(file, offset, name), boLsbFirst, [name] { FailTable(name, messages::kFontCutShort); }),
        name_(name) {
    // The format word is always least significant byte first; it gives the rest's order.
    format_ = U32();
    // The format word is read least significant byte first before the order is switched for
    // everything after it.
    SetOrder((format_ & kPcfByteMsbFirst) != 0 ? boMsbFirst : boLsbFirst);
  }
  TTable(const TTable&) = delete;
  TTable& operator=(const TTable&) = delete;

  [[noreturn]] void Fail(std::u16string_view reason) const { FailTable(name_, reason); }
  [[noreturn]] void FailValue(std::u16string_view field) const {
    Fail(FillTemplate(messages::kFontValueTemplate, {field}));
  }

  [[nodiscard]] std::uint32_t Format() const { return format_; }

 private:
  // A view: the name must outlive the table, and every caller passes a literal.
  std::u16string_view name_;
  std::uint32_t format_ = 0;
};

struct TMetric {
  std::int32_t leftBearing = 0;
  std::int32_t rightBearing = 0;
  std::int32_t advance = 0;
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
};

struct TProperties {
  std::string registry;
  std::string encoding;
  std::string fontName;  // FONT, the XLFD name
  std::optional<std::int32_t> ascent;
  std::optional<std::int32_t> descent;
};

// Keeps only a view of the bytes, which must outlive the reader; ReadContents must run before any
// Offset lookup.
class TPcfReader {
 public:
  explicit TPcfReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::unique_ptr<TBitmapFont> Read();

 private:
  void ReadContents();
  [[nodiscard]] std::optional<std::uint32_t> Offset(std::uint32_t type) const;
  TProperties ReadProperties() const;
  std::vector<TMetric> ReadMetrics() const;
  void ReadBitmaps(const std::vector<TMetric>& metrics, TBitmapFontBuilder& builder) const;
  void ReadEncodings(TBitmapFontBuilder& builder) const;
  // The accelerators' ascent and descent, where the file has them.
  [[nodiscard]] std::optional<std::pair<std::int32_t, std::int32_t>> ReadAccelerators() const;

  std::span<const std::uint8_t> bytes_;
  std::vector<TTocEntry> tables_;
};

void TPcfReader::ReadContents() {
  if (!IsPcfFont(bytes_)) {
    FailContents(FillTemplate(messages::kFontMissingTemplate, {u"PCF"}));
  }
  // The table of contents is always least significant byte first.
  TByteCursor contents(bytes_, boLsbFirst, [] { FailContents(messages::kFontCutShort); });
  contents.Skip(kPcfMagic.size());
  const std::uint32_t count = contents.U32();
  // The count is capped before reserving, so a huge count cannot allocate.
  if (count > kMaxPcfTables) {
    FailContents(FillTemplate(messages::kFontLimitTemplate, {u"table_count", DecimalText(kMaxPcfTables)}));
  }
  tables_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Type, format, size, offset; the format and the size are the table's own to say.
    const std::uint32_t type = contents.U32();
    // The format and size words are skipped.
    contents.Skip(8);
    tables_.push_back({.type = type, .offset = contents.U32()});
  }
}

// The first entry of a type wins; any repeat of that type is ignored.
std::optional<std::uint32_t> TPcfReader::Offset(std::uint32_t type) const {
  for (const TTocEntry& entry : tables_) {
    if (entry.type == type) {
      return entry.offset;
    }
  }
  return std::nullopt;
}

// A NUL-terminated string of the properties' string block.
std::optional<std::string_view> BlockString(std::span<const std::uint8_t> block, std::uint32_t offset) {
  // An offset outside the block, or a string with no terminating NUL, gives nothing, which the
  // caller reports.
  if (offset >= block.size()) {
    return std::nullopt;
  }
  const std::span<const std::uint8_t> rest = block.subspan(offset);
  const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
  if (end == rest.end()) {
    return std::nullopt;
  }
  // The view points into the file's bytes; ReadProperties copies the strings it keeps.
  return std::string_view(reinterpret_cast<const char*>(rest.data()), static_cast<std::size_t>(end - rest.begin()));
}

TProperties TPcfReader::ReadProperties() const {
  TProperties properties;
  const std::optional<std::uint32_t> offset = Offset(kPcfProperties);
  // A file without properties is not refused: the names stay empty and the ascent and descent
  // absent.
  if (!offset) {
    return properties;
  }
  TTable table(bytes_, *offset, u"PCF_PROPERTIES");
  const std::uint32_t count = table.U32();
  // Name, whether a string, value: read first, as the names lie in the strings after them.
  struct TEntry {
    std::uint32_t name;
    bool isString;
    std::uint32_t value;
  };
  // Compared by division, so count times 9 cannot overflow.
  if (count > table.Remaining() / kPropertyBytes) {
    table.Fail(messages::kFontCutShort);  // before reserving room for them
  }
  std::vector<TEntry> entries;
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t name = table.U32();
    const bool isString = table.U8() != 0;
    entries.push_back({.name = name, .isString = isString, .value = table.U32()});
  }
  // The entries are padded to four bytes: 5 entries take 45 bytes, 5 & 3 is 1, so 3 bytes are
  // skipped to reach 48.
  if ((count & 3U) != 0) {
    table.Skip(4 - (count & 3U));
  }
  const std::uint32_t stringBytes = table.U32();
  const std::span<const std::uint8_t> strings = table.Take(stringBytes);

  for (const TEntry& entry : entries) {
    const std::optional<std::string_view> name = BlockString(strings, entry.name);
    if (!name) {
      table.FailValue(u"name_offset");
    }
    if (entry.isString) {
      const std::optional<std::string_view> text = BlockString(strings, entry.value);
      if (!text) {
        table.FailValue(u"value");
      }
      if (*name == "CHARSET_REGISTRY") {
        properties.registry = *text;
      } else if (*name == "CHARSET_ENCODING") {
        properties.encoding = *text;
      } else if (*name == "FONT") {
        properties.fontName = *text;
      }
    } else {
      // The stored word is reinterpreted as signed, so 0xFFFFFFFE reads as -2.
      const auto number = static_cast<std::int32_t>(entry.value);
      if (*name == "FONT_ASCENT" || *name == "FONT_DESCENT") {
        // Only these two numeric properties are used; every other number is ignored.
        if (number < -kMaxGlyphDots || number > kMaxGlyphDots) {
          table.FailValue(*name == "FONT_ASCENT" ? u"FONT_ASCENT" : u"FONT_DESCENT");
        }
        (*name == "FONT_ASCENT" ? properties.ascent : properties.descent) = number;
      }
    }
  }
  return properties;
}

std::vector<TMetric> TPcfReader::ReadMetrics() const {
  const std::optional<std::uint32_t> offset = Offset(kPcfMetrics);
  if (!offset) {
    FailContents(FillTemplate(messages::kFontMissingTemplate, {u"PCF_METRICS"}));
  }
  TTable table(bytes_, *offset, u"PCF_METRICS");
  const bool compressed = (table.Format() & kPcfFormatLayout) == kPcfCompressedMetrics;
  // Compressed metrics have a 16-bit count, uncompressed a 32-bit one.
  const std::size_t count = compressed ? table.U16() : table.U32();
  if (count > kMaxFontGlyphs) {
    table.Fail(FillTemplate(messages::kFontLimitTemplate, {u"metrics_count", DecimalText(kMaxFontGlyphs)}));
  }
  // Compared by division, so the byte count cannot overflow.
  if (count > table.Remaining() / (compressed ? kCompressedMetricBytes : kMetricBytes)) {
    table.Fail(messages::kFontCutShort);
  }
  std::vector<TMetric> metrics(count);
  for (TMetric& metric : metrics) {
    if (compressed) {
      // Each byte less 0x80, so 0x80 is 0, 0x7F is -1 and the range is -128 to 127.
      const auto field = [&table] { return static_cast<std::int32_t>(table.U8()) - 0x80; };
      metric.leftBearing = field();
      metric.rightBearing = field();
      metric.advance = field();
      metric.ascent = field();
      metric.descent = field();
    } else {
      metric.leftBearing = table.I16();
      metric.rightBearing = table.I16();
      metric.advance = table.I16();
      metric.ascent = table.I16();
      metric.descent = table.I16();
      table.U16();  // the attributes
    }
    // With left bearing -1 and right 5 the width is 6; with ascent 8 and descent 2 the height is
    // 10; both must lie in 0 to kMaxGlyphDots.
    const std::int32_t width = metric.rightBearing - metric.leftBearing;
    const std::int32_t height = metric.ascent + metric.descent;
    if (width < 0 || width > kMaxGlyphDots) {
      table.FailValue(u"right_side_bearing");
    }
    if (height < 0 || height > kMaxGlyphDots) {
      table.FailValue(u"character_descent");
    }
    if (metric.leftBearing < -kMaxGlyphDots || metric.leftBearing > kMaxGlyphDots) {
      table.FailValue(u"left_side_bearing");
    }
    if (metric.descent < -kMaxGlyphDots || metric.descent > kMaxGlyphDots) {
      table.FailValue(u"character_descent");
    }
    if (metric.advance < -kMaxGlyphDots || metric.advance > kMaxGlyphDots) {
      table.FailValue(u"character_width");
    }
  }
  return metrics;
}

// Swaps nibbles, then bit pairs, then single bits: 0x01 becomes 0x10, then 0x40, then 0x80.
std::uint8_t ReversedBits(std::uint8_t byte) {
  unsigned b = byte;
  b = ((b & 0xF0U) >> 4U) | ((b & 0x0FU) << 4U);
  b = ((b & 0xCCU) >> 2U) | ((b & 0x33U) << 2U);
  b = ((b & 0xAAU) >> 1U) | ((b & 0x55U) << 1U);
  return static_cast<std::uint8_t>(b);
}

void TPcfReader::ReadBitmaps(const std::vector<TMetric>& metrics, TBitmapFontBuilder& builder) const {
  const std::optional<std::uint32_t> offset = Offset(kPcfBitmaps);
  if (!offset) {
    FailContents(FillTemplate(messages::kFontMissingTemplate, {u"PCF_BITMAPS"}));
  }
  TTable table(bytes_, *offset, u"PCF_BITMAPS");
  const std::uint32_t format = table.Format();
  const std::uint32_t count = table.U32();
  // The bitmaps table must hold exactly one glyph for each metric.
  if (count != metrics.size()) {
    table.Fail(FillTemplate(messages::kFontCountTemplate, {u"glyph_count", DecimalText(count),
                                                           DecimalText(static_cast<std::int64_t>(metrics.size()))}));
  }
  // Four bytes for each glyph offset, checked before the vector is made.
  if (count > table.Remaining() / 4) {
    table.Fail(messages::kFontCutShort);
  }
  std::vector<std::uint32_t> offsets(count);
  for (std::uint32_t& glyphOffset : offsets) {
    glyphOffset = table.U32();
  }
  // One data size for each padding of 1, 2, 4 and 8 bytes; only the one for this file's padding is
  // used.
  std::array<std::uint32_t, 4> sizes{};
  for (std::uint32_t& size : sizes) {
    size = table.U32();
  }
  const std::uint32_t padCode = format & 3U;
  // Pad code 2 takes sizes[2] as the data's length and pads rows to 4 bytes.
  const std::span<const std::uint8_t> data = table.Take(sizes[padCode]);
  const std::size_t pad = std::size_t{1} << padCode;
  // Bits 4 and 5 give a unit of 1, 2, 4 or 8 bytes.
  const std::size_t unit = std::size_t{1} << ((format >> 4U) & 3U);
  const bool bitMsbFirst = (format & kPcfBitMsbFirst) != 0;
  const bool byteMsbFirst = (format & kPcfByteMsbFirst) != 0;
  // Where the orders differ, the leftmost byte of each unit is its last.
  const bool swapUnits = bitMsbFirst != byteMsbFirst && unit > 1;

  std::size_t rowTotal = 0;
  for (std::size_t glyph = 0; glyph < count; ++glyph) {
    const TMetric& metric = metrics[glyph];
    const TGlyphBox box{.width = metric.rightBearing - metric.leftBearing,
                        .height = metric.ascent + metric.descent,
                        .xOffset = metric.leftBearing,
                        .yOffset = -metric.descent,
                        .advance = metric.advance};
    // Each file row is rowBytes rounded up to the padding: with rowBytes 2 and pad 4 the stride is
    // 4.
    const std::size_t rowBytes = TGlyph::RowBytesOf(box.width);
    const std::size_t stride = (rowBytes + pad - 1) / pad * pad;
    const auto height = static_cast<std::size_t>(box.height);
    // Swapping bytes within units needs every row to be whole units.
    if (swapUnits && stride % unit != 0) {
      table.FailValue(u"format");
    }
    // Within kMaxGlyphDots: the product stays small.
    if (offsets[glyph] > data.size() || stride * height > data.size() - offsets[glyph]) {
      table.FailValue(u"offsets");
    }
    // Glyphs may share their rows in the file, but not here: what they take is bounded.
    rowTotal += rowBytes * height;
    if (rowTotal > kMaxFontFileBytes) {
      table.Fail(FillTemplate(messages::kFontLimitTemplate, {u"bitmap", DecimalText(kMaxFontFileBytes)}));
    }
    // The loop below writes height rows of rowBytes bytes each into what AddGlyph returns.
    const std::span<std::uint8_t> rows = builder.AddGlyph(box);
    const std::uint8_t lastMask = TGlyph::LastByteMaskOf(box.width);
    for (std::size_t row = 0; row < height; ++row) {
      const std::span<const std::uint8_t> in = data.subspan(offsets[glyph] + row * stride, stride);
      const std::span<std::uint8_t> out = rows.subspan(row * rowBytes, rowBytes);
      for (std::size_t i = 0; i < rowBytes; ++i) {
        // With a unit of 4, output bytes 0, 1, 2, 3 read input bytes 3, 2, 1, 0, and i = 5 reads
        // byte 6.
        const std::size_t at = swapUnits ? (i / unit * unit) + (unit - 1 - i % unit) : i;
        // Output bytes are always most significant bit first, so least-significant-first bytes are
        // reversed.
        out[i] = bitMsbFirst ? in[at] : ReversedBits(in[at]);
      }
      if (rowBytes > 0) {
        // Only the bits LastByteMaskOf allows for this width stay in each row's last byte.
        out[rowBytes - 1] &= lastMask;
      }
    }
  }
}

void TPcfReader::ReadEncodings(TBitmapFontBuilder& builder) const {
  const std::optional<std::uint32_t> offset = Offset(kPcfBdfEncodings);
  if (!offset) {
    FailContents(FillTemplate(messages::kFontMissingTemplate, {u"PCF_BDF_ENCODINGS"}));
  }
  TTable table(bytes_, *offset, u"PCF_BDF_ENCODINGS");
  // The fields in file order: byte 2's range, byte 1's range, then the default character, which is
  // not used.
  const std::int32_t min2 = table.I16();
  const std::int32_t max2 = table.I16();
  const std::int32_t min1 = table.I16();
  const std::int32_t max1 = table.I16();
  table.I16();  // the default character
  // Both ranges must be ordered and within 0 to 255.
  if (min2 < 0 || min2 > max2 || max2 > 0xFF) {
    table.FailValue(u"max_char_or_byte2");
  }
  if (min1 < 0 || min1 > max1 || max1 > 0xFF) {
    table.FailValue(u"max_byte1");
  }
  // Cells run row by row over byte 1, each row holding every byte 2 value: min2 0x20, max2 0x7E
  // and min1 0, max1 1 give 95 columns and 190 cells of 2 bytes each.
  const auto columns = static_cast<std::size_t>(max2 - min2 + 1);
  const std::size_t cells = columns * static_cast<std::size_t>(max1 - min1 + 1);
  if (cells > table.Remaining() / 2) {
    table.Fail(messages::kFontCutShort);
  }
  for (std::size_t cell = 0; cell < cells; ++cell) {
    const std::uint16_t glyph = table.U16();
    if (glyph == kNoGlyph) {
      continue;
    }
    // The builder already holds every glyph from ReadBitmaps, so this bounds each index.
    if (glyph >= builder.GlyphCount()) {
      table.FailValue(u"glyphindeces");
    }
    // The code is byte1 << 8 | byte2: in the example above cell 100 gives byte1 1 and byte2 0x25,
    // code 0x0125.
    const auto byte1 = static_cast<std::int64_t>(cell / columns) + min1;
    const auto byte2 = static_cast<std::int64_t>(cell % columns) + min2;
    builder.AddCode(glyph, (byte1 << 8) | byte2);
  }
}

std::optional<std::pair<std::int32_t, std::int32_t>> TPcfReader::ReadAccelerators() const {
  // The BDF accelerators are tried first; the first table present decides, and bad values in it
  // fail rather than falling back to the other.
  for (const auto& [type, name] : {std::pair{kPcfBdfAccelerators, std::u16string_view(u"BDF_ACCELERATORS")},
                                   std::pair{kPcfAccelerators, std::u16string_view(u"PCF_ACCELERATORS")}}) {
    const std::optional<std::uint32_t> offset = Offset(type);
    if (!offset) {
      continue;
    }
    TTable table(bytes_, *offset, name);
    // The eight bytes of flags come before the 32-bit ascent and descent.
    table.Skip(8);  // the flags
    const std::int32_t ascent = table.I32();
    const std::int32_t descent = table.I32();
    if (ascent < -kMaxGlyphDots || ascent > kMaxGlyphDots) {
      table.FailValue(u"fontAscent");
    }
    if (descent < -kMaxGlyphDots || descent > kMaxGlyphDots) {
      table.FailValue(u"fontDescent");
    }
    return std::pair{ascent, descent};
  }
  return std::nullopt;
}

std::unique_ptr<TBitmapFont> TPcfReader::Read() {
  ReadContents();
  const TProperties properties = ReadProperties();
  // The charset comes from the properties, which may be empty where the file has none.
  const TFontCharset charset = CharsetOfFont(properties.registry, properties.encoding, properties.fontName);
  std::optional<std::pair<std::int32_t, std::int32_t>> line = ReadAccelerators();
  // Without accelerators the properties must give both FONT_ASCENT and FONT_DESCENT; otherwise the
  // missing accelerators are reported.
  if (!line) {
    if (!properties.ascent || !properties.descent) {
      FailContents(FillTemplate(messages::kFontMissingTemplate, {u"PCF_ACCELERATORS"}));
    }
    line = std::pair{*properties.ascent, *properties.descent};
  }
  const std::vector<TMetric> metrics = ReadMetrics();
  // The rows take no more than the file holds: ReadBitmaps checks each glyph's within it.
  TBitmapFontBuilder builder(charset, metrics.size(), bytes_.size());
  ReadBitmaps(metrics, builder);
  ReadEncodings(builder);
  // The glyphs and codes are finished with the line's ascent and descent.
  return builder.Finish(line->first, line->second);
}

}  // namespace

// Only the four magic bytes are checked; any shorter input is not PCF.
bool IsPcfFont(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPcfMagic.size() && std::equal(kPcfMagic.begin(), kPcfMagic.end(), bytes.begin());
}

// A fresh reader for each call, so no table of contents is kept between files.
std::unique_ptr<TBitmapFont> ReadPcfFont(std::span<const std::uint8_t> bytes) { return TPcfReader(bytes).Read(); }

}  // namespace zeltra::text

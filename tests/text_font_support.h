// Fonts made in the tests: PCF files built from glyphs drawn as text, in any of the
// byte orders, bit orders, paddings and units the format allows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltra::text::testing {

// A glyph as PCF_METRICS has it, its rows drawn with '#' for ink and '.' for none,
// each rightBearing - leftBearing wide.
struct TPcfGlyphSpec {
  // BuildPcf splits this into byte1 (encoding >> 8) and byte2 (encoding & 0xFF) for
  // PCF_BDF_ENCODINGS. Where two glyphs share an encoding, the later glyph gets the cell.
  std::int32_t encoding = 0;  // byte1 * 256 + byte2
  std::int32_t leftBearing = 0;
  // rightBearing - leftBearing is the pixel width that sets each row's stride in PCF_BITMAPS.
  std::int32_t rightBearing = 0;
  std::int32_t advance = 0;
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  // Only '#' sets ink, so any other character is blank. A row shorter than the stride is blank
  // past its end. The number of rows is not checked against ascent + descent.
  std::vector<std::string> rows;
};

// The defaults give MSB-first bytes and bits, rows padded to 4 bytes, 1-byte units and
// uncompressed metrics.
struct TPcfOptions {
  bool msbBytes = true;
  bool msbBits = true;
  // For example, 2 pads each row to 4 bytes. The code also goes into the format's low two bits and
  // chooses which of the four bitmap-size fields holds the data size.
  std::uint32_t padCode = 2;   // rows padded to 1 << padCode bytes
  // Shifted left by 4 into the format word. For example, 1 means 2-byte units, and each unit's
  // bytes follow the byte order.
  std::uint32_t unitCode = 0;  // bytes ordered in units of 1 << unitCode
  // Sets 0x100 in the metrics table's format only. The count is then written as 16 bits and each
  // field as one byte offset by 0x80.
  bool compressedMetrics = false;
  std::string registry = "ISO10646";  // empty: no CHARSET_REGISTRY at all
  // Written only together with CHARSET_REGISTRY, so an empty registry drops this as well.
  std::string encoding = "1";
  std::string fontName;  // empty: no FONT property
  // Written as an integer property only when set. A negative value is stored as its 32-bit two's
  // complement.
  std::optional<std::int32_t> propertyAscent;
  std::optional<std::int32_t> propertyDescent;
  // The accelerators that the file has, with their ascent and descent.
  std::optional<std::pair<std::int32_t, std::int32_t>> bdfAccelerators = std::pair{8, 2};
  // Unset by default, so only the BDF accelerators table (type 1 << 8) is written. Each set table
  // (PCF_ACCELERATORS is type 1 << 1) holds this ascent and descent.
  std::optional<std::pair<std::int32_t, std::int32_t>> pcfAccelerators;
  // Added to the table of contents' size of the last table, as Debian's files state it.
  std::uint32_t lastTableExtra = 0;
  // Glyph count of PCF_BITMAPS, where it should contradict PCF_METRICS.
  std::optional<std::uint32_t> bitmapCount;
};

// Appends integers to bytes in the byte order given at construction.
class TBytesOut {
 public:
  // msbFirst true writes the most significant byte first.
  explicit TBytesOut(bool msbFirst) : msb_(msbFirst) {}
  // Keeps only the low 8 bits, so callers can pass shifted values without masking them.
  void U8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v & 0xFFU)); }
  void U16(std::uint32_t v) {
    if (msb_) {
      U8(v >> 8U);
      U8(v);
    } else {
      U8(v);
      U8(v >> 8U);
    }
  }
  void U32(std::uint32_t v) {
    if (msb_) {
      U8(v >> 24U);
      U8(v >> 16U);
      U8(v >> 8U);
      U8(v);
    } else {
      U8(v);
      U8(v >> 8U);
      U8(v >> 16U);
      U8(v >> 24U);
    }
  }
  // Writes one word least-significant-byte first whatever the order, then restores the order. Each
  // table's format word is written this way because the reader learns the byte order from that
  // word's own bits.
  void LsbU32(std::uint32_t v) {
    const bool keep = msb_;
    msb_ = false;
    U32(v);
    msb_ = keep;
  }
  // Two's complement in 16 bits, so -1 becomes 0xFFFF.
  void Signed16(std::int32_t v) { U16(static_cast<std::uint32_t>(v) & 0xFFFFU); }
  void Signed32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  std::vector<std::uint8_t> bytes;

 private:
  bool msb_;
};

// Builds a whole PCF file in memory from the glyphs, one table at a time: properties, then
// whichever accelerator tables are set, metrics, bitmaps and encodings, then the little-endian
// header and table of contents. Every table except metrics carries the same format word.
inline std::vector<std::uint8_t> BuildPcf(const std::vector<TPcfGlyphSpec>& glyphs, const TPcfOptions& options) {
  // 4 marks MSB byte order and 8 marks MSB bit order.
  const std::uint32_t orders = (options.msbBytes ? 4U : 0U) | (options.msbBits ? 8U : 0U);
  // With the defaults this is 4 | 8 | 2 | 0 = 0x0E.
  const std::uint32_t format = orders | options.padCode | (options.unitCode << 4U);
  struct TTableOut {
    std::uint32_t type;
    std::uint32_t format;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<TTableOut> tables;

  {  // PCF_PROPERTIES
    TBytesOut out(options.msbBytes);
    out.LsbU32(format);
    std::string strings;
    struct TProp {
      std::uint32_t name;
      bool isString;
      std::uint32_t value;
    };
    std::vector<TProp> props;
    // Appends the text with its NUL to the string pool and returns where it starts.
    // "CHARSET_REGISTRY" lands at 0 and the next string at 17.
    const auto add = [&strings](std::string_view text) {
      const auto at = static_cast<std::uint32_t>(strings.size());
      strings += text;
      strings.push_back('\0');
      return at;
    };
    if (!options.registry.empty()) {
      props.push_back({add("CHARSET_REGISTRY"), true, add(options.registry)});
      props.push_back({add("CHARSET_ENCODING"), true, add(options.encoding)});
    }
    if (!options.fontName.empty()) {
      props.push_back({add("FONT"), true, add(options.fontName)});
    }
    if (options.propertyAscent) {
      props.push_back({add("FONT_ASCENT"), false, static_cast<std::uint32_t>(*options.propertyAscent)});
    }
    if (options.propertyDescent) {
      props.push_back({add("FONT_DESCENT"), false, static_cast<std::uint32_t>(*options.propertyDescent)});
    }
    // Always added, so the property count is never zero.
    props.push_back({add("FAMILY_NAME"), true, add("Test")});
    out.U32(static_cast<std::uint32_t>(props.size()));
    // Each property takes 9 bytes: the name's offset, a string flag, then a string offset or the
    // integer itself.
    for (const TProp& prop : props) {
      out.U32(prop.name);
      out.U8(prop.isString ? 1 : 0);
      out.U32(prop.value);
    }
    // Pads the property count up to a multiple of 4 with zero bytes: 3 properties add 1 byte, 5
    // add 3.
    for (std::size_t i = props.size(); i % 4 != 0; ++i) {
      out.U8(0);
    }
    out.U32(static_cast<std::uint32_t>(strings.size()));
    for (const char c : strings) {
      out.U8(static_cast<std::uint8_t>(c));
    }
    tables.push_back({1U << 0U, format, out.bytes});
  }

  for (const auto& [type, accelerators] :
       {std::pair{1U << 8U, options.bdfAccelerators}, std::pair{1U << 1U, options.pcfAccelerators}}) {
    if (!accelerators) {
      continue;
    }
    TBytesOut out(options.msbBytes);
    out.LsbU32(format);
    // The eight flag bytes, all zero.
    for (int i = 0; i < 8; ++i) {
      out.U8(0);
    }
    out.Signed32(accelerators->first);
    out.Signed32(accelerators->second);
    out.Signed32(0);  // maxOverlap
    // Twelve 16-bit zeros: the minbounds and maxbounds metrics, six fields each.
    for (int i = 0; i < 12; ++i) {
      out.Signed16(0);  // minbounds, maxbounds
    }
    tables.push_back({type, format, out.bytes});
  }

  {  // PCF_METRICS
    TBytesOut out(options.msbBytes);
    const std::uint32_t metricsFormat = format | (options.compressedMetrics ? 0x100U : 0U);
    out.LsbU32(metricsFormat);
    if (options.compressedMetrics) {
      out.U16(static_cast<std::uint32_t>(glyphs.size()));
    } else {
      out.U32(static_cast<std::uint32_t>(glyphs.size()));
    }
    for (const TPcfGlyphSpec& glyph : glyphs) {
      for (const std::int32_t field :
           {glyph.leftBearing, glyph.rightBearing, glyph.advance, glyph.ascent, glyph.descent}) {
        if (options.compressedMetrics) {
          // For example, -1 is written as 0x7F and 2 as 0x82, so only fields in -128..127 survive.
          out.U8(static_cast<std::uint32_t>(field + 0x80));
        } else {
          out.Signed16(field);
        }
      }
      if (!options.compressedMetrics) {
        // The attributes field, always zero.
        out.U16(0);
      }
    }
    tables.push_back({1U << 2U, metricsFormat, out.bytes});
  }

  {  // PCF_BITMAPS: each unit's pixels as a number, its leftmost pixel at the bit
     // that the bit order names, written in the byte order.
    const std::size_t pad = std::size_t{1} << options.padCode;
    const std::size_t unit = std::size_t{1} << options.unitCode;
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> offsets;
    for (const TPcfGlyphSpec& glyph : glyphs) {
      offsets.push_back(static_cast<std::uint32_t>(data.size()));
      const auto width = static_cast<std::size_t>(glyph.rightBearing - glyph.leftBearing);
      // The row's bytes rounded up to the pad. Width 9 with pad 4 gives (2 + 3) / 4 * 4 = 4, and
      // width 0 gives 0, so those rows write nothing.
      const std::size_t stride = ((width + 7) / 8 + pad - 1) / pad * pad;
      for (const std::string& row : glyph.rows) {
        for (std::size_t start = 0; start < stride; start += unit) {
          std::uint64_t value = 0;
          const std::size_t bits = unit * 8;
          for (std::size_t bit = 0; bit < bits; ++bit) {
            // The pixel's column. Pixels beyond the row string's end stay blank.
            const std::size_t x = start * 8 + bit;
            if (x < row.size() && row[x] == '#') {
              // With MSB bit order the leftmost pixel takes the unit's top bit. In a 1-byte unit
              // the first pixel is 0x80.
              value |= std::uint64_t{1} << (options.msbBits ? bits - 1 - bit : bit);
            }
          }
          for (std::size_t byte = 0; byte < unit; ++byte) {
            // With 1-byte units the shift is always 0, so the byte order leaves the bitmap data
            // unchanged.
            const std::size_t shift = options.msbBytes ? (unit - 1 - byte) * 8 : byte * 8;
            data.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFU));
          }
        }
      }
    }
    TBytesOut out(options.msbBytes);
    out.LsbU32(format);
    // A count set apart from the glyph list lets the bitmaps table contradict PCF_METRICS.
    out.U32(options.bitmapCount.value_or(static_cast<std::uint32_t>(glyphs.size())));
    for (const std::uint32_t offset : offsets) {
      out.U32(offset);
    }
    // One size field for each possible pad code. Only the field matching padCode holds the data's
    // length; the others are 0.
    for (std::uint32_t code = 0; code < 4; ++code) {
      out.U32(code == options.padCode ? static_cast<std::uint32_t>(data.size()) : 0U);
    }
    out.bytes.insert(out.bytes.end(), data.begin(), data.end());
    tables.push_back({1U << 3U, format, out.bytes});
  }

  {  // PCF_BDF_ENCODINGS
    // With no glyphs the minimum stays above the maximum, so the header is written as 0xFF, 0,
    // 0xFF, 0 and the cell loops never run.
    std::int32_t min1 = 0xFF, max1 = 0, min2 = 0xFF, max2 = 0;
    for (const TPcfGlyphSpec& glyph : glyphs) {
      min1 = std::min(min1, glyph.encoding >> 8);
      max1 = std::max(max1, glyph.encoding >> 8);
      min2 = std::min(min2, glyph.encoding & 0xFF);
      max2 = std::max(max2, glyph.encoding & 0xFF);
    }
    TBytesOut out(options.msbBytes);
    out.LsbU32(format);
    // The header order is byte2's range, then byte1's range, then a default character of 0.
    out.Signed16(min2);
    out.Signed16(max2);
    out.Signed16(min1);
    out.Signed16(max1);
    out.Signed16(0);
    for (std::int32_t byte1 = min1; byte1 <= max1; ++byte1) {
      for (std::int32_t byte2 = min2; byte2 <= max2; ++byte2) {
        // 0xFFFF marks a cell that has no glyph.
        std::uint32_t index = 0xFFFF;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
          if (glyphs[i].encoding == byte1 * 256 + byte2) {
            index = static_cast<std::uint32_t>(i);
          }
        }
        out.U16(index);
      }
    }
    tables.push_back({1U << 5U, format, out.bytes});
  }

  // The PCF header and table of contents are always least significant byte first, whatever the
  // tables use.
  TBytesOut file(false);
  for (const std::uint32_t byte : {0x01U, 0x66U, 0x63U, 0x70U}) {  // "\1fcp"
    file.U8(byte);
  }
  file.U32(static_cast<std::uint32_t>(tables.size()));
  // Tables start after the 8-byte header and 16 bytes per entry. The five tables of the defaults
  // start at 88.
  std::uint32_t offset = 8 + 16 * static_cast<std::uint32_t>(tables.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const TTableOut& table = tables[i];
    // Rounded up to 4, matching the padding written after each table so that the offsets line up.
    const auto size = static_cast<std::uint32_t>((table.bytes.size() + 3) / 4 * 4);
    file.U32(table.type);
    file.U32(table.format);
    // Only the stated size grows; the bytes written stay as they are.
    file.U32(size + (i + 1 == tables.size() ? options.lastTableExtra : 0U));
    file.U32(offset);
    offset += size;
  }
  for (const TTableOut& table : tables) {
    file.bytes.insert(file.bytes.end(), table.bytes.begin(), table.bytes.end());
    while (file.bytes.size() % 4 != 0) {
      file.bytes.push_back(0);
    }
  }
  return file.bytes;
}

}  // namespace zeltra::text::testing

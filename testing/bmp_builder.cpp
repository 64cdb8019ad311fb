/*
 * Builds BMP files and the display data expected from them, for the tests. A TPicture holds
 * colours row by row, with red in the low byte, green in the next and blue in the third, as Red,
 * Green and Blue read them. EncodeBmp writes such a picture in the storage, header size, row order
 * and masks a TBmpOptions asks for, using TBytes to append little-endian fields.
 * ExpectedDisplayData gives the text the picture should convert to. LosslessVariants lists named
 * option sets for EncodeBmp, and InfoHeaderFile writes a bare 40-byte header for callers to
 * finish.
 */
#include "testing/bmp_builder.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <stdexcept>

namespace zeltra::test {

// Pixels are stored row-major, width times height entries, each set to `fill`.
TPicture::TPicture(std::int32_t w, std::int32_t h, std::uint32_t fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

// The flat index y * width + x is checked by vector::at against the whole vector, which throws
// std::out_of_range past its end.
std::uint32_t& TPicture::At(std::int32_t x, std::int32_t y) {
  return pixels.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
}

std::uint32_t TPicture::At(std::int32_t x, std::int32_t y) const {
  return pixels.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
}

// Writes only the variant's name.
void PrintTo(const TBmpVariant& variant, std::ostream* out) { *out << variant.name; }

// Builds a width x height picture that cycles through sixteen colours, so that neighbouring pixels
// mostly differ.
TPicture SamplePicture(std::int32_t width, std::int32_t height) {
  // The eight lit combinations, and faint values that must light the LED all the same.
  static constexpr std::array<std::uint32_t, 16> kColours{kBlack,   kRed,     kGreen,   kBlue,    kWhite,   0xFFFF00,
                                                          0xFF00FF, 0x00FFFF, 0x000001, 0x800000, 0x000100, 0x010101,
                                                          0x808080, 0x7F0000, 0x00007F, 0x100810};
  TPicture picture(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      // For example, x = 1 and y = 2 give 3 + 10 + 2 % 7 = 15, so the pixel is kColours[15],
      // 0x100810.
      const auto index = static_cast<std::size_t>(x * 3 + y * 5 + (x * y) % 7) % kColours.size();
      picture.At(x, y) = kColours[index];
    }
  }
  return picture;
}

// Only the low byte of `value` is kept; the larger writers below build on this one.
TBytes& TBytes::U8(std::uint32_t value) {
  data_.push_back(static_cast<std::uint8_t>(value & 0xFFU));
  return *this;
}

// Little-endian: U16(0x1234) appends 0x34, then 0x12, and U32 likewise appends the low half first.
TBytes& TBytes::U16(std::uint32_t value) { return U8(value).U8(value >> 8U); }

TBytes& TBytes::U32(std::uint32_t value) { return U16(value).U16(value >> 16U); }

TBytes& TBytes::Append(const std::vector<std::uint8_t>& bytes) {
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return *this;
}

TBytes& TBytes::Zeros(std::size_t count) {
  data_.insert(data_.end(), count, 0);
  return *this;
}

namespace {
std::uint8_t Red(std::uint32_t c) { return static_cast<std::uint8_t>(c & 0xFFU); }
std::uint8_t Green(std::uint32_t c) { return static_cast<std::uint8_t>((c >> 8U) & 0xFFU); }
std::uint8_t Blue(std::uint32_t c) { return static_cast<std::uint8_t>((c >> 16U) & 0xFFU); }

// A channel value placed under a contiguous mask, narrowed or widened so that 0 stays
// 0 and any other value stays non-zero.
std::uint32_t UnderMask(std::uint8_t value, std::uint32_t mask) {
  if (mask == 0 || value == 0) {
    return 0;
  }
  const int shift = __builtin_ctz(mask);
  const int width = __builtin_popcount(mask);
  // With a 5-bit mask, 0x80 >> 3 gives 16, while 0x01 >> 3 gives 0 and is raised to 1. A 10-bit
  // mask shifts left by 2.
  std::uint32_t scaled = width >= 8 ? static_cast<std::uint32_t>(value) << (width - 8)
                                    : std::max(1U, static_cast<std::uint32_t>(value) >> (8 - width));
  return (scaled << shift) & mask;
}

// Every storage not listed, the 32-bit ones, falls to 32.
int BitCount(TStorage storage) {
  switch (storage) {
    case TStorage::bits1:
      return 1;
    case TStorage::bits4:
    case TStorage::rle4:
      return 4;
    case TStorage::bits8:
    case TStorage::rle8:
      return 8;
    case TStorage::bits16:
    case TStorage::bits16BitFields:
      return 16;
    case TStorage::bits24:
      return 24;
    default:
      return 32;
  }
}

// The BMP compression codes: 1 for RLE8, 2 for RLE4 and 3 for bit fields; 0 means none.
std::uint32_t Compression(TStorage storage) {
  switch (storage) {
    case TStorage::rle8:
      return 1;
    case TStorage::rle4:
      return 2;
    case TStorage::bits16BitFields:
    case TStorage::bits32BitFields:
      return 3;
    default:
      return 0;
  }
}

// Encoded runs of equal indices and absolute runs of three or more, each row closed by
// an end of line and the last by the end of the bitmap.
std::vector<std::uint8_t> RunLengthRow(const std::vector<std::uint8_t>& row, bool fourBit) {
  TBytes out;
  std::size_t x = 0;
  while (x < row.size()) {
    std::size_t run = 1;
    // A run stops at 255, the largest count one byte holds.
    while (x + run < row.size() && run < 255 && row[x + run] == row[x]) {
      ++run;
    }
    if (run >= 2) {
      // An encoded run is a count and a value. In 4-bit the index fills both nibbles, so every
      // pixel of the run reads the same.
      out.U8(static_cast<std::uint32_t>(run)).U8(fourBit ? static_cast<std::uint32_t>(row[x] << 4U | row[x]) : row[x]);
      x += run;
      continue;
    }
    std::size_t literal = 1;
    // The literal grows until the next two indices are equal, since those pixels start a run.
    while (x + literal < row.size() && literal < 255 &&
           !(x + literal + 1 < row.size() && row[x + literal] == row[x + literal + 1])) {
      ++literal;
    }
    // Absolute mode needs at least three pixels, because counts 0 to 2 after a zero byte are
    // escapes. Shorter literals are written as runs of one, with a 4-bit index in the high nibble.
    if (literal < 3) {
      for (std::size_t i = 0; i < literal; ++i) {
        out.U8(1).U8(fourBit ? static_cast<std::uint32_t>(row[x + i] << 4U) : row[x + i]);
      }
    } else {
      out.U8(0).U8(static_cast<std::uint32_t>(literal));
      std::size_t bytes = 0;
      // In 4-bit, two indices share a byte, high nibble first. An odd count leaves the last low
      // nibble zero.
      for (std::size_t i = 0; i < literal; i += fourBit ? 2 : 1) {
        const std::uint32_t second = fourBit && i + 1 < literal ? row[x + i + 1] : 0;
        out.U8(fourBit ? static_cast<std::uint32_t>(row[x + i] << 4U) | second : row[x + i]);
        ++bytes;
      }
      // An absolute run's bytes are padded to an even count.
      if (bytes % 2 != 0) {
        out.U8(0);
      }
    }
    x += literal;
  }
  // No end-of-line codes are written here; EncodeBmp adds them between rows and the end-of-bitmap
  // code after the last.
  return out.Data();
}
}  // namespace

std::vector<std::uint8_t> EncodeBmp(const TPicture& picture, const TBmpOptions& options) {
  const int bitCount = BitCount(options.storage);
  const std::uint32_t compression = Compression(options.storage);
  const bool core = options.headerSize == 12;

  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> indices;
  // The palette lists colours in order of first appearance, and each pixel's index is its position
  // there.
  if (bitCount <= 8) {
    for (const std::uint32_t colour : picture.pixels) {
      auto found = std::find(palette.begin(), palette.end(), colour);
      if (found == palette.end()) {
        palette.push_back(colour);
        found = palette.end() - 1;
      }
      indices.push_back(static_cast<std::uint8_t>(found - palette.begin()));
    }
    // SamplePicture's sixteen colours exactly fill a 4-bit table, but they are too many for 1-bit.
    if (palette.size() > (1U << static_cast<unsigned>(bitCount))) {
      throw std::invalid_argument("too many colours for the bit count");
    }
    if (core) {
      // A core header has no colours-used field: its table is always full.
      palette.resize(1U << static_cast<unsigned>(bitCount), kBlack);
    }
  }
  const bool bitFields = compression == 3;
  std::uint32_t redMask = options.redMask;
  std::uint32_t greenMask = options.greenMask;
  std::uint32_t blueMask = options.blueMask;
  // Without bit fields the options' masks are ignored: 16-bit uses 5-5-5 and 32-bit uses 8-8-8.
  if (!bitFields) {
    redMask = bitCount == 16 ? 0x7C00U : 0xFF0000U;
    greenMask = bitCount == 16 ? 0x03E0U : 0x00FF00U;
    blueMask = bitCount == 16 ? 0x001FU : 0x0000FFU;
  }

  // Pixel data, rows in file order.
  TBytes pixels;
  for (std::int32_t fileRow = 0; fileRow < picture.height; ++fileRow) {
    // Bottom-up files store the picture's last row first.
    const std::int32_t y = options.topDown ? fileRow : picture.height - 1 - fileRow;
    const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
    if (compression == 1 || compression == 2) {
      const std::vector<std::uint8_t> row(
          indices.begin() + static_cast<std::ptrdiff_t>(start),
          indices.begin() + static_cast<std::ptrdiff_t>(start + static_cast<std::size_t>(picture.width)));
      pixels.Append(RunLengthRow(row, compression == 2));
      // The last row gets no end of line here, because end of bitmap (0, 1) at the end closes it.
      if (fileRow + 1 < picture.height) {
        pixels.U8(0).U8(0);
      }
      continue;
    }
    const std::size_t rowStart = pixels.Size();
    std::uint32_t pending = 0;
    int pendingBits = 0;
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const std::uint32_t colour = picture.At(x, y);
      if (bitCount <= 8) {
        // Indices are packed from the high bits down, a whole byte at a time.
        pending = (pending << static_cast<unsigned>(bitCount)) | indices[start + static_cast<std::size_t>(x)];
        pendingBits += bitCount;
        if (pendingBits == 8) {
          pixels.U8(pending);
          pending = 0;
          pendingBits = 0;
        }
      } else if (bitCount == 24) {
        pixels.U8(Blue(colour)).U8(Green(colour)).U8(Red(colour));
      } else {
        const std::uint32_t value =
            UnderMask(Red(colour), redMask) | UnderMask(Green(colour), greenMask) | UnderMask(Blue(colour), blueMask);
        if (bitCount == 16) {
          pixels.U16(value);
        } else {
          // Without bit fields the fourth byte carries options.alpha; with them, those bits are
          // left to the masks.
          pixels.U32(value | (bitFields ? 0U : static_cast<std::uint32_t>(options.alpha) << 24U));
        }
      }
    }
    // A partly filled byte is left-aligned. At 4 bits, width 3 puts the third index in the high
    // nibble of the second byte.
    if (pendingBits > 0) {
      pixels.U8(pending << static_cast<unsigned>(8 - pendingBits));
    }
    // Rows are padded to four bytes: width 3 at 24 bits gives 9 bytes, padded to 12.
    while ((pixels.Size() - rowStart) % 4 != 0) {
      pixels.U8(0);
    }
  }
  if (compression == 1 || compression == 2) {
    pixels.U8(0).U8(1);
  }

  const std::size_t entrySize = core ? 3 : 4;
  // A 40-byte header with bit fields puts its three masks after the header. Headers over 40 bytes
  // carry them inside (see 942).
  const std::size_t masksAfterHeader = (options.headerSize == 40 && bitFields) ? 12 : 0;
  // For example, 8-bit with a 40-byte header, 16 colours and no gap gives 14 + 40 + 64 = 118.
  const std::size_t offset = 14 + options.headerSize + masksAfterHeader + palette.size() * entrySize + options.gap;
  TBytes file;
  file.U8('B')
      .U8('M')
      .U32(static_cast<std::uint32_t>(offset + pixels.Size()))
      .U16(0)
      .U16(0)
      .U32(static_cast<std::uint32_t>(offset));
  file.U32(options.headerSize);
  if (core) {
    file.U16(static_cast<std::uint32_t>(picture.width))
        .U16(static_cast<std::uint32_t>(picture.height))
        .U16(1)
        .U16(static_cast<std::uint32_t>(bitCount));
  } else {
    // A negative height marks top-down rows. A core header has no room for the sign.
    const std::int32_t height = options.topDown ? -picture.height : picture.height;
    file.U32(static_cast<std::uint32_t>(picture.width))
        .U32(static_cast<std::uint32_t>(height))
        .U16(1)
        .U16(static_cast<std::uint32_t>(bitCount));
    // The image size is written only for compressed storage. 2835 is the resolution in both
    // directions.
    file.U32(compression).U32(compression == 0 ? 0 : static_cast<std::uint32_t>(pixels.Size())).U32(2835).U32(2835);
    // Colours used is the palette's length, and important colours is 0.
    file.U32(static_cast<std::uint32_t>(palette.size())).U32(0);
    if (options.headerSize > 40) {
      file.U32(bitFields ? redMask : 0).U32(bitFields ? greenMask : 0).U32(bitFields ? blueMask : 0);
      // Zeros pad the header to its size past the 52 bytes written so far: 4 bytes for 56, 72 for
      // 124.
      file.Zeros(options.headerSize - 52);
    }
  }
  if (masksAfterHeader > 0) {
    file.U32(redMask).U32(greenMask).U32(blueMask);
  }
  for (const std::uint32_t colour : palette) {
    file.U8(Blue(colour)).U8(Green(colour)).U8(Red(colour));
    if (!core) {
      file.U8(0);
    }
  }
  // The gap lies between the palette and the pixels and is counted in the offset.
  file.Zeros(options.gap);
  file.Append(pixels.Data());
  return file.Data();
}

// Writes only the file and info headers: a file size of 0, pixel data at 54 (14 + 40), and
// whatever sizes and counts the caller passes. Callers append the rest.
TBytes InfoHeaderFile(std::int32_t width, std::int32_t height, std::uint16_t bitCount, std::uint32_t compression,
                      std::uint32_t coloursUsed, std::uint32_t imageSize, std::uint16_t planes) {
  TBytes file;
  file.U8('B').U8('M').U32(0).U16(0).U16(0).U32(54);
  file.U32(40).U32(static_cast<std::uint32_t>(width)).U32(static_cast<std::uint32_t>(height)).U16(planes).U16(bitCount);
  file.U32(compression).U32(imageSize).U32(0).U32(0).U32(coloursUsed).U32(0);
  return file;
}

// Writes one CRLF-ended line per column. Each whole group of eight rows gives three hex bytes,
// red, green and blue, with the group's top row as bit 7. Leftover rows are ignored, and a channel
// is lit when non-zero.
std::string ExpectedDisplayData(const TPicture& picture) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::int32_t x = 0; x < picture.width; ++x) {
    std::string line;
    for (std::int32_t group = 0; group + 8 <= picture.height; group += 8) {
      for (int channel = 0; channel < 3; ++channel) {
        unsigned value = 0;
        for (std::int32_t row = 0; row < 8; ++row) {
          const std::uint32_t colour = picture.At(x, group + row);
          // Channel 0 is the low byte, red, as Red reads it. For example, a column with only its
          // top pixel red gives 0x80,0x00,0x00.
          const bool lit = ((colour >> (8U * static_cast<unsigned>(channel))) & 0xFFU) != 0;
          value = (value << 1U) | (lit ? 1U : 0U);
        }
        if (!line.empty()) {
          line += ',';
        }
        line += "0x";
        line += kDigits[value >> 4U];
        line += kDigits[value & 0xFU];
      }
    }
    text += line;
    text += "\r\n";
  }
  return text;
}

// The named option sets a test can run a picture through. They cover each storage and header sizes
// 12, 40, 52, 56, 64, 108 and 124, with masks in several positions.
const std::vector<TBmpVariant>& LosslessVariants() {
  static const std::vector<TBmpVariant> variants{
      {"24-bit", {.storage = TStorage::bits24}},
      {"24-bit top-down", {.storage = TStorage::bits24, .topDown = true}},
      {"32-bit", {.storage = TStorage::bits32}},
      {"32-bit, fourth byte 0xFF", {.storage = TStorage::bits32, .alpha = 0xFF}},
      {"4-bit", {.storage = TStorage::bits4}},
      {"8-bit", {.storage = TStorage::bits8}},
      {"8-bit top-down", {.storage = TStorage::bits8, .topDown = true}},
      {"8-bit core header", {.storage = TStorage::bits8, .headerSize = 12}},
      {"4-bit core header", {.storage = TStorage::bits4, .headerSize = 12}},
      {"24-bit core header", {.storage = TStorage::bits24, .headerSize = 12}},
      {"RLE8", {.storage = TStorage::rle8}},
      {"RLE4", {.storage = TStorage::rle4}},
      {"16-bit 5-5-5", {.storage = TStorage::bits16}},
      {"16-bit bit fields 5-6-5",
       {.storage = TStorage::bits16BitFields, .redMask = 0xF800, .greenMask = 0x07E0, .blueMask = 0x001F}},
      {"32-bit bit fields, 124-byte header",
       {.storage = TStorage::bits32BitFields,
        .headerSize = 124,
        .redMask = 0xFF0000,
        .greenMask = 0xFF00,
        .blueMask = 0xFF}},
      {"32-bit bit fields after a 40-byte header",
       {.storage = TStorage::bits32BitFields, .redMask = 0xFF000000, .greenMask = 0xFF0000, .blueMask = 0xFF00}},
      {"32-bit bit fields 10-10-10",
       {.storage = TStorage::bits32BitFields,
        .headerSize = 108,
        .redMask = 0x3FF00000,
        .greenMask = 0xFFC00,
        .blueMask = 0x3FF}},
      {"16-bit bit fields, 56-byte header",
       {.storage = TStorage::bits16BitFields,
        .headerSize = 56,
        .redMask = 0x7C00,
        .greenMask = 0x03E0,
        .blueMask = 0x001F}},
      {"32-bit bit fields, 52-byte header",
       {.storage = TStorage::bits32BitFields,
        .headerSize = 52,
        .redMask = 0xFF,
        .greenMask = 0xFF00,
        .blueMask = 0xFF0000}},
      {"8-bit, 64-byte header", {.storage = TStorage::bits8, .headerSize = 64}},
  };
  return variants;
}

}  // namespace zeltra::test

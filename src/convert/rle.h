// Run-length encoded pixel data (RLE8 and RLE4), decoded as the BMP format defines them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/bit_planes.h"
#include "convert/byte_reader.h"
#include "convert/pixel_rows.h"

namespace zeltra {

// The most pixels one pair or one absolute run can give: its count is one byte.
inline constexpr std::size_t kLongestRun = 255;

// Decodes run-length data until the end-of-bitmap code, the last row, or the end of
// the data. Malformed data never fail:
// - a run longer than the rest of its row is clipped, its bytes still consumed;
// - a delta or line end that moves past the last row ends the decoding;
// - pixels the data leave out (by a delta, an early end of line or of bitmap, or data
//   that stop) take colour-table entry 0, as in an uncompressed palette file cut short.
void ReadRunLengthPixels(TByteReader& reader, const TPixelLayout& layout, TPlaneWriter& writer);

// The grammar of run-length data, once for every decoder: it reads the pairs and escapes
// and tells `pixels` what they mean, in colour-table indices. TPixels has
//   bool Done()                      every row has been written
//   std::int32_t X()                 the column of the next pixel
//   void Run(count, first, second)   count pixels alternating first and second
//   void Stored(indices)             pixels stored one by one
//   void Skip(count)                 count pixels of entry 0 (a delta along the row)
//   void EndRow()                    the rest of the row entry 0, then the next row
//   void FillRest()                  every pixel not yet written entry 0
// and clips what does not fit in a row itself.
template <class TPixels>
class TRunLengthParser {
 public:
  TRunLengthParser(TByteReader& reader, bool fourBit, TPixels& pixels)
      : reader_(reader), fourBit_(fourBit), pixels_(pixels) {}

  void Run() {
    std::uint8_t count = 0;
    std::uint8_t value = 0;
    while (!pixels_.Done() && reader_.ReadByte(count) && reader_.ReadByte(value)) {
      if (count > 0) {
        if (fourBit_) {
          pixels_.Run(count, static_cast<std::uint8_t>(value >> 4U), static_cast<std::uint8_t>(value & 0xFU));
        } else {
          pixels_.Run(count, value, value);
        }
      } else if (!Escape(value)) {
        break;
      }
    }
    pixels_.FillRest();
  }

 private:
  // The second byte of a pair whose first byte is zero; any other value there starts
  // an absolute run of that many pixels.
  enum TEscape : std::uint8_t { rleEndOfLine = 0, rleEndOfBitmap = 1, rleDelta = 2 };

  // The pair 0, `code`. False when the decoding ends here.
  bool Escape(std::uint8_t code) {
    switch (code) {
      case rleEndOfLine:
        pixels_.EndRow();
        return true;
      case rleEndOfBitmap:
        return false;
      case rleDelta:
        return MoveBy();
      default:
        return PutAbsoluteRun(code);
    }
  }

  // `count` indices stored one by one, padded to an even number of bytes.
  bool PutAbsoluteRun(std::uint8_t count) {
    const std::size_t bytes = fourBit_ ? (count + 1U) / 2U : count;
    // The longest run, padded; only what was read is used.
    std::array<std::uint8_t, kLongestRun + 1> stored;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    const auto data = std::span(stored).first(bytes + bytes % 2);
    const std::size_t got = reader_.ReadUpTo(data);
    const std::size_t pixels = std::min<std::size_t>(count, fourBit_ ? got * 2 : got);
    if (fourBit_) {
      std::array<std::uint8_t, kLongestRun + 1> indices;  // NOLINT(cppcoreguidelines-pro-type-member-init)
      for (std::size_t b = 0; b < (pixels + 1) / 2; ++b) {
        indices[2 * b] = static_cast<std::uint8_t>(stored[b] >> 4U);
        indices[2 * b + 1] = static_cast<std::uint8_t>(stored[b] & 0xFU);
      }
      pixels_.Stored(std::span<const std::uint8_t>(indices).first(pixels));
    } else {
      pixels_.Stored(std::span<const std::uint8_t>(stored).first(pixels));
    }
    return got == data.size();
  }

  // The delta: dx pixels to the right and dy rows further on.
  bool MoveBy() {
    std::uint8_t dx = 0;
    std::uint8_t dy = 0;
    if (!reader_.ReadByte(dx) || !reader_.ReadByte(dy)) {
      return false;
    }
    if (dy == 0) {
      pixels_.Skip(dx);
      return true;
    }
    const std::uint32_t targetX = static_cast<std::uint32_t>(pixels_.X()) + dx;
    for (std::uint8_t row = 0; row < dy; ++row) {
      pixels_.EndRow();
    }
    if (pixels_.Done()) {
      return false;
    }
    pixels_.Skip(targetX);
    return true;
  }

  TByteReader& reader_;
  bool fourBit_;
  TPixels& pixels_;
};

}  // namespace zeltra

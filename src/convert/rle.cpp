#include "convert/rle.h"

#include <array>

namespace zeltra {

namespace {
// The second byte of a pair whose first byte is zero.
enum class TEscape : std::uint8_t { rleEndOfLine = 0, rleEndOfBitmap = 1, rleDelta = 2 };

class TRunLengthDecoder {
 public:
  TRunLengthDecoder(TByteReader& reader, const TPixelLayout& layout, TPlaneWriter& writer)
      : reader_(reader), layout_(layout), writer_(writer), fill_(layout.paletteCodes[0]) {}

  void Run() {
    std::uint8_t count = 0;
    std::uint8_t value = 0;
    while (!writer_.Done() && reader_.ReadByte(count) && reader_.ReadByte(value)) {
      if (count > 0) {
        PutEncodedRun(count, value);
      } else if (value == static_cast<std::uint8_t>(TEscape::rleEndOfLine)) {
        writer_.EndRow(fill_);
      } else if (value == static_cast<std::uint8_t>(TEscape::rleEndOfBitmap)) {
        break;
      } else if (value == static_cast<std::uint8_t>(TEscape::rleDelta)) {
        if (!MoveBy()) {
          break;
        }
      } else if (!PutAbsoluteRun(value)) {
        break;
      }
    }
    writer_.FillRest(fill_);
  }

 private:
  [[nodiscard]] bool FourBit() const { return layout_.bitCount == 4; }

  // `count` pixels of one index (RLE8) or of two alternating indices (RLE4).
  void PutEncodedRun(std::uint8_t count, std::uint8_t value) {
    if (!FourBit()) {
      writer_.PutRun(count, layout_.paletteCodes[value]);
      return;
    }
    const std::array<std::uint8_t, 2> codes{layout_.paletteCodes[value >> 4U], layout_.paletteCodes[value & 0xFU]};
    if (codes[0] == codes[1]) {
      writer_.PutRun(count, codes[0]);
      return;
    }
    std::array<std::uint8_t, 255> run{};
    for (std::size_t i = 0; i < count; ++i) {
      run[i] = codes[i % 2];
    }
    writer_.Put(std::span(run).first(count));
  }

  // `count` indices stored one by one, padded to an even number of bytes.
  bool PutAbsoluteRun(std::uint8_t count) {
    const std::size_t bytes = FourBit() ? (count + 1U) / 2U : count;
    std::array<std::uint8_t, 256> stored{};
    const auto data = std::span(stored).first(bytes + bytes % 2);
    const std::size_t got = reader_.ReadUpTo(data);
    std::array<std::uint8_t, 255> run{};
    const std::size_t pixelsThere = FourBit() ? got * 2 : got;
    const std::size_t pixels = std::min<std::size_t>(count, pixelsThere);
    for (std::size_t i = 0; i < pixels; ++i) {
      const std::uint8_t index = FourBit() ? static_cast<std::uint8_t>((i % 2 == 0) ? stored[i / 2] >> 4U : stored[i / 2] & 0xFU)
                                           : stored[i];
      run[i] = layout_.paletteCodes[index];
    }
    writer_.Put(std::span(run).first(pixels));
    return got == data.size();
  }

  // The delta: dx pixels to the right and dy rows further on.
  bool MoveBy() {
    std::uint8_t dx = 0;
    std::uint8_t dy = 0;
    if (!reader_.ReadByte(dx) || !reader_.ReadByte(dy)) {
      return false;
    }
    const std::uint32_t targetX = static_cast<std::uint32_t>(writer_.X()) + dx;
    if (dy == 0) {
      writer_.PutRun(dx, fill_);
      return true;
    }
    for (std::uint8_t row = 0; row < dy; ++row) {
      writer_.EndRow(fill_);
    }
    if (writer_.Done()) {
      return false;
    }
    writer_.PutRun(targetX, fill_);
    return true;
  }

  TByteReader& reader_;
  const TPixelLayout& layout_;
  TPlaneWriter& writer_;
  std::uint8_t fill_;
};
}  // namespace

void ReadRunLengthPixels(TByteReader& reader, const TPixelLayout& layout, TPlaneWriter& writer) {
  TRunLengthDecoder(reader, layout, writer).Run();
}

}  // namespace zeltra

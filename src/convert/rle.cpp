#include "convert/rle.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zeltra {

namespace {
// The second byte of a pair whose first byte is zero; any other value there starts an
// absolute run of that many pixels.
enum TEscape : std::uint8_t { rleEndOfLine = 0, rleEndOfBitmap = 1, rleDelta = 2 };

// The pixels of consecutive runs are gathered in a row buffer and put into the planes
// together: runs are often a pixel or two long, too short to be put one by one.
class TRunLengthDecoder {
 public:
  TRunLengthDecoder(TByteReader& reader, const TPixelLayout& layout, TPlaneWriter& writer)
      : reader_(reader),
        layout_(layout),
        writer_(writer),
        fill_(layout.paletteCodes[0]),
        // Room for at least one whole run, and for a whole row of the usual widths.
        pending_(std::clamp<std::size_t>(static_cast<std::size_t>(layout.width), kLongestRun, kMostPending)) {}

  void Run() {
    std::uint8_t count = 0;
    std::uint8_t value = 0;
    while (!writer_.Done() && reader_.ReadByte(count) && reader_.ReadByte(value)) {
      if (count > 0) {
        PutEncodedRun(count, value);
      } else if (!Escape(value)) {
        break;
      }
    }
    Flush();
    writer_.FillRest(fill_);
  }

 private:
  static constexpr std::size_t kLongestRun = 255;
  static constexpr std::size_t kMostPending = 16384;

  [[nodiscard]] bool FourBit() const { return layout_.bitCount == 4; }

  // The pair 0, `code`. False when the decoding ends here.
  bool Escape(std::uint8_t code) {
    switch (code) {
      case rleEndOfLine:
        Flush();
        writer_.EndRow(fill_);
        return true;
      case rleEndOfBitmap:
        return false;
      case rleDelta:
        Flush();
        return MoveBy();
      default:
        return PutAbsoluteRun(code);
    }
  }

  // Room for `count` more pixels in the row buffer.
  std::uint8_t* Reserve(std::size_t count) {
    if (pending_.size() - used_ < count) {
      Flush();
    }
    std::uint8_t* out = pending_.data() + used_;
    used_ += count;
    return out;
  }

  void Flush() {
    writer_.Put(std::span(pending_).first(used_));
    used_ = 0;
  }

  // `count` pixels of one index (RLE8) or of two alternating indices (RLE4).
  void PutEncodedRun(std::uint8_t count, std::uint8_t value) {
    std::uint8_t* out = Reserve(count);
    if (!FourBit()) {
      std::fill_n(out, count, layout_.paletteCodes[value]);
      return;
    }
    const std::array<std::uint8_t, 2> codes{layout_.paletteCodes[value >> 4U], layout_.paletteCodes[value & 0xFU]};
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = codes[i % 2];
    }
  }

  // `count` indices stored one by one, padded to an even number of bytes.
  bool PutAbsoluteRun(std::uint8_t count) {
    const std::size_t bytes = FourBit() ? (count + 1U) / 2U : count;
    std::array<std::uint8_t, kLongestRun + 1> stored{};  // the longest run, padded
    const auto data = std::span(stored).first(bytes + bytes % 2);
    const std::size_t got = reader_.ReadUpTo(data);
    const std::size_t pixelsThere = FourBit() ? got * 2 : got;
    const std::size_t pixels = std::min<std::size_t>(count, pixelsThere);
    std::uint8_t* out = Reserve(pixels);
    if (FourBit()) {
      for (std::size_t i = 0; i < pixels; ++i) {
        const auto byte = static_cast<unsigned>(stored[i / 2]);
        out[i] = layout_.paletteCodes[(i % 2 == 0) ? byte >> 4U : byte & 0xFU];
      }
    } else {
      for (std::size_t i = 0; i < pixels; ++i) {
        out[i] = layout_.paletteCodes[stored[i]];
      }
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
  // The codes of the runs read since the last put, from the writer's position on.
  std::vector<std::uint8_t> pending_;
  std::size_t used_ = 0;
};
}  // namespace

void ReadRunLengthPixels(TByteReader& reader, const TPixelLayout& layout, TPlaneWriter& writer) {
  TRunLengthDecoder(reader, layout, writer).Run();
}

}  // namespace zeltra

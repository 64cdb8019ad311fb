#include "convert/rle.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/assert.h"
#include "kernels/kernels.h"

namespace zeltra {

namespace {
// The lit codes of consecutive runs are gathered in a row buffer and put into the planes
// together: runs are often a pixel or two long, too short to be put one by one.
class TLitRunPixels {
 public:
  TLitRunPixels(const TPixelLayout& layout, TPlaneWriter& writer)
      : codes_(layout.paletteCodes),
        decodeIndexed8_(Kernels().decodeIndexed8),
        paletteBits_(PaletteBits(layout.paletteCodes)),
        writer_(writer),
        fill_(layout.paletteCodes[0]),
        // Room for at least one whole run, and for a whole row of the usual widths.
        pending_(std::clamp<std::size_t>(static_cast<std::size_t>(layout.width), kLongestRun, kMostPending)) {}

  [[nodiscard]] bool Done() const { return writer_.Done(); }

  std::int32_t X() {
    Flush();
    return writer_.X();
  }

  void Run(std::uint8_t count, std::uint8_t first, std::uint8_t second) {
    std::uint8_t* out = Reserve(count);
    if (first == second) {
      std::fill_n(out, count, codes_[first]);
      return;
    }
    // The two codes alternating, eight at a time from one word, then the rest.
    const auto pair = static_cast<std::uint64_t>(codes_[first] | (codes_[second] << 8U));
    const std::uint64_t word = pair * 0x0001000100010001ULL;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
      std::memcpy(out + i, &word, sizeof word);
    }
    for (; i < count; ++i) {
      out[i] = i % 2 == 0 ? codes_[first] : codes_[second];
    }
  }

  void Stored(std::span<const std::uint8_t> indices) {
    std::uint8_t* out = Reserve(indices.size());
    std::size_t i = 0;
    // Absolute runs are often long: whole vectors of indices at a time.
    if (decodeIndexed8_ != nullptr) {
      i = decodeIndexed8_(indices, paletteBits_, std::span(out, indices.size()));
    }
    for (; i < indices.size(); ++i) {
      out[i] = codes_[indices[i]];
    }
  }

  void Skip(std::uint32_t count) {
    Flush();
    writer_.PutRun(count, fill_);
  }

  void EndRow() {
    Flush();
    writer_.EndRow(fill_);
  }

  void FillRest() {
    Flush();
    writer_.FillRest(fill_);
  }

 private:
  static constexpr std::size_t kMostPending = 16384;

  // Room for `count` more pixels in the row buffer.
  std::uint8_t* Reserve(std::size_t count) {
    ZELTRA_ASSERT(count <= pending_.size());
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

  const TColourTableCodes& codes_;
  const decltype(TKernels::decodeIndexed8) decodeIndexed8_;
  const kernels::TPaletteBits paletteBits_;
  TPlaneWriter& writer_;
  std::uint8_t fill_;
  // The codes of the runs read since the last put, from the writer's position on.
  std::vector<std::uint8_t> pending_;
  std::size_t used_ = 0;
};
}  // namespace

void ReadRunLengthPixels(TByteReader& reader, const TPixelLayout& layout, TPlaneWriter& writer) {
  TLitRunPixels pixels(layout, writer);
  TRunLengthParser(reader, layout.bitCount == 4, pixels).Run();
}

}  // namespace zeltra

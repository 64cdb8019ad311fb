#include "convert/colour_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "base/errors.h"
#include "convert/bmp_decoder.h"
#include "convert/bmp_format.h"
#include "convert/rle.h"

namespace zeltra {

namespace {
using TRgba = std::array<std::uint8_t, kRgbaBytes>;

TRgba Opaque(const TRgb& colour) { return {colour.red, colour.green, colour.blue, kOpaque}; }

// A zeroed buffer of `count` bytes, or EOutOfMemory: a width near the limits must end
// in a report. Asked for without exceptions, so that an allocator that answers with
// nothing (as the sanitizers' does past the limit a fuzzing run sets) reports it too.
// Not platform::AllocateZeroed: it maps large blocks outside the allocator, past any
// such limit.
class TBuffer {
 public:
  explicit TBuffer(std::uint64_t count) {
    if (count > SIZE_MAX) {
      Raise(EOutOfMemory());
    }
    size_ = static_cast<std::size_t>(count);
    bytes_.reset(new (std::nothrow) std::uint8_t[std::max<std::size_t>(size_, 1)]());
    if (!bytes_) {
      Raise(EOutOfMemory());
    }
  }

  [[nodiscard]] std::span<std::uint8_t> Bytes() const { return {bytes_.get(), size_}; }

 private:
  std::size_t size_ = 0;
  std::unique_ptr<std::uint8_t[]> bytes_;
};

// One channel of a 16- or 32-bit pixel: the bits under its mask, scaled to 0-255.
class TChannelScale {
 public:
  explicit TChannelScale(std::uint32_t mask)
      : mask_(mask),
        shift_(mask == 0 ? 0U : static_cast<unsigned>(std::countr_zero(mask))),
        max_(mask == 0 ? 0U : mask >> shift_) {}

  [[nodiscard]] std::uint8_t Of(std::uint32_t value) const {
    if (max_ == 0) {
      return 0;
    }
    const std::uint32_t v = (value & mask_) >> shift_;
    if (max_ == 255) {
      return static_cast<std::uint8_t>(v);
    }
    // round(v * 255 / max), halves up, in 64 bits: the mask may hold all 32 bits.
    const std::uint64_t scaled = (2 * std::uint64_t{v} * 255 + max_) / (2 * std::uint64_t{max_});
    return static_cast<std::uint8_t>(v != 0 && scaled == 0 ? 1 : scaled);
  }

 private:
  std::uint32_t mask_;
  unsigned shift_;
  std::uint32_t max_;
};

// Puts pixels into rows in file order, as TPlaneWriter does for lit codes, and hands
// each row on when it is complete. Pixels past the end of a row are dropped.
class TColourRowWriter {
 public:
  TColourRowWriter(const TColourImageInfo& info, TColourRowSink& sink)
      : info_(info), sink_(sink), row_(static_cast<std::uint64_t>(info.width) * kRgbaBytes) {}

  [[nodiscard]] bool Done() const { return y_ >= info_.height; }
  [[nodiscard]] std::int32_t X() const { return x_; }

  void Put(const TRgba& pixel) { PutRun(1, pixel); }

  void PutRun(std::uint32_t count, const TRgba& pixel) {
    const auto clipped = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(info_.width - x_));
    std::uint8_t* out = row_.Bytes().data() + static_cast<std::size_t>(x_) * kRgbaBytes;
    for (std::uint32_t i = 0; i < clipped; ++i, out += kRgbaBytes) {
      std::copy(pixel.begin(), pixel.end(), out);
    }
    x_ += static_cast<std::int32_t>(clipped);
  }

  // The row's pixels, for a decoder that writes the whole row at once.
  [[nodiscard]] std::span<std::uint8_t> WholeRow() {
    x_ = info_.width;
    return row_.Bytes();
  }

  // Gives the rest of the current row `fill` and hands the row on.
  void EndRow(const TRgba& fill) {
    if (Done()) {
      return;
    }
    PutRun(static_cast<std::uint32_t>(info_.width - x_), fill);
    sink_.Row(info_.bottomUp ? info_.height - 1 - y_ : y_, row_.Bytes());
    ++y_;
    x_ = 0;
  }

  void FillRest(const TRgba& fill) {
    while (!Done()) {
      EndRow(fill);
    }
  }

 private:
  const TColourImageInfo& info_;
  TColourRowSink& sink_;
  TBuffer row_;
  std::int32_t y_ = 0;  // rows handed on
  std::int32_t x_ = 0;
};

// The pixels of stored rows; missing bytes count as zero, as in the converter.
class TStoredRowDecoder {
 public:
  explicit TStoredRowDecoder(const TBmpHeader& header)
      : header_(header),
        red_(header.masks.red),
        green_(header.masks.green),
        blue_(header.masks.blue),
        alpha_(header.alphaMask),
        decode_(RowLoop(header.bitCount)) {}

  void Decode(const std::uint8_t* bytes, std::span<std::uint8_t> out) const { (this->*decode_)(bytes, out); }

 private:
  using TRowLoop = void (TStoredRowDecoder::*)(const std::uint8_t*, std::span<std::uint8_t>) const;

  // The loop for the picture's bit count, chosen once rather than for every pixel.
  static TRowLoop RowLoop(std::uint16_t bitCount) {
    switch (bitCount) {
      case 1:
        return &TStoredRowDecoder::DecodeAs<1>;
      case 4:
        return &TStoredRowDecoder::DecodeAs<4>;
      case 8:
        return &TStoredRowDecoder::DecodeAs<8>;
      case 16:
        return &TStoredRowDecoder::DecodeAs<16>;
      case 24:
        return &TStoredRowDecoder::DecodeAs<24>;
      default:
        return &TStoredRowDecoder::DecodeAs<32>;
    }
  }

  template <unsigned kBitCount>
  void DecodeAs(const std::uint8_t* bytes, std::span<std::uint8_t> out) const {
    const std::size_t width = out.size() / kRgbaBytes;
    std::uint8_t* pixel = out.data();
    for (std::size_t x = 0; x < width; ++x, pixel += kRgbaBytes) {
      const TRgba colour = At<kBitCount>(bytes, x);
      std::copy(colour.begin(), colour.end(), pixel);
    }
  }

  template <unsigned kBitCount>
  [[nodiscard]] TRgba At(const std::uint8_t* bytes, std::size_t x) const {
    if constexpr (kBitCount == 1) {
      return Opaque(header_.colourTable[(unsigned{bytes[x / 8]} >> (7 - x % 8)) & 1U]);
    } else if constexpr (kBitCount == 4) {
      return Opaque(header_.colourTable[(unsigned{bytes[x / 2]} >> (x % 2 == 0 ? 4U : 0U)) & 0xFU]);
    } else if constexpr (kBitCount == 8) {
      return Opaque(header_.colourTable[bytes[x]]);
    } else if constexpr (kBitCount == 16) {
      return Masked(static_cast<std::uint32_t>(bytes[2 * x] | (bytes[2 * x + 1] << 8U)));
    } else if constexpr (kBitCount == 24) {
      return {bytes[3 * x + 2], bytes[3 * x + 1], bytes[3 * x], kOpaque};
    } else {
      const std::uint8_t* p = bytes + 4 * x;
      return Masked(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8U) |
                    (static_cast<std::uint32_t>(p[2]) << 16U) | (static_cast<std::uint32_t>(p[3]) << 24U));
    }
  }

  [[nodiscard]] TRgba Masked(std::uint32_t value) const {
    return {red_.Of(value), green_.Of(value), blue_.Of(value), header_.alphaMask != 0 ? alpha_.Of(value) : kOpaque};
  }

  const TBmpHeader& header_;
  TChannelScale red_;
  TChannelScale green_;
  TChannelScale blue_;
  TChannelScale alpha_;
  TRowLoop decode_;
};

void ReadStoredColours(TByteReader& reader, const TBmpHeader& header, TColourRowWriter& writer) {
  const TStoredRowDecoder decoder(header);
  const TBuffer storedRow(StoredRowBytes(static_cast<std::uint64_t>(header.width), header.bitCount));
  const std::span<std::uint8_t> stored = storedRow.Bytes();
  // A pixel whose bytes are all zero: what the pixels the data do not reach show.
  const std::vector<std::uint8_t> zeros(4);
  TRgba zeroPixel{};
  decoder.Decode(zeros.data(), zeroPixel);

  while (!writer.Done()) {
    const std::size_t got = reader.ReadUpTo(stored);
    // The bytes the data do not reach.
    std::fill(stored.begin() + static_cast<std::ptrdiff_t>(got), stored.end(), std::uint8_t{0});
    decoder.Decode(stored.data(), writer.WholeRow());
    writer.EndRow(zeroPixel);
    if (got < stored.size()) {
      break;
    }
  }
  writer.FillRest(zeroPixel);
}

// Run-length data with the converter's rules (convert/rle.h), as colours.
class TColourRunPixels {
 public:
  TColourRunPixels(const TBmpHeader& header, TColourRowWriter& writer)
      : header_(header), writer_(writer), fill_(Colour(0)) {}

  [[nodiscard]] bool Done() const { return writer_.Done(); }
  [[nodiscard]] std::int32_t X() const { return writer_.X(); }

  void Run(std::uint8_t count, std::uint8_t first, std::uint8_t second) {
    if (first == second) {
      writer_.PutRun(count, Colour(first));
      return;
    }
    const std::array<TRgba, 2> colours{Colour(first), Colour(second)};
    for (std::size_t i = 0; i < count; ++i) {
      writer_.Put(colours[i % 2]);
    }
  }

  void Stored(std::span<const std::uint8_t> indices) {
    for (const std::uint8_t index : indices) {
      writer_.Put(Colour(index));
    }
  }

  void Skip(std::uint32_t count) { writer_.PutRun(count, fill_); }
  void EndRow() { writer_.EndRow(fill_); }
  void FillRest() { writer_.FillRest(fill_); }

 private:
  [[nodiscard]] TRgba Colour(unsigned index) const { return Opaque(header_.colourTable[index]); }

  const TBmpHeader& header_;
  TColourRowWriter& writer_;
  TRgba fill_;
};
}  // namespace

void TColourRowSink::Row16(std::int32_t y, std::span<const std::uint16_t> rgba) {
  rounded_.resize(rgba.size());
  std::transform(rgba.begin(), rgba.end(), rounded_.begin(), Level8Of16);
  Row(y, rounded_);
}

void DecodeBmpColours(TByteReader& reader, TColourRowSink& sink) {
  TBmpHeader header;
  if (!ReadBmpHeader(reader, header)) {
    sink.Begin({});
    return;
  }
  const TColourImageInfo info{header.width, header.height, header.bottomUp, header.alphaMask != 0};
  sink.Begin(info);
  TColourRowWriter writer(info, sink);
  if (header.runLength) {
    TColourRunPixels pixels(header, writer);
    TRunLengthParser(reader, header.bitCount == 4, pixels).Run();
  } else {
    ReadStoredColours(reader, header, writer);
  }
}

void DeliverRgbaRows(std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height,
                     TColourRowSink& sink) {
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(std::max(width, 0)) * kRgbaBytes;
  if (width < 0 || height < 0 || rowBytes * static_cast<std::uint64_t>(height) != rgba.size()) {
    Raise(EInvalidGraphic());
  }
  sink.Begin({width, height, false, true});
  for (std::int32_t y = 0; y < height; ++y) {
    sink.Row(y, rgba.subspan(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(y),
                             static_cast<std::size_t>(rowBytes)));
  }
}

}  // namespace zeltra

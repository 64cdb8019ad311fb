#include "fit/resampler.h"

#include <algorithm>
#include <new>

#include "base/assert.h"
#include "base/errors.h"
#include "fit/fit_bmp.h"
#include "fit/linear_light.h"

namespace zeltra {

namespace {
// The opaque alpha of a channel's precision, for the compositing.
template <class TLevel>
struct TLevels;
template <>
struct TLevels<std::uint8_t> {
  static constexpr std::uint32_t kFullAlpha = kOpaque;
};
template <>
struct TLevels<std::uint16_t> {
  static constexpr std::uint32_t kFullAlpha = 65535;
};

// floor(a x b / c) for a result that fits in 64 bits, through a 128-bit product made of
// 32-bit halves: 32-bit builds have no 128-bit integers, and the factors of a cover
// of a very thin picture exceed 64 bits together.
std::uint64_t MulDiv(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  constexpr std::uint64_t kLow = 0xFFFFFFFFU;
  const std::uint64_t ll = (a & kLow) * (b & kLow);
  const std::uint64_t lh = (a & kLow) * (b >> 32U);
  const std::uint64_t hl = (a >> 32U) * (b & kLow);
  const std::uint64_t hh = (a >> 32U) * (b >> 32U);
  const std::uint64_t middle = (ll >> 32U) + (lh & kLow) + (hl & kLow);
  const std::uint64_t low = (ll & kLow) | (middle << 32U);
  const std::uint64_t high = hh + (lh >> 32U) + (hl >> 32U) + (middle >> 32U);
  // Long division, a bit at a time; the remainder stays below c.
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  for (int bit = 127; bit >= 0; --bit) {
    const bool carry = (remainder >> 63U) != 0;
    const std::uint64_t next =
        bit >= 64 ? (high >> static_cast<unsigned>(bit - 64)) & 1U : (low >> static_cast<unsigned>(bit)) & 1U;
    remainder = (remainder << 1U) | next;
    quotient <<= 1U;
    if (carry || remainder >= c) {
      remainder -= c;
      quotient |= 1U;
    }
  }
  return quotient;
}

template <class T>
std::vector<T> Zeroed(std::size_t count) {
  try {
    return std::vector<T>(count);
  } catch (const std::bad_alloc&) {
    Raise(EOutOfMemory());
  }
}

// One axis: for every target pixel of it that the placed picture covers, the source
// pixels it takes and with which weights.
class TAxis {
 public:
  TAxis() = default;
  TAxis(std::int64_t source, std::int64_t placed, std::int64_t offset, std::int32_t target)
      : source_(source),
        placed_(placed),
        offset_(offset),
        shrink_(placed < source),
        first_(static_cast<std::int32_t>(std::clamp<std::int64_t>(offset, 0, target))),
        end_(static_cast<std::int32_t>(std::clamp<std::int64_t>(offset + placed, 0, target))) {
    const auto count = static_cast<std::size_t>(end_ - first_);
    low_ = Zeroed<std::int64_t>(count);
    high_ = Zeroed<std::int64_t>(count);
    for (std::int32_t t = first_; t < end_; ++t) {
      const std::int64_t x = t - offset_;
      const auto i = static_cast<std::size_t>(t - first_);
      if (shrink_) {
        // In units where a source pixel is `placed` long and a target pixel `source`
        // long, target pixel x covers [x source, (x + 1) source): below 2^62.
        low_[i] = x * source_ / placed_;
        high_[i] = ((x + 1) * source_ - 1) / placed_;
      } else {
        // The source pixel under the target pixel's centre.
        low_[i] = high_[i] =
            static_cast<std::int64_t>(MulDiv(2 * static_cast<std::uint64_t>(x) + 1, static_cast<std::uint64_t>(source_),
                                             2 * static_cast<std::uint64_t>(placed_)));
      }
    }
  }

  [[nodiscard]] std::int32_t First() const { return first_; }
  [[nodiscard]] std::int32_t End() const { return end_; }
  [[nodiscard]] std::int64_t Low(std::int32_t t) const { return low_[static_cast<std::size_t>(t - first_)]; }
  [[nodiscard]] std::int64_t High(std::int32_t t) const { return high_[static_cast<std::size_t>(t - first_)]; }
  // The weight of source pixel i in target pixel t, which takes it.
  [[nodiscard]] std::uint64_t Weight(std::int32_t t, std::int64_t i) const {
    if (!shrink_) {
      return 1;
    }
    const std::int64_t x = t - offset_;
    return static_cast<std::uint64_t>(std::min((i + 1) * placed_, (x + 1) * source_) -
                                      std::max(i * placed_, x * source_));
  }
  // The weights of one target pixel together.
  [[nodiscard]] std::uint64_t Total() const { return shrink_ ? static_cast<std::uint64_t>(source_) : 1; }
  // The weight of every source pixel that target pixel t takes but Low(t) and High(t):
  // those lie wholly inside it.
  [[nodiscard]] std::uint64_t InnerWeight() const { return shrink_ ? static_cast<std::uint64_t>(placed_) : 1; }
  // The first target pixel that takes source pixel i, or End().
  [[nodiscard]] std::int32_t FirstTaking(std::int64_t i) const {
    const auto found = std::lower_bound(high_.begin(), high_.end(), i);
    return first_ + static_cast<std::int32_t>(found - high_.begin());
  }

 private:
  std::int64_t source_ = 0;
  std::int64_t placed_ = 1;
  std::int64_t offset_ = 0;
  bool shrink_ = false;
  std::int32_t first_ = 0;
  std::int32_t end_ = 0;
  std::vector<std::int64_t> low_;
  std::vector<std::int64_t> high_;
};
}  // namespace

class TResampler::TImpl {
 public:
  TImpl(std::int32_t targetWidth, std::int32_t targetHeight, TFitMode mode, std::uint32_t background) : mode_(mode) {
    ZELTRA_ASSERT(FitPictureFits(targetWidth, targetHeight));
    const std::array<std::uint8_t, kChannels> levels{static_cast<std::uint8_t>(background >> 16U),
                                                     static_cast<std::uint8_t>(background >> 8U),
                                                     static_cast<std::uint8_t>(background)};
    for (std::size_t c = 0; c < kChannels; ++c) {
      backgroundLinear_[c] = kLinearOfLevel[levels[c]];
    }
    picture_.width = targetWidth;
    picture_.height = targetHeight;
    const std::size_t pixels = static_cast<std::size_t>(targetWidth) * static_cast<std::size_t>(targetHeight);
    picture_.rgb = Zeroed<std::uint8_t>(pixels * kChannels);
    for (std::size_t p = 0; p < pixels; ++p) {
      std::copy(levels.begin(), levels.end(), picture_.rgb.begin() + static_cast<std::ptrdiff_t>(p * kChannels));
    }
  }

  void Begin(const TColourImageInfo& info) {
    if (static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height) > kMaxSourcePixels) {
      Raise(EInvalidGraphic());
    }
    // A reduced picture is placed as the picture it was reduced from, and its rows
    // spread over that placement.
    const bool reduced = info.fullWidth != 0 && info.fullHeight != 0;
    const TPlacement place =
        PlacePicture(reduced ? info.fullWidth : info.width, reduced ? info.fullHeight : info.height, picture_.width,
                     picture_.height, mode_);
    if (place.width == 0 || place.height == 0) {
      return;
    }
    hasAlpha_ = info.hasAlpha;
    columns_ = TAxis(info.width, place.width, place.x, picture_.width);
    rows_ = TAxis(info.height, place.height, place.y, picture_.height);
    rowSums_ = Zeroed<std::uint64_t>(static_cast<std::size_t>(columns_.End() - columns_.First()) * kChannels);
  }

  template <class TLevel>
  void Row(std::int32_t y, std::span<const TLevel> rgba) {
    std::int32_t t = rows_.FirstTaking(y);
    if (t >= rows_.End() || rows_.Low(t) > y) {
      return;  // no target row takes this one
    }
    if constexpr (sizeof(TLevel) == 2) {
      linear16_ = &LinearOfLevel16Table();
    }
    SumColumns(rgba);
    for (; t < rows_.End() && rows_.Low(t) <= y; ++t) {
      AddToRow(t, rows_.Weight(t, y));
    }
  }

  TRgbPicture Take() { return std::move(picture_); }

 private:
  // A target row being summed from several source rows.
  struct TRowSum {
    std::int32_t y = 0;
    std::uint64_t weight = 0;  // of the source rows summed so far
    std::vector<std::uint64_t> sums;
  };

  // A source pixel composited over the background, in linear light: red, green, blue.
  // 8-bit levels through their table, 16-bit ones through theirs, alpha at the
  // channels' own precision.
  template <class TLevel>
  [[nodiscard]] std::array<std::uint32_t, kChannels> Linear(const TLevel* pixel) const {
    constexpr std::uint64_t kFull = TLevels<TLevel>::kFullAlpha;
    const std::uint64_t alpha = pixel[3];
    std::array<std::uint32_t, kChannels> linear{};
    for (std::size_t c = 0; c < kChannels; ++c) {
      linear[c] = LinearOf(pixel[c]);
      if (alpha != kFull) {
        linear[c] = static_cast<std::uint32_t>(
            (alpha * linear[c] + (kFull - alpha) * backgroundLinear_[c] + kFull / 2) / kFull);
      }
    }
    return linear;
  }

  [[nodiscard]] static std::uint32_t LinearOf(std::uint8_t level) { return kLinearOfLevel[level]; }
  [[nodiscard]] std::uint32_t LinearOf(std::uint16_t level) const { return (*linear16_)[level]; }

  // The source row's weighted sums for every target column that the picture covers:
  // the pixels at either end of a column with their own weights, those between, which
  // all weigh the same, summed first and weighted once.
  template <class TLevel>
  void SumColumns(std::span<const TLevel> rgba) {
    std::uint64_t* out = rowSums_.data();
    const auto pixel = [&rgba](std::int64_t i) { return rgba.data() + static_cast<std::size_t>(i) * kRgbaBytes; };
    for (std::int32_t t = columns_.First(); t < columns_.End(); ++t, out += kChannels) {
      const std::int64_t low = columns_.Low(t);
      const std::int64_t high = columns_.High(t);
      std::array<std::uint64_t, kChannels> sum{};
      const auto addWeighted = [&](std::int64_t i) {
        const std::uint64_t weight = columns_.Weight(t, i);
        const auto linear = Linear(pixel(i));
        for (std::size_t c = 0; c < kChannels; ++c) {
          sum[c] += weight * linear[c];
        }
      };
      addWeighted(low);
      if (high > low) {
        addWeighted(high);
        const std::array<std::uint64_t, kChannels> inner =
            hasAlpha_ ? InnerSum<true>(pixel(low + 1), pixel(high)) : InnerSum<false>(pixel(low + 1), pixel(high));
        for (std::size_t c = 0; c < kChannels; ++c) {
          sum[c] += columns_.InnerWeight() * inner[c];
        }
      }
      std::copy(sum.begin(), sum.end(), out);
    }
  }

  // The linear values of the pixels from `first` to `end` summed, channel by channel.
  // Without alpha every pixel is opaque and goes straight through the table.
  // Summed in 32 bits a block at a time: a block's sum stays below 2^32.
  template <bool kAlpha, class TLevel>
  [[nodiscard]] std::array<std::uint64_t, kChannels> InnerSum(const TLevel* first, const TLevel* end) const {
    constexpr std::size_t kBlockPixels = std::size_t{1} << 16U;
    static_assert(kBlockPixels * kLinearFull <= std::uint64_t{1} << 32U);
    std::array<std::uint64_t, kChannels> sum{};
    for (const TLevel* block = first; block != end;) {
      const TLevel* blockEnd =
          static_cast<std::size_t>(end - block) / kRgbaBytes > kBlockPixels ? block + kBlockPixels * kRgbaBytes : end;
      std::uint32_t red = 0;
      std::uint32_t green = 0;
      std::uint32_t blue = 0;
      for (const TLevel* p = block; p != blockEnd; p += kRgbaBytes) {
        if constexpr (kAlpha) {
          const auto linear = Linear(p);
          red += linear[0];
          green += linear[1];
          blue += linear[2];
        } else {
          red += LinearOf(p[0]);
          green += LinearOf(p[1]);
          blue += LinearOf(p[2]);
        }
      }
      sum[0] += red;
      sum[1] += green;
      sum[2] += blue;
      block = blockEnd;
    }
    return sum;
  }

  void AddToRow(std::int32_t y, std::uint64_t weight) {
    if (rows_.Total() == 1) {
      Store(y, rowSums_, columns_.Total());
      return;
    }
    auto open = std::find_if(open_.begin(), open_.end(), [y](const TRowSum& sum) { return sum.y == y; });
    if (open == open_.end()) {
      open_.push_back({y, 0, Zeroed<std::uint64_t>(rowSums_.size())});
      open = open_.end() - 1;
    }
    for (std::size_t i = 0; i < rowSums_.size(); ++i) {
      open->sums[i] += weight * rowSums_[i];
    }
    open->weight += weight;
    if (open->weight == rows_.Total()) {
      Store(y, open->sums, columns_.Total() * rows_.Total());
      open_.erase(open);
    }
  }

  // Target row y's covered pixels from their sums, rounded to the nearest linear value.
  void Store(std::int32_t y, const std::vector<std::uint64_t>& sums, std::uint64_t total) {
    std::uint8_t* out = picture_.rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.width) +
                                               static_cast<std::size_t>(columns_.First())) *
                                                  kChannels;
    for (std::size_t i = 0; i < sums.size(); ++i) {
      out[i] = LevelOfLinear(static_cast<std::uint32_t>((sums[i] + total / 2) / total));
    }
  }

  TFitMode mode_;
  bool hasAlpha_ = false;
  // The 16-bit levels' table, from the first 16-bit row on.
  const std::array<std::uint16_t, 65536>* linear16_ = nullptr;
  std::array<std::uint32_t, kChannels> backgroundLinear_{};
  TRgbPicture picture_;
  TAxis columns_;
  TAxis rows_;
  std::vector<std::uint64_t> rowSums_;
  // At most two when shrinking, since a source row reaches at most two target rows and
  // the rows come in order.
  std::vector<TRowSum> open_;
};

TResampler::TResampler(std::int32_t targetWidth, std::int32_t targetHeight, TFitMode mode, std::uint32_t background)
    : impl_(std::make_unique<TImpl>(targetWidth, targetHeight, mode, background)) {}

TResampler::~TResampler() = default;

void TResampler::Begin(const TColourImageInfo& info) { impl_->Begin(info); }

void TResampler::Row(std::int32_t y, std::span<const std::uint8_t> rgba) { impl_->Row(y, rgba); }

void TResampler::Row16(std::int32_t y, std::span<const std::uint16_t> rgba) { impl_->Row(y, rgba); }

TRgbPicture TResampler::Take() { return impl_->Take(); }

}  // namespace zeltra

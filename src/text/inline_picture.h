// A picture inside a message ({img=PATH}) made into the sign's dots from its decoded
// rows: each channel lit as the converter lights it (convert's LitCode: not zero), a
// pixel whose alpha is below kClearBelowAlpha clear. The reading of the file is the
// caller's (message.h ReadMessagePicture); this is the standard library's part.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "convert/colour_decoder.h"
#include "text/markup.h"

namespace zeltra::text {

// The pictures of one message together, a byte a dot while it is laid out: 4 MiB beside
// the 32 MiB its own picture may take (kMaxTextPictureDots), room for a thousand
// distinct 64 x 64 icons, and refused before the decoder is asked for a row.
inline constexpr std::int64_t kMaxMessagePictureDots = std::int64_t{1} << 22U;
// Alpha below this: the dot is clear; at or above it, drawn (the nearer of the two).
inline constexpr std::uint8_t kClearBelowAlpha = 128;

// Collects a decoded picture as dots. Begin raises ETextError (naming the limit) where the
// picture has more than `dotsLeft` dots, before any memory is taken for it.
class TPictureDotsSink final : public TColourRowSink {
 public:
  explicit TPictureDotsSink(std::int64_t dotsLeft) : dotsLeft_(dotsLeft) {}

  void Begin(const TColourImageInfo& info) override;
  void Row(std::int32_t y, std::span<const std::uint8_t> rgba) override;
  [[nodiscard]] TPictureDots Take() { return std::move(dots_); }

 private:
  std::int64_t dotsLeft_;
  TPictureDots dots_;
};

// The dots that the pictures of `text` already read take, for the next one's dotsLeft.
[[nodiscard]] std::int64_t PictureDotsUsed(const TMarkedText& text);

}  // namespace zeltra::text

// The layout's drawing half: glyphs, pictures and missing-character boxes painted into a band of
// the picture's rows, a byte of a glyph's dots at a time. Kept whole in this header, as it
// was beside the layout: its calls, one a glyph, stay inline in the drawing of a band.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "text/font.h"
#include "text/markup.h"

namespace zeltra::text {

// Each byte of a glyph's row as the masks of its eight dots in the picture's order, the
// byte's top bit (its leftmost dot) first.
inline constexpr std::array<std::array<std::uint8_t, 8>, 256> kDotMasks = [] {
  std::array<std::array<std::uint8_t, 8>, 256> masks{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned dot = 0; dot < 8; ++dot) {
      masks[byte][dot] = ((byte >> (7 - dot)) & 1U) != 0 ? 0xFF : 0x00;
    }
  }
  return masks;
}();

// Draws into a band of the picture's rows, first to end - 1, held row by row from
// `first`: ink outside the band is cut as ink outside the picture is.
class TPainter {
 public:
  TPainter(std::uint8_t* dots, std::int64_t width, std::int64_t first, std::int64_t end)
      : dots_(dots), width_(width), first_(first), end_(end) {}

  // A byte of the glyph's bits at a time: eight dots blended in one 64-bit word where
  // they all lie inside the picture, one by one at its edges.
  void Glyph(const TGlyph& glyph, std::int64_t pen, std::int64_t baseline, TSignColour colour) {
    const std::int64_t left = pen + glyph.xOffset;
    const std::int64_t top = baseline - (static_cast<std::int64_t>(glyph.yOffset) + glyph.height);
    const std::int64_t c0 = std::max<std::int64_t>(0, -left);
    const std::int64_t c1 = std::min<std::int64_t>(glyph.width, width_ - left);
    const std::int64_t r0 = std::max<std::int64_t>(0, first_ - top);
    const std::int64_t r1 = std::min<std::int64_t>(glyph.height, end_ - top);
    if (c0 >= c1 || r0 >= r1) {
      return;
    }
    const auto rowBytes = static_cast<std::int64_t>(glyph.RowBytes());
    const std::uint64_t splat = std::uint64_t{colour} * 0x0101010101010101U;
    if (c0 == 0 && c1 == glyph.width && left >= 0 && left + rowBytes * 8 <= width_) {
      Inside(glyph, left, top, r0, r1, splat);
      return;
    }
    for (std::int64_t r = r0; r < r1; ++r) {
      std::uint8_t* row = Row(top + r);
      const std::uint8_t* bits = glyph.rows.data() + r * rowBytes;
      const std::int64_t lastByte = (c1 + 7) / 8 - 1;
      for (std::int64_t b = c0 / 8; b <= lastByte; ++b) {
        // Bits past the glyph's width are 0 in a well-made font; masked all the same.
        const std::uint8_t byte = b * 8 + 8 <= glyph.width
                                      ? bits[b]
                                      : static_cast<std::uint8_t>(bits[b] & (0xFF00U >> (glyph.width - b * 8)));
        if (byte == 0) {
          continue;
        }
        const std::int64_t x = left + b * 8;
        if (x >= 0 && x + 8 <= width_) {
          std::uint64_t mask = 0;
          std::uint64_t dots = 0;
          std::memcpy(&mask, kDotMasks[byte].data(), sizeof mask);
          std::memcpy(&dots, row + x, sizeof dots);
          dots = (dots & ~mask) | (splat & mask);
          std::memcpy(row + x, &dots, sizeof dots);
          continue;
        }
        for (std::int64_t c = std::max(b * 8, c0); c < std::min(b * 8 + 8, c1); ++c) {
          if (((byte >> (7 - (c - b * 8))) & 1U) != 0) {
            row[left + c] = colour;
          }
        }
      }
    }
  }

  // A message's picture with its top left dot at (left, top): every dot that is not
  // clear set to its own colour.
  void Picture(const TPictureDots& picture, std::int64_t left, std::int64_t top) {
    const std::int64_t c0 = std::max<std::int64_t>(0, -left);
    const std::int64_t c1 = std::min<std::int64_t>(picture.width, width_ - left);
    const std::int64_t r0 = std::max<std::int64_t>(0, first_ - top);
    const std::int64_t r1 = std::min<std::int64_t>(picture.height, end_ - top);
    for (std::int64_t r = r0; r < r1; ++r) {
      std::uint8_t* row = Row(top + r);
      const std::uint8_t* dots = picture.dots.data() + r * std::int64_t{picture.width};
      for (std::int64_t c = c0; c < c1; ++c) {
        if (dots[c] != kClearDot) {
          row[left + c] = dots[c];
        }
      }
    }
  }

  // Its lines `dot` dots thick: a scaled font's box, every dot of it scale x scale dots.
  void Box(std::int64_t pen, std::int64_t top, std::int64_t advance, std::int64_t height, std::int64_t dot,
           TSignColour colour) {
    const TRect box = BoxOf(pen, top, advance, height, dot);
    if (box.x0 > box.x1 || box.y0 > box.y1) {
      return;
    }
    Fill(box.x0, box.x1, box.y0, box.y0 + dot - 1, colour);
    Fill(box.x0, box.x1, box.y1 - dot + 1, box.y1, colour);
    Fill(box.x0, box.x0 + dot - 1, box.y0, box.y1, colour);
    Fill(box.x1 - dot + 1, box.x1, box.y0, box.y1, colour);
  }

  // The dots that touch the box's lines or are them: each line widened by a dot on
  // every side.
  void BoxOutline(std::int64_t pen, std::int64_t top, std::int64_t advance, std::int64_t height, std::int64_t dot,
                  TSignColour colour) {
    const TRect box = BoxOf(pen, top, advance, height, dot);
    if (box.x0 > box.x1 || box.y0 > box.y1) {
      return;
    }
    Fill(box.x0 - 1, box.x1 + 1, box.y0 - 1, box.y0 + dot, colour);
    Fill(box.x0 - 1, box.x1 + 1, box.y1 - dot, box.y1 + 1, colour);
    Fill(box.x0 - 1, box.x0 + dot, box.y0 - 1, box.y1 + 1, colour);
    Fill(box.x1 - dot, box.x1 + 1, box.y0 - 1, box.y1 + 1, colour);
  }

 private:
  // Dots x0 to x1 of rows y0 to y1, each end included.
  struct TRect {
    std::int64_t x0 = 0;
    std::int64_t x1 = 0;
    std::int64_t y0 = 0;
    std::int64_t y1 = 0;
  };

  // A missing character's box: one of its dots inside its cell on each side where the
  // cell is at least 3 of them that way, else on the cell's edge.
  static TRect BoxOf(std::int64_t pen, std::int64_t top, std::int64_t advance, std::int64_t height, std::int64_t dot) {
    const std::int64_t insetX = advance >= 3 * dot ? dot : 0;
    const std::int64_t insetY = height >= 3 * dot ? dot : 0;
    return {.x0 = pen + insetX, .x1 = pen + advance - 1 - insetX, .y0 = top + insetY, .y1 = top + height - 1 - insetY};
  }

  // The common case, a glyph whose every byte of dots lies inside the picture's width:
  // no dot needs a test of its own.
  void Inside(const TGlyph& glyph, std::int64_t left, std::int64_t top, std::int64_t r0, std::int64_t r1,
              std::uint64_t splat) {
    const auto rowBytes = static_cast<std::int64_t>(glyph.RowBytes());
    // Bits past the glyph's width are 0 in a well-made font; masked all the same.
    const auto lastMask = static_cast<std::uint8_t>(0xFF00U >> (glyph.width - (rowBytes - 1) * 8));
    for (std::int64_t r = r0; r < r1; ++r) {
      std::uint8_t* to = Row(top + r) + left;
      const std::uint8_t* bits = glyph.rows.data() + r * rowBytes;
      for (std::int64_t b = 0; b < rowBytes; ++b, to += 8) {
        const auto byte = static_cast<std::uint8_t>(bits[b] & (b + 1 == rowBytes ? lastMask : 0xFFU));
        if (byte == 0) {
          continue;
        }
        std::uint64_t mask = 0;
        std::uint64_t dots = 0;
        std::memcpy(&mask, kDotMasks[byte].data(), sizeof mask);
        std::memcpy(&dots, to, sizeof dots);
        dots = (dots & ~mask) | (splat & mask);
        std::memcpy(to, &dots, sizeof dots);
      }
    }
  }

  [[nodiscard]] std::uint8_t* Row(std::int64_t y) const {
    return dots_ + static_cast<std::size_t>(y - first_) * static_cast<std::size_t>(width_);
  }

  // The rectangle, cut at the band's and the picture's edges.
  void Fill(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1, TSignColour colour) {
    x0 = std::max<std::int64_t>(x0, 0);
    x1 = std::min<std::int64_t>(x1, width_ - 1);
    for (std::int64_t y = std::max(y0, first_); y <= std::min(y1, end_ - 1); ++y) {
      std::uint8_t* row = Row(y);
      for (std::int64_t x = x0; x <= x1; ++x) {
        row[x] = colour;
      }
    }
  }

  std::uint8_t* dots_;
  std::int64_t width_;
  std::int64_t first_;
  std::int64_t end_;
};

}  // namespace zeltra::text

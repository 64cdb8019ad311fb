// Small fonts made in code for the text layer's tests, and the helpers that show a
// laid-out picture or a message as text (with the shared ones of text_test_support.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "text/font.h"
#include "text/layout.h"
#include "text/utf8_text.h"
#include "text_test_support.h"

namespace zeltra::text::test {

// A font whose glyphs are drawn as rows of '#' (ink) and '.' (none).
class TTestFont final : public TFont {
 public:
  TTestFont(std::int32_t ascent, std::int32_t descent) : ascent_(ascent), descent_(descent) {}

  // A glyph drawn by `rows` (all of one length), BBX placed at (xOffset, yOffset).
  TTestFont& Add(char32_t codePoint, const std::vector<std::string>& rows, std::int32_t advance,
                 std::int32_t xOffset = 0, std::int32_t yOffset = 0) {
    TStored& stored = glyphs_[codePoint];
    stored.glyph.width = rows.empty() ? 0 : static_cast<std::int32_t>(rows.front().size());
    stored.glyph.height = static_cast<std::int32_t>(rows.size());
    stored.glyph.xOffset = xOffset;
    stored.glyph.yOffset = yOffset;
    stored.glyph.advance = advance;
    const std::size_t rowBytes = stored.glyph.RowBytes();
    stored.bits.assign(rowBytes * rows.size(), 0);
    for (std::size_t y = 0; y < rows.size(); ++y) {
      for (std::size_t x = 0; x < rows[y].size(); ++x) {
        if (rows[y][x] == '#') {
          stored.bits[y * rowBytes + x / 8] |= static_cast<std::uint8_t>(0x80U >> (x % 8));
        }
      }
    }
    stored.glyph.rows = stored.bits;
    return *this;
  }

  // A glyph inked over its whole box of width x height, on the baseline.
  TTestFont& AddSolid(char32_t codePoint, std::int32_t width, std::int32_t height, std::int32_t advance) {
    return Add(
        codePoint,
        std::vector<std::string>(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '#')),
        advance);
  }

  // A glyph without ink (a space) of the given advance.
  TTestFont& AddBlank(char32_t codePoint, std::int32_t advance) { return Add(codePoint, {}, advance); }

  [[nodiscard]] std::int32_t Ascent() const override { return ascent_; }
  [[nodiscard]] std::int32_t Descent() const override { return descent_; }
  [[nodiscard]] std::optional<TGlyph> Find(char32_t codePoint) const override {
    ++finds_;
    const auto found = glyphs_.find(codePoint);
    if (found == glyphs_.end()) return std::nullopt;
    return found->second.glyph;
  }

  [[nodiscard]] std::int64_t Finds() const { return finds_; }

 private:
  struct TStored {
    TGlyph glyph;
    std::vector<std::uint8_t> bits;
  };
  std::int32_t ascent_;
  std::int32_t descent_;
  std::map<char32_t, TStored> glyphs_;  // nodes stay put: the glyphs' rows point into them
  mutable std::int64_t finds_ = 0;
};

// The picture as rows of characters: '.' for black, else the colour's digit.
inline std::vector<std::string> Rows(const TTextPicture& picture) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < picture.height; ++y) {
    std::string row;
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const TSignColour c = picture.At(x, y);
      row += c == scBlack ? '.' : static_cast<char>('0' + c);
    }
    rows.push_back(row);
  }
  return rows;
}

inline std::u32string U32(std::string_view utf8) { return DecodeMessageText(utf8, toFile); }
inline std::string U8(std::u32string_view text) { return Utf8Text(Utf16Of(text)); }

}  // namespace zeltra::text::test

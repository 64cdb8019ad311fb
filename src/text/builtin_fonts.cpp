// The built-in families and the lookup in their stored index.
#include "text/builtin_fonts.h"

#include <array>
#include <cstddef>

#include "base/assert.h"

namespace zeltra::text {

namespace {

std::uint32_t Unsigned(const char* bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  }
  return value;
}

std::int32_t Signed(const char* bytes, std::size_t at) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(bytes[at]));
}

constinit const TBuiltinFont kMisaki8(builtin::kMisaki8);
constinit const TBuiltinFont kShinonome12Latin(builtin::kShinonome12Latin);
constinit const TBuiltinFont kShinonome12Kana(builtin::kShinonome12Kana);
constinit const TBuiltinFont kShinonome12(builtin::kShinonome12);
constinit const TBuiltinFont kShinonome16Latin(builtin::kShinonome16Latin);
constinit const TBuiltinFont kShinonome16Kana(builtin::kShinonome16Kana);
constinit const TBuiltinFont kShinonome16(builtin::kShinonome16);
constinit const TBuiltinFont kAyu20Latin(builtin::kAyu20Latin);
constinit const TBuiltinFont kAyu20Kana(builtin::kAyu20Kana);
constinit const TBuiltinFont kAyu20(builtin::kAyu20);
constinit const TBuiltinFont kSony24Kana(builtin::kSony24Kana);
constinit const TBuiltinFont kEfont24(builtin::kEfont24);

constexpr std::array<std::int32_t, 5> kSizes = {8, 12, 16, 20, 24};
constinit const std::array<TFontFamily, 5> kFamilies = {
    TFontFamily(nullptr, nullptr, &kMisaki8),
    TFontFamily(&kShinonome12Latin, &kShinonome12Kana, &kShinonome12),
    TFontFamily(&kShinonome16Latin, &kShinonome16Kana, &kShinonome16),
    TFontFamily(&kAyu20Latin, &kAyu20Kana, &kAyu20),
    TFontFamily(nullptr, &kSony24Kana, &kEfont24),
};

}  // namespace

std::optional<TGlyph> TBuiltinFont::Find(char32_t codePoint) const {
  const char* index = data_.index;
  std::size_t low = 0;
  std::size_t high = data_.indexSize / builtin::kEntryBytes;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const std::size_t at = middle * builtin::kEntryBytes;
    const char32_t found = Unsigned(index, at, 3);
    if (found < codePoint) {
      low = middle + 1;
    } else if (found > codePoint) {
      high = middle;
    } else {
      TGlyph glyph;
      glyph.width = static_cast<std::int32_t>(Unsigned(index, at + 6, 1));
      glyph.height = static_cast<std::int32_t>(Unsigned(index, at + 7, 1));
      glyph.xOffset = Signed(index, at + 8);
      glyph.yOffset = Signed(index, at + 9);
      glyph.advance = static_cast<std::int32_t>(Unsigned(index, at + 10, 1));
      // At most 255 x 255 x 32 bytes: no overflow.
      const std::size_t offset = Unsigned(index, at + 3, 3);
      const std::size_t size = glyph.RowBytes() * static_cast<std::size_t>(glyph.height);
      ZELTRA_ASSERT(offset <= data_.rowsSize && size <= data_.rowsSize - offset);
      glyph.rows = {reinterpret_cast<const std::uint8_t*>(data_.rows) + offset, size};
      return glyph;
    }
  }
  return std::nullopt;
}

std::span<const std::int32_t> BuiltinFontSizes() { return kSizes; }

const TFontFamily* BuiltinFont(std::int32_t size) {
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    if (kSizes[i] == size) {
      return &kFamilies[i];
    }
  }
  return nullptr;
}

}  // namespace zeltra::text

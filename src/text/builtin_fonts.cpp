// The built-in families and the lookup in their stored index.
#include "text/builtin_fonts.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "base/assert.h"
#include "base/byte_cursor.h"
#include "base/errors.h"
#include "base/messages.h"
#if !ZELTRA_PAGE_FONTS
#include "text/builtin/member_data.h"
#endif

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

#if ZELTRA_PAGE_FONTS
// The page's build: the members' data lie in the page and come in at run time
// (RegisterBuiltinFonts), in the order of BuiltinFontData(); the module stays small.
constinit std::array<builtin::TFontData, kBuiltinMemberCount> gPageFonts{};
#endif

// The data that member `i` reads.
constexpr const builtin::TFontData& MemberData(std::size_t i) {
#if ZELTRA_PAGE_FONTS
  return gPageFonts[i];
#else
  return *builtin::kMemberData[i];
#endif
}

template <std::size_t... I>
constexpr std::array<TBuiltinFont, sizeof...(I)> MemberFonts(std::index_sequence<I...> /*members*/) {
  return {TBuiltinFont(MemberData(I))...};
}
constinit const std::array<TBuiltinFont, kBuiltinMemberCount> kMemberFonts =
    MemberFonts(std::make_index_sequence<kBuiltinMemberCount>());

// The member of the `size` family in `role`, or none where the family has none.
constexpr const TFont* MemberFont(std::int32_t size, builtin::TMemberRole role) {
  for (std::size_t i = 0; i < builtin::kMembers.size(); ++i) {
    if (builtin::kMembers[i].size == size && builtin::kMembers[i].role == role) {
      return &kMemberFonts[i];
    }
  }
  return nullptr;
}

template <std::size_t... S>
constexpr std::array<TFontFamily, sizeof...(S)> Families(std::index_sequence<S...> /*sizes*/) {
  return {TFontFamily(MemberFont(builtin::kSizes[S], builtin::mrLatin), MemberFont(builtin::kSizes[S], builtin::mrKana),
                      MemberFont(builtin::kSizes[S], builtin::mrMain))...};
}
constinit const std::array<TFontFamily, builtin::kSizes.size()> kFamilies =
    Families(std::make_index_sequence<builtin::kSizes.size()>());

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

std::span<const std::int32_t> BuiltinFontSizes() { return builtin::kSizes; }

#if ZELTRA_PAGE_FONTS
namespace {
// The indexes and rows rebuilt from the bundle, which the members read in place.
std::vector<char> gPageIndexes;
std::vector<char> gPageRows;

// One glyph's rows in the rows: `rowBytes` x `height` bytes from `offset`.
struct TRowsBlock {
  std::size_t offset;
  std::size_t rowBytes;
  std::size_t height;
};

// The blocks of a member's glyphs, each once, in the order of their offsets; raises
// unless they tile its rows exactly (as every stored font's do: glyphs drawn alike
// share a block whole).
std::vector<TRowsBlock> RowsBlocks(const builtin::TFontData& font) {
  std::vector<TRowsBlock> blocks;
  const std::size_t glyphs = font.indexSize / builtin::kEntryBytes;
  blocks.reserve(glyphs);
  for (std::size_t g = 0; g < glyphs; ++g) {
    const std::size_t at = g * builtin::kEntryBytes;
    const TRowsBlock block{Unsigned(font.index, at + 3, 3),
                           TGlyph::RowBytesOf(static_cast<std::int32_t>(Unsigned(font.index, at + 6, 1))),
                           Unsigned(font.index, at + 7, 1)};
    if (block.rowBytes * block.height != 0) {
      blocks.push_back(block);
    }
  }
  std::sort(blocks.begin(), blocks.end(), [](const TRowsBlock& a, const TRowsBlock& b) { return a.offset < b.offset; });
  std::vector<TRowsBlock> tiles;
  std::size_t end = 0;
  for (const TRowsBlock& block : blocks) {
    if (!tiles.empty() && block.offset == tiles.back().offset && block.rowBytes == tiles.back().rowBytes &&
        block.height == tiles.back().height) {
      continue;
    }
    if (block.offset != end) {
      Raise(EFontError(std::u16string(messages::kBuiltinFontsNotFonts)));
    }
    tiles.push_back(block);
    end += block.rowBytes * block.height;
  }
  if (end != font.rowsSize) {
    Raise(EFontError(std::u16string(messages::kBuiltinFontsNotFonts)));
  }
  return tiles;
}
}  // namespace

void RegisterBuiltinFonts(std::span<const std::uint8_t> bundle) {
  TByteCursor cursor(bundle, boLsbFirst, [] { Raise(EFontError(std::u16string(messages::kBuiltinFontsCutShort))); });
  // A glyph's metrics are single bytes: no line of a stored font is taller.
  constexpr std::int32_t kMaxLine = 255;
  struct TMember {
    builtin::TFontData data{};
    std::size_t glyphs = 0;
    const std::uint8_t* planes = nullptr;
  };
  std::array<TMember, kBuiltinMemberCount> members{};
  if (cursor.U32() != kBuiltinMemberCount) {
    Raise(EFontError(std::u16string(messages::kBuiltinFontsOtherFonts)));
  }
  std::size_t indexBytes = 0;
  for (TMember& member : members) {
    builtin::TFontData& font = member.data;
    font.ascent = cursor.I32();
    font.descent = cursor.I32();
    member.glyphs = cursor.U32();
    font.rowsSize = cursor.U32();
    if (font.ascent < 0 || font.descent < 0 || font.ascent + font.descent == 0 || font.ascent > kMaxLine ||
        font.descent > kMaxLine || member.glyphs > bundle.size()) {
      Raise(EFontError(std::u16string(messages::kBuiltinFontsNotFonts)));
    }
    member.planes = cursor.Take(member.glyphs * builtin::kEntryBytes).data();
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the stored form is read as chars
    font.rows = reinterpret_cast<const char*>(cursor.Take(font.rowsSize).data());
    font.indexSize = member.glyphs * builtin::kEntryBytes;
    indexBytes += font.indexSize;
  }
  if (cursor.Remaining() != 0) {
    Raise(EFontError(std::u16string(messages::kBuiltinFontsRunOn)));
  }
  // Each entry's bytes lie in planes (byte k of every entry, then byte k + 1), its code
  // point and rows offset as the difference from the entry before (the offset modulo
  // 2^24): columns of alike bytes, which gzip packs far tighter than the entries.
  std::vector<char> indexes(indexBytes);
  std::size_t done = 0;
  for (TMember& member : members) {
    char* entries = indexes.data() + done;
    std::uint32_t codePoint = 0;
    std::uint32_t offset = 0;
    for (std::size_t g = 0; g < member.glyphs; ++g) {
      const auto plane = [&member, g](std::size_t k) -> std::uint32_t { return member.planes[k * member.glyphs + g]; };
      codePoint += (plane(0) << 16U) | (plane(1) << 8U) | plane(2);
      offset = (offset + ((plane(3) << 16U) | (plane(4) << 8U) | plane(5))) & 0xFFFFFFU;
      char* entry = entries + g * builtin::kEntryBytes;
      const std::array<std::uint32_t, builtin::kEntryBytes> bytes{
          codePoint >> 16U, codePoint >> 8U, codePoint, offset >> 16U, offset >> 8U, offset,
          plane(6),         plane(7),        plane(8),  plane(9),      plane(10)};
      for (std::size_t k = 0; k < bytes.size(); ++k) {
        entry[k] = static_cast<char>(static_cast<std::uint8_t>(bytes[k] & 0xFFU));
      }
    }
    member.data.index = entries;
    done += member.data.indexSize;
  }
  // Each glyph's rows come column by column (byte k of every row, then byte k + 1),
  // which gzip packs a seventh tighter: put back row by row.
  std::size_t rowsBytes = 0;
  for (const TMember& member : members) {
    rowsBytes += member.data.rowsSize;
  }
  std::vector<char> rows(rowsBytes);
  std::size_t rowsDone = 0;
  for (TMember& member : members) {
    char* to = rows.data() + rowsDone;
    for (const TRowsBlock& block : RowsBlocks(member.data)) {
      const char* from = member.data.rows + block.offset;
      for (std::size_t k = 0; k < block.rowBytes; ++k) {
        for (std::size_t y = 0; y < block.height; ++y) {
          to[block.offset + y * block.rowBytes + k] = from[k * block.height + y];
        }
      }
    }
    member.data.rows = to;
    rowsDone += member.data.rowsSize;
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    gPageFonts[i] = members[i].data;
  }
  // The vectors' bytes stay where they are.
  gPageIndexes = std::move(indexes);
  gPageRows = std::move(rows);
}

bool BuiltinFontsRegistered() { return gPageFonts[0].index != nullptr; }
#else
bool BuiltinFontsRegistered() { return true; }

std::span<const builtin::TFontData* const, kBuiltinMemberCount> BuiltinFontData() { return builtin::kMemberData; }
#endif

const TFontFamily* BuiltinFont(std::int32_t size) {
  for (std::size_t i = 0; i < builtin::kSizes.size(); ++i) {
    if (builtin::kSizes[i] == size) {
      return &kFamilies[i];
    }
  }
  return nullptr;
}

}  // namespace zeltra::text

#include "text/freetype_font.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/assert.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"

namespace zeltra::text {
namespace {

// FreeType's own texts of its error codes, made from its header as fterrors.h shows.
struct TFreeTypeErrorText {
  int code;
  const char* text;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST }
constexpr TFreeTypeErrorText kFreeTypeErrorTexts[] =
#include FT_ERRORS_H
    ;  // the declaration's end, which the header leaves to its includer

// 26.6 fixed point: whole dots and the 64ths of one.
constexpr FT_Pos kOne = 64;

// The magic of each format FreeType reads here, in the file's first four bytes.
constexpr std::array<std::array<std::uint8_t, 4>, 6> kMagics{{
    {0x00, 0x01, 0x00, 0x00},  // TrueType
    {'t', 'r', 'u', 'e'},      // TrueType, as Apple's fonts mark it
    {'O', 'T', 'T', 'O'},      // OpenType with CFF outlines
    {'t', 't', 'c', 'f'},      // a collection (.ttc, .otc)
    {'w', 'O', 'F', 'F'},      // WOFF
    {'w', 'O', 'F', '2'},      // WOFF2
}};

// FreeType's text of the error (ASCII) and its code.
std::u16string ErrorText(FT_Error error) {
  const auto* known = std::find_if(std::begin(kFreeTypeErrorTexts), std::end(kFreeTypeErrorTexts),
                                   [error](const TFreeTypeErrorText& entry) { return entry.code == error; });
  const std::u16string text = known != std::end(kFreeTypeErrorTexts) ? Widen(known->text) : u"?";
  return FillTemplate(messages::kFreeTypeErrorTemplate, {text, DecimalText(error)});
}

[[noreturn]] void Fail(std::u16string_view reason) {
  Raise(EFontError(FillTemplate(messages::kFreeTypeTemplate, {reason})));
}

// What the user asked of the font (face=, dots=) that it does not have: no fault of the file.
[[noreturn]] void FailChoice(std::u16string message) { Raise(EFontError(std::move(message))); }

void Check(FT_Error error) {
  if (error != 0) {
    Fail(ErrorText(error));
  }
}

std::u16string CodePointText(char32_t codePoint) {
  constexpr std::u16string_view kDigits = u"0123456789ABCDEF";
  std::u16string digits;
  for (auto value = static_cast<std::uint32_t>(codePoint); value != 0 || digits.size() < 4; value >>= 4U) {
    digits.insert(digits.begin(), kDigits[value & 0xFU]);
  }
  return u"U+" + digits;
}

// Whole dots, rounded down, up and to the nearest (halves up, as FreeType's FT_PIX_ROUND).
FT_Pos Floor(FT_Pos value) { return value >= 0 ? value / kOne : -((-value + kOne - 1) / kOne); }
FT_Pos Ceiling(FT_Pos value) { return -Floor(-value); }
FT_Pos Rounded(FT_Pos value) { return Floor(value + kOne / 2); }

bool WithinGlyphLimit(FT_Pos dots) { return dots >= -kMaxGlyphDots && dots <= kMaxGlyphDots; }

// The size a font's name carries: the last run of digits in its family name, else in
// its PostScript name ("DotGothic16", "PixelMplus12"), where that is a size we draw.
struct TNamedSize {
  std::string name;
  std::int32_t dots = 0;
};
std::optional<TNamedSize> NamedSizeOf(FT_Face face) {
  for (const char* name : {static_cast<const char*>(face->family_name), FT_Get_Postscript_Name(face)}) {
    if (name == nullptr) {
      continue;
    }
    const std::string_view text(name);
    const std::size_t last = text.find_last_of("0123456789");
    if (last == std::string_view::npos) {
      continue;
    }
    std::size_t first = last;
    while (first > 0 && text[first - 1] >= '0' && text[first - 1] <= '9') {
      --first;
    }
    // Three digits at most: more are no size of ours (kMaxFontDots).
    if (last - first < 3) {
      std::int32_t dots = 0;
      for (std::size_t i = first; i <= last; ++i) {
        dots = dots * 10 + (text[i] - '0');
      }
      if (dots >= 1 && dots <= kMaxFontDots && std::all_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
          })) {
        return TNamedSize{.name = std::string(text), .dots = dots};
      }
    }
  }
  return std::nullopt;
}

struct TLibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct TFaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using TLibrary = std::unique_ptr<std::remove_pointer_t<FT_Library>, TLibraryCloser>;
using TFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, TFaceCloser>;

class TFreeTypeFont final : public TFileFont {
 public:
  TFreeTypeFont(std::span<const std::uint8_t> bytes, const TFontLoadOptions& options);

  [[nodiscard]] std::int32_t Ascent() const override { return ascent_; }
  [[nodiscard]] std::int32_t Descent() const override { return descent_; }
  [[nodiscard]] std::optional<TGlyph> Find(char32_t codePoint) const override;
  // The character map is Unicode's: the code is the code point.
  [[nodiscard]] TFontCharset Charset() const override { return fcIso10646; }

 private:
  struct TDrawn {
    TGlyphBox box;
    std::vector<std::uint8_t> rows;
  };

  void Open(std::int32_t face);
  void ChooseSize(const TFontLoadOptions& options);
  // The em in dots of strike `index`.
  [[nodiscard]] std::int32_t StrikeDots(FT_Int index) const;
  [[nodiscard]] std::u16string StrikeList() const;
  // The line's height at strike `index`, once selected.
  void ReadLineMetrics();
  [[nodiscard]] TDrawn Draw(char32_t codePoint, FT_UInt index) const;

  // The bytes first and the face last: FreeType reads the bytes as long as the face
  // lives. `bytes_` are the caller's where they stay (kept), else the copy in `own_`.
  std::vector<FT_Byte> own_;
  std::span<const FT_Byte> bytes_;
  TLibrary library_;
  TFace face_;
  std::int32_t ascent_ = 0;
  std::int32_t descent_ = 0;
  bool strike_ = false;  // drawn from a bitmap strike, not from outlines
  // Every character looked up, drawn or not: the nodes never move, so a glyph's rows
  // stay where Find showed them as long as the font. The layout looks glyphs up on one
  // thread, and so may every user of the font.
  mutable std::unordered_map<char32_t, std::optional<TDrawn>> drawn_;
};

TFreeTypeFont::TFreeTypeFont(std::span<const std::uint8_t> bytes, const TFontLoadOptions& options) : bytes_(bytes) {
  if (!options.kept) {
    own_.assign(bytes.begin(), bytes.end());
    bytes_ = own_;
  }
  FT_Library library = nullptr;
  Check(FT_Init_FreeType(&library));
  library_.reset(library);
  Open(0);
  const FT_Long faces = face_->num_faces;
  if (options.face < 0 || options.face >= faces) {
    FailChoice(FillTemplate(messages::kFreeTypeNoFaceTemplate, {DecimalText(options.face), DecimalText(faces)}));
  }
  if (options.face != 0) {
    Open(options.face);
  }
  if (FT_Select_Charmap(face_.get(), FT_ENCODING_UNICODE) != 0) {
    Fail(messages::kFreeTypeNoUnicode);
  }
  ChooseSize(options);
}

void TFreeTypeFont::Open(std::int32_t face) {
  face_.reset();
  FT_Face opened = nullptr;
  Check(FT_New_Memory_Face(library_.get(), bytes_.data(), static_cast<FT_Long>(bytes_.size()), face, &opened));
  face_.reset(opened);
}

std::int32_t TFreeTypeFont::StrikeDots(FT_Int index) const {
  return static_cast<std::int32_t>(Rounded(face_->available_sizes[index].y_ppem));
}

std::u16string TFreeTypeFont::StrikeList() const {
  std::vector<std::int32_t> sizes;
  for (FT_Int i = 0; i < face_->num_fixed_sizes; ++i) {
    sizes.push_back(StrikeDots(i));
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::u16string list;
  for (const std::int32_t dots : sizes) {
    list += (list.empty() ? u"" : u", ") + DecimalText(dots);
  }
  return list;
}

void TFreeTypeFont::ChooseSize(const TFontLoadOptions& options) {
  FT_Face face = face_.get();
  const bool scalable = FT_IS_SCALABLE(face);
  const bool strikes = FT_HAS_FIXED_SIZES(face) && face->num_fixed_sizes > 0;
  if (!scalable && !strikes) {
    Fail(messages::kFreeTypeNoGlyphs);
  }
  if (options.dots) {
    ZELTRA_ASSERT(*options.dots >= 1 && *options.dots <= kMaxFontDots);
    // A strike of that size is drawn as it is; else the outlines, where there are.
    for (FT_Int i = 0; strikes && i < face->num_fixed_sizes; ++i) {
      if (StrikeDots(i) == *options.dots) {
        Check(FT_Select_Size(face, i));
        ReadLineMetrics();
        strike_ = true;
        return;
      }
    }
    if (!scalable) {
      FailChoice(FillTemplate(messages::kFreeTypeNoStrikeTemplate, {DecimalText(*options.dots), StrikeList()}));
    }
    Check(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(*options.dots)));
    ReadLineMetrics();
    return;
  }
  if (!strikes) {
    if (const std::optional<TNamedSize> named = NamedSizeOf(face)) {
      FailChoice(
          FillTemplate(messages::kFreeTypeNeedsDotsNamedTemplate, {Widen(named->name), DecimalText(named->dots)}));
    }
    FailChoice(std::u16string(messages::kFreeTypeNeedsDots));
  }
  // Without dots=, the largest strike whose line fits the picture's height: one line
  // at least must fit, whether the message has one or more (the layout refuses a
  // message whose lines do not all fit). The width does not choose: a width of 0 fits
  // any line, and a line too wide has the layout's message, which suggests one.
  std::optional<FT_Int> best;
  for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) {
    Check(FT_Select_Size(face, i));
    ReadLineMetrics();
    if ((options.rows == 0 || ascent_ + descent_ <= options.rows) && (!best || StrikeDots(i) > StrikeDots(*best))) {
      best = i;
    }
  }
  if (!best) {
    FailChoice(FillTemplate(messages::kFreeTypeNoStrikeFitsTemplate, {StrikeList(), DecimalText(options.rows)}));
  }
  Check(FT_Select_Size(face, *best));
  ReadLineMetrics();
  strike_ = true;
}

void TFreeTypeFont::ReadLineMetrics() {
  // FreeType has rounded the scaled metrics to whole dots already, the ascender up and
  // the descender down (a strike's are whole from its table); rounded the same way here
  // in case a driver leaves a fraction.
  const FT_Size_Metrics& metrics = face_->size->metrics;
  const FT_Pos ascent = Ceiling(metrics.ascender);
  const FT_Pos descent = -Floor(metrics.descender);
  if (!WithinGlyphLimit(ascent)) {
    Fail(FillTemplate(messages::kFreeTypeLineLimitTemplate,
                      {messages::kFreeTypeAscentName, DecimalText(kMaxGlyphDots)}));
  }
  if (!WithinGlyphLimit(descent)) {
    Fail(FillTemplate(messages::kFreeTypeLineLimitTemplate,
                      {messages::kFreeTypeDescentName, DecimalText(kMaxGlyphDots)}));
  }
  ascent_ = static_cast<std::int32_t>(ascent);
  descent_ = static_cast<std::int32_t>(descent);
}

TFreeTypeFont::TDrawn TFreeTypeFont::Draw(char32_t codePoint, FT_UInt index) const {
  const auto failGlyph = [codePoint](std::u16string_view reason) {
    Fail(FillTemplate(messages::kFreeTypeGlyphTemplate, {CodePointText(codePoint), reason}));
  };
  const auto failLimit = [codePoint](std::u16string_view what) {
    Fail(FillTemplate(messages::kFreeTypeGlyphLimitTemplate,
                      {CodePointText(codePoint), what, DecimalText(kMaxGlyphDots)}));
  };
  // One bit a dot, unhinted: the dots where the outline covers their centres; a strike's
  // bitmap as it is.
  const FT_Error error = FT_Load_Glyph(face_.get(), index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
  if (error != 0) {
    failGlyph(ErrorText(error));
  }
  const FT_GlyphSlot slot = face_->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const bool empty = bitmap.width == 0 || bitmap.rows == 0;
  if (!empty && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    Fail(FillTemplate(messages::kFreeTypeGlyphModeTemplate, {CodePointText(codePoint)}));
  }
  if (bitmap.width > static_cast<unsigned>(kMaxGlyphDots) || bitmap.rows > static_cast<unsigned>(kMaxGlyphDots)) {
    failLimit(messages::kFreeTypeBitmapName);
  }
  const FT_Pos advance = Rounded(slot->advance.x);
  if (!WithinGlyphLimit(advance)) {
    failLimit(messages::kFreeTypeAdvanceName);
  }
  const auto width = static_cast<std::int32_t>(empty ? 0 : bitmap.width);
  const auto height = static_cast<std::int32_t>(empty ? 0 : bitmap.rows);
  if (!WithinGlyphLimit(slot->bitmap_left) || !WithinGlyphLimit(slot->bitmap_top) ||
      !WithinGlyphLimit(static_cast<FT_Pos>(slot->bitmap_top) - height)) {
    failLimit(messages::kFreeTypeBearingName);
  }
  TDrawn drawn{.box = {.width = width,
                       .height = height,
                       .xOffset = empty ? 0 : slot->bitmap_left,
                       .yOffset = empty ? 0 : slot->bitmap_top - height,
                       .advance = static_cast<std::int32_t>(advance)},
               .rows = {}};
  const std::size_t rowBytes = TGlyph::RowBytesOf(width);
  const std::size_t pitch = static_cast<std::size_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
  if (!empty && pitch < rowBytes) {
    failLimit(messages::kFreeTypeBitmapName);
  }
  drawn.rows.resize(rowBytes * static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) {
    // A negative pitch has the rows from the bottom up (FreeType's "up" flow).
    const std::size_t from = static_cast<std::size_t>(bitmap.pitch < 0 ? height - 1 - y : y) * pitch;
    std::span<std::uint8_t> row(drawn.rows.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    std::copy_n(bitmap.buffer + from, rowBytes, row.begin());
    row.back() &= TGlyph::LastByteMaskOf(width);
  }
  // FreeType gives an outline without ink (a space) a bitmap of a dot, blank: no box.
  // A strike's blank glyph keeps the box it has.
  if (!strike_ && std::all_of(drawn.rows.begin(), drawn.rows.end(), [](std::uint8_t byte) { return byte == 0; })) {
    drawn.box = {.advance = drawn.box.advance};
    drawn.rows.clear();
  }
  return drawn;
}

std::optional<TGlyph> TFreeTypeFont::Find(char32_t codePoint) const {
  auto found = drawn_.find(codePoint);
  if (found == drawn_.end()) {
    const FT_UInt index = FT_Get_Char_Index(face_.get(), codePoint);
    std::optional<TDrawn> drawn;
    if (index != 0) {
      drawn = Draw(codePoint, index);
    }
    found = drawn_.emplace(codePoint, std::move(drawn)).first;
  }
  if (!found->second) {
    return std::nullopt;
  }
  const TDrawn& drawn = *found->second;
  return TGlyph{.width = drawn.box.width,
                .height = drawn.box.height,
                .xOffset = drawn.box.xOffset,
                .yOffset = drawn.box.yOffset,
                .advance = drawn.box.advance,
                .rows = drawn.rows};
}

}  // namespace

bool IsFreeTypeFont(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::any_of(kMagics.begin(), kMagics.end(), [bytes](const auto& magic) {
           return std::equal(magic.begin(), magic.end(), bytes.begin());
         });
}

std::unique_ptr<TFileFont> ReadFreeTypeFont(std::span<const std::uint8_t> bytes, const TFontLoadOptions& options) {
  return std::make_unique<TFreeTypeFont>(bytes, options);
}

}  // namespace zeltra::text

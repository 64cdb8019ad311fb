#include "text/bitmap_font.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "base/assert.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/jis.h"

namespace zeltra::text {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsSurrogate(std::int64_t code) { return code >= 0xD800 && code <= 0xDFFF; }

// The registry itself, or one of its years (JISX0208.1983).
bool IsRegistry(std::string_view registry, std::string_view name) {
  if (registry.size() > name.size() && registry[name.size()] == '.') {
    registry = registry.substr(0, name.size());
  }
  return SameTextAscii(registry, name);
}

// ASCII of a font file as UTF-16 for a message; any other byte becomes '?'.
std::u16string MessageText(std::string_view text) {
  std::u16string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back((byte >= 0x20 && byte < 0x7F) ? static_cast<char16_t>(byte) : u'?');
  }
  return out;
}

}  // namespace

TFontCharset CharsetOfRegistry(std::string_view registry, std::string_view encoding) {
  if (registry.empty() || IsRegistry(registry, "ISO10646")) {
    return fcIso10646;
  }
  if (SameTextAscii(registry, "ISO8859") && encoding == "1") {
    return fcIso8859_1;
  }
  if (IsRegistry(registry, "JISX0208")) {
    return fcJisX0208;
  }
  if (IsRegistry(registry, "JISX0201")) {
    return fcJisX0201;
  }
  std::string name(registry);
  if (!encoding.empty()) {
    name += '-';
    name += encoding;
  }
  Raise(EFontError(FillTemplate(messages::kFontRegistryTemplate, {MessageText(name)})));
}

std::optional<TGlyph> TBitmapFont::Find(char32_t codePoint) const {
  const auto found =
      std::lower_bound(codePoints_.begin(), codePoints_.end(), codePoint,
                       [](const TCodePoint& entry, char32_t wanted) { return entry.codePoint < wanted; });
  if (found == codePoints_.end() || found->codePoint != codePoint) {
    return std::nullopt;
  }
  const TStoredGlyph& stored = glyphs_[found->glyph];
  TGlyph glyph;
  glyph.width = stored.box.width;
  glyph.height = stored.box.height;
  glyph.xOffset = stored.box.xOffset;
  glyph.yOffset = stored.box.yOffset;
  glyph.advance = stored.box.advance;
  glyph.rows = std::span<const std::uint8_t>(bits_).subspan(stored.offset,
                                                            glyph.RowBytes() * static_cast<std::size_t>(glyph.height));
  return glyph;
}

TBitmapFontBuilder::TBitmapFontBuilder(TFontCharset charset, std::size_t glyphs, std::size_t bitmapBytes)
    : font_(new TBitmapFont) {
  font_->charset_ = charset;
  font_->glyphs_.reserve(std::min(glyphs, kMaxFontGlyphs));
  font_->bits_.reserve(std::min(bitmapBytes, kMaxFontFileBytes));
  codes_.reserve(std::min(glyphs, kMaxFontGlyphs));
}

std::span<std::uint8_t> TBitmapFontBuilder::AddGlyph(const TGlyphBox& box) {
  // Within kMaxGlyphDots, so that the product stays small.
  const std::size_t bytes = TGlyph::RowBytesOf(box.width) * static_cast<std::size_t>(box.height);
  const std::size_t offset = font_->bits_.size();
  font_->glyphs_.push_back({.box = box, .offset = offset});
  font_->bits_.resize(offset + bytes);
  return std::span<std::uint8_t>(font_->bits_).subspan(offset, bytes);
}

void TBitmapFontBuilder::AddCode(std::size_t glyph, std::int64_t code) {
  ZELTRA_ASSERT(glyph < font_->glyphs_.size());
  codes_.push_back({code, static_cast<std::uint32_t>(glyph)});
}

std::unique_ptr<TBitmapFont> TBitmapFontBuilder::Finish(std::int32_t ascent, std::int32_t descent) {
  struct TCandidate {
    char32_t codePoint;
    std::int64_t code;
    std::uint32_t glyph;
  };
  std::vector<TCandidate> candidates;
  candidates.reserve(codes_.size());
  for (const TCode& entry : codes_) {
    const std::int64_t code = entry.code;
    const std::uint32_t glyph = entry.glyph;
    switch (font_->charset_) {
      case fcIso10646:
        if (code >= 0 && code <= kLastCodePoint && !IsSurrogate(code)) {
          candidates.push_back({static_cast<char32_t>(code), code, glyph});
        }
        break;
      case fcIso8859_1:
        if (code >= 0 && code <= 0xFF) {
          candidates.push_back({static_cast<char32_t>(code), code, glyph});
        }
        break;
      case fcJisX0208:
        if (code >= 0 && code <= 0xFFFF) {
          for (const char32_t codePoint : UnicodeOfJisX0208(static_cast<std::uint16_t>(code))) {
            candidates.push_back({codePoint, code, glyph});
          }
        }
        break;
      case fcJisX0201:
        if (code >= 0 && code <= 0xFF) {
          if (const std::optional<char32_t> codePoint = UnicodeOfJisX0201(static_cast<std::uint8_t>(code))) {
            candidates.push_back({*codePoint, code, glyph});
          }
        }
        break;
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
    return std::tie(a.codePoint, a.code) < std::tie(b.codePoint, b.code);
  });
  std::vector<TBitmapFont::TCodePoint>& codePoints = font_->codePoints_;
  codePoints.reserve(candidates.size());
  for (const TCandidate& candidate : candidates) {
    if (codePoints.empty() || codePoints.back().codePoint != candidate.codePoint) {
      codePoints.push_back({candidate.codePoint, candidate.glyph});
    }
  }
  font_->ascent_ = ascent;
  font_->descent_ = descent;
  return std::move(font_);
}

}  // namespace zeltra::text

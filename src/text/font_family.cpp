#include "text/font_family.h"

#include <string_view>

#include "base/assert.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/bdf_font.h"
#include "text/pcf_font.h"
#ifndef __EMSCRIPTEN__
#include "text/gzip.h"
#endif

namespace zeltra::text {
namespace {

constexpr char32_t kFirstLatin = 0x20;
constexpr char32_t kLastLatin = 0xFF;
constexpr char32_t kFirstKana = 0xFF61;
constexpr char32_t kLastKana = 0xFF9F;

constexpr std::u16string_view kMainName = u"JIS X 0208 (または ISO 10646)";
constexpr std::u16string_view kLatinName = u"ISO 8859-1";
constexpr std::u16string_view kKanaName = u"JIS X 0201";

}  // namespace

std::unique_ptr<TBitmapFont> ReadFontFile(std::span<const std::uint8_t> bytes) {
  if (IsPcfFont(bytes)) {
    return ReadPcfFont(bytes);
  }
#ifndef __EMSCRIPTEN__
  if (IsGzip(bytes)) {
    const std::vector<std::uint8_t> unpacked = GunzipBytes(bytes);
    if (IsPcfFont(unpacked)) {
      return ReadPcfFont(unpacked);
    }
    return ReadBdfFont(unpacked);
  }
#endif
  return ReadBdfFont(bytes);
}

TFontFamily::TFontFamily(std::vector<std::unique_ptr<TBitmapFont>> fonts) {
  ZELTRA_ASSERT(!fonts.empty());
  for (std::unique_ptr<TBitmapFont>& font : fonts) {
    ZELTRA_ASSERT(font != nullptr);
    std::unique_ptr<TBitmapFont>* slot = &main_;
    std::u16string_view name = kMainName;
    if (font->Charset() == fcIso8859_1) {
      slot = &latin_;
      name = kLatinName;
    } else if (font->Charset() == fcJisX0201) {
      slot = &kana_;
      name = kKanaName;
    }
    if (*slot) {
      Raise(EFontError(FillTemplate(messages::kFontFamilyRoleTemplate, {name})));
    }
    *slot = std::move(font);
  }
  line_ = main_ ? main_.get() : (latin_ ? latin_.get() : kana_.get());
  const std::u16string_view lineName = main_ ? kMainName : (latin_ ? kLatinName : kKanaName);
  for (const auto& [member, name] : {std::pair{latin_.get(), kLatinName}, std::pair{kana_.get(), kKanaName}}) {
    if (member != nullptr && member != line_ &&
        (member->Ascent() != line_->Ascent() || member->Descent() != line_->Descent())) {
      Raise(EFontError(FillTemplate(messages::kFontFamilyMetricsTemplate,
                                    {name, DecimalText(member->Ascent()), DecimalText(member->Descent()), lineName})));
    }
  }
}

std::optional<TGlyph> TFontFamily::Find(char32_t codePoint) const {
  if (codePoint >= kFirstLatin && codePoint <= kLastLatin && latin_) {
    return latin_->Find(codePoint);
  }
  if (codePoint >= kFirstKana && codePoint <= kLastKana && kana_) {
    return kana_->Find(codePoint);
  }
  if (main_) {
    return main_->Find(codePoint);
  }
  return std::nullopt;
}

}  // namespace zeltra::text

/*
 * Sorts the user's font files into a family and sends each code point to the member that draws it.
 * TFontFiles first puts each file in the latin, kana or main slot by its character set
 * (ByCharset). It then builds the TFontFamily over pointers to those owned slots, which works only
 * because members_ is declared before family_. Last, it checks that the latin and kana members
 * have the line's ascent and descent.
 */
#include "text/font_family.h"

#include <string_view>
#include <utility>

#include "base/assert.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"

namespace zeltra::text {

using messages::kFontKanaMemberName;
using messages::kFontLatinMemberName;
using messages::kFontMainMemberName;

const TFont* TFontFamily::MemberOf(char32_t codePoint) const {
  // A range whose member is absent falls through to main_: with no ISO 8859-1 member, U+00E9 goes
  // to the main font.
  if (latin_ != nullptr && codePoint >= kFirstLatin && codePoint <= kLastLatin) {
    return latin_;
  }
  if (kana_ != nullptr && codePoint >= kFirstKana && codePoint <= kLastKana) {
    return kana_;
  }
  return main_;
}

std::optional<TGlyph> TFontFamily::Find(char32_t codePoint) const {
  const TFont* member = MemberOf(codePoint);
  // MemberOf gives null only where main_ is missing and no range member took the code point.
  return member != nullptr ? member->Find(codePoint) : std::nullopt;
}

TFontFiles::TMembers TFontFiles::ByCharset(std::vector<std::unique_ptr<TFileFont>> fonts) {
  ZELTRA_ASSERT(!fonts.empty());
  TMembers members;
  if (fonts.size() == 1) {
    // A user's one font is no member: it draws all it has (a JIS X 0201 font its ASCII too).
    ZELTRA_ASSERT(fonts.front() != nullptr);
    members.main = std::move(fonts.front());
    return members;
  }
  for (std::unique_ptr<TFileFont>& font : fonts) {
    ZELTRA_ASSERT(font != nullptr);
    // Any character set other than ISO 8859-1 and JIS X 0201 fills the main slot.
    std::unique_ptr<TFileFont>* slot = &members.main;
    std::u16string_view name = kFontMainMemberName;
    if (font->Charset() == fcIso8859_1) {
      slot = &members.latin;
      name = kFontLatinMemberName;
    } else if (font->Charset() == fcJisX0201) {
      slot = &members.kana;
      name = kFontKanaMemberName;
    }
    // A second font of the same kind raises, naming that kind.
    if (*slot) {
      Raise(EFontError(FillTemplate(messages::kFontFamilyRoleTemplate, {name})));
    }
    *slot = std::move(font);
  }
  return members;
}

TFontFiles::TFontFiles(std::vector<std::unique_ptr<TFileFont>> fonts)
    : members_(ByCharset(std::move(fonts))), family_(members_.latin.get(), members_.kana.get(), members_.main.get()) {
  // With only a kana member there is no line to compare, and no check is made.
  const TFileFont* line = members_.main ? members_.main.get() : (members_.latin ? members_.latin.get() : nullptr);
  const std::u16string_view lineName = members_.main ? kFontMainMemberName : kFontLatinMemberName;
  for (const auto& [member, name] :
       {std::pair{members_.latin.get(), kFontLatinMemberName}, std::pair{members_.kana.get(), kFontKanaMemberName}}) {
    // The latin member is skipped when it is the line itself. For example, latin 12/4 against main
    // 14/2 raises, naming the latin member.
    if (line != nullptr && member != nullptr && member != line &&
        (member->Ascent() != line->Ascent() || member->Descent() != line->Descent())) {
      Raise(EFontError(FillTemplate(messages::kFontFamilyMetricsTemplate,
                                    {name, DecimalText(member->Ascent()), DecimalText(member->Descent()), lineName})));
    }
  }
}

}  // namespace zeltra::text

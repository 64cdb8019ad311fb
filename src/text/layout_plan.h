// What PlanText and PlanTextAuto share: the options' checks, the missing characters'
// error and the plan made of a measured message.
#pragma once

#include <cstddef>
#include <span>

#include "text/layout.h"
#include "text/layout_measure.h"

namespace zeltra::text {

// Asserts the options' ranges; raises ETextError where the picture asked for would have
// more than kMaxTextPictureDots.
void CheckOptions(const TTextOptions& options);

// Raises ETextError naming the characters that the font lacks.
[[noreturn]] void RaiseMissing(std::span<const char32_t> missing);

// Raises ETextError naming the first picture of the text that has not been read.
void RequirePicturesRead(const TFlatText& text);
// The tallest picture of the text, or null where it has none.
[[nodiscard]] const TMessagePicture* TallestPicture(const TFlatText& text);
// Whether every picture of the text (`tallest` of TallestPicture) fits a line of the font.
[[nodiscard]] inline bool PicturesFit(const TMessagePicture* tallest, const TFontGlyphs& glyphs) {
  return tallest == nullptr || tallest->dots->height <= glyphs.lineHeight;
}
// Raises ETextError naming the picture, its height and the line's.
[[noreturn]] void RaisePictureTooTall(const TMessagePicture& picture, std::int64_t lineHeight);

// The plan of the message measured in candidate `fontIndex`; raises ETextError where its
// picture would have more than kMaxTextPictureDots.
[[nodiscard]] TTextPlan MakePlan(TFlatText text, TFontGlyphs glyphs, TMeasure measure, const TTextOptions& options,
                                 std::size_t fontIndex);

}  // namespace zeltra::text

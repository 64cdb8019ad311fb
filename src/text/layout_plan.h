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

// The plan of the message measured in candidate `fontIndex`; raises ETextError where its
// picture would have more than kMaxTextPictureDots.
[[nodiscard]] TTextPlan MakePlan(TFlatText text, TFontGlyphs glyphs, TMeasure measure, const TTextOptions& options,
                                 std::size_t fontIndex);

}  // namespace zeltra::text

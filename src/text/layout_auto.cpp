// The automatic font: the message in the largest of the candidates that has every
// character and holds it.
#include "text/layout.h"

#include <optional>
#include <utility>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/layout_measure.h"
#include "text/layout_plan.h"

namespace zeltra::text {

TTextPlan PlanTextAuto(const TMarkedText& text, std::span<const TFont* const> candidates, const TTextOptions& options) {
  CheckOptions(options);
  if (candidates.empty()) {
    Raise(ETextError(std::u16string(messages::kTextNoFonts)));
  }
  TFlatText flat = Flatten(text);
  RequirePicturesRead(flat);
  const TMessagePicture* tallest = TallestPicture(flat);
  struct TCandidate {
    std::size_t index = 0;
    TFontGlyphs glyphs;
    TMeasure measure;
  };
  std::optional<TCandidate> largestFitting;  // of every candidate
  std::optional<TMeasure> smallestComplete;  // the needs of the smallest with every character
  TMeasure smallest;                         // the needs of the smallest candidate
  for (std::size_t i = candidates.size(); i-- > 0;) {
    TFontGlyphs glyphs = Resolve(flat, *candidates[i]);
    const TMeasurer measurer(flat, glyphs, options);
    TMeasure measure = measurer.Measure();
    const bool complete = glyphs.missing.empty();
    // A candidate whose line is lower than a picture holds no message with it.
    const bool fits = Fits(measure, options) && PicturesFit(tallest, glyphs);
    if (i + 1 == candidates.size() && !PicturesFit(tallest, glyphs)) {
      RaisePictureTooTall(*tallest, glyphs.lineHeight);  // nor any smaller one
    }
    if (complete && fits) {
      return MakePlan(std::move(flat), std::move(glyphs), std::move(measure), options, i);
    }
    if (fits && !largestFitting) {
      largestFitting = TCandidate{i, std::move(glyphs), measure};
    }
    if (complete) {
      smallestComplete = measure;
    }
    if (i == 0) {
      smallest = std::move(measure);
    }
  }
  if (largestFitting && !smallestComplete) {
    if (options.missing == mgError) {
      RaiseMissing(largestFitting->glyphs.missing);
    }
    return MakePlan(std::move(flat), std::move(largestFitting->glyphs), std::move(largestFitting->measure), options,
                    largestFitting->index);
  }
  const TMeasure& needs = smallestComplete ? *smallestComplete : smallest;
  const std::int64_t pictureWidth = options.width != 0 ? options.width : std::max<std::int64_t>(needs.widest, 1);
  Raise(ETextError(FillTemplate(messages::kTextNoFontFitsTemplate,
                                {DecimalText(pictureWidth), DecimalText(options.height),
                                 DecimalText(std::max<std::int64_t>(needs.widest, 0)), DecimalText(needs.height)})));
}

TTextLayout LayOutTextAuto(const TMarkedText& text, std::span<const TFont* const> candidates,
                           const TTextOptions& options) {
  return PlanTextAuto(text, candidates, options).Layout();
}

}  // namespace zeltra::text

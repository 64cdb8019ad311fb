#include "text/message.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/assert.h"
#include "text/builtin_fonts.h"
#include "text/font_family.h"

namespace zeltra::text {

TTextLayout LayOutMessage(const TMarkedText& text, const TFontRequest& font, const TTextOptions& options) {
  return PlanMessage(text, font, options).Plan().Layout();
}

TMessagePlan PlanMessage(const TMarkedText& text, const TFontRequest& font, const TTextOptions& options) {
  switch (font.source) {
    case fsBuiltin: {
      const TFontFamily* family = BuiltinFont(font.size);
      ZELTRA_ASSERT(family != nullptr);
      return {nullptr, PlanText(text, *family, options)};
    }
    case fsFile: {
      std::vector<std::unique_ptr<TFileFont>> fonts;
      TFontLoadOptions load = font.load;
      load.rows = options.height;
      fonts.push_back(ReadFontFile(font.file, load));
      auto files = std::make_unique<const TFontFiles>(std::move(fonts));
      TTextPlan plan = PlanText(text, files->Family(), options);
      return {std::move(files), std::move(plan)};
    }
    case fsAuto:
      break;
  }
  std::vector<const TFont*> candidates;
  for (const std::int32_t size : BuiltinFontSizes()) {
    candidates.push_back(BuiltinFont(size));
  }
  return {nullptr, PlanTextAuto(text, candidates, options)};
}

}  // namespace zeltra::text

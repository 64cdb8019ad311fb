// What the text panel offers, told by the page's main modules at start-up (PageLimits),
// before the text module that lays the message out has started.
#include <emscripten/val.h>

#include <cstdint>

#include "convert/bit_planes.h"
#include "text/builtin_fonts.h"
#include "text/layout.h"
#include "web/page_pictures.h"

namespace zeltra::page {

using emscripten::val;

// The text panel's sizes and choices, for PageLimits.
val TextLimits() {
  val result = val::object();
  val sizes = val::array();
  for (const std::int32_t size : text::BuiltinFontSizes()) {
    sizes.call<void>("push", size);
  }
  result.set("fontSizes", sizes);
  result.set("maxGap", text::kMaxTextGap);
  const text::TTextOptions defaults;
  result.set("defaultWidth", defaults.width);
  result.set("defaultHeight", defaults.height);
  result.set("heightStep", TBitPlanes::kRowsPerGroup);
  result.set("defaultColour", static_cast<std::int32_t>(defaults.colour));
  result.set("defaultBackground", static_cast<std::int32_t>(defaults.background));
  result.set("defaultAlign", static_cast<std::int32_t>(defaults.align));
  result.set("defaultValign", static_cast<std::int32_t>(defaults.verticalAlign));
  return result;
}

}  // namespace zeltra::page

// The message as the user asks for it: laid out in the font chosen (the largest built-in
// one that fits, one built-in size or the user's own file) and given out as the sign's
// picture, a 24-bit BMP (picture_bmp.h), and its bit planes (picture_planes.h). The text
// program and the page both come here, so that they give the same bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "text/font_family.h"
#include "text/font_file.h"
#include "text/layout.h"
#include "text/markup.h"
// What the message is given out as: its BMP and its bit planes.
#include "text/picture_bmp.h"
#include "text/picture_planes.h"

namespace zeltra::text {

// Where the font comes from.
enum TFontSource : std::uint8_t {
  fsAuto,     // the largest built-in size that has every character and holds the message
  fsBuiltin,  // one built-in size
  fsFile,     // the user's BDF, PCF (packed by gzip too, outside the page), TrueType or OpenType file
};

struct TFontRequest {
  TFontSource source = fsAuto;
  std::int32_t size = 0;               // fsBuiltin: one of BuiltinFontSizes()
  std::span<const std::uint8_t> file;  // fsFile: the font file's bytes
  // fsFile: the face and the size in dots (face=, dots=); the rows are the picture's
  // height, filled in by PlanMessage.
  TFontLoadOptions load{};
};

// The message in the font asked for, as LayOutText and LayOutTextAuto lay it out; a
// font file that is not a font raises EFontError.
[[nodiscard]] TTextLayout LayOutMessage(const TMarkedText& text, const TFontRequest& font, const TTextOptions& options);

// The same laid out but not drawn, with the fonts of the file that it draws in.
class TMessagePlan {
 public:
  TMessagePlan(std::unique_ptr<const TFontFiles> files, TTextPlan plan)
      : files_(std::move(files)), plan_(std::move(plan)) {}

  [[nodiscard]] const TTextPlan& Plan() const { return plan_; }

 private:
  std::unique_ptr<const TFontFiles> files_;  // the fonts first: the plan draws in them
  TTextPlan plan_;
};
[[nodiscard]] TMessagePlan PlanMessage(const TMarkedText& text, const TFontRequest& font, const TTextOptions& options);

}  // namespace zeltra::text

// The message as the user asks for it: laid out in the font chosen (the largest built-in
// one that fits, one built-in size or the user's own file, and the fonts of its chain,
// each at the scale asked for) and given out as the sign's
// picture, a 24-bit BMP (picture_bmp.h), and its bit planes (picture_planes.h). The text
// program and the page both come here, so that they give the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "convert/byte_reader.h"
#include "text/font_chain.h"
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

// A font of the chain after the first (fallback=): a built-in size or a font file.
struct TFallbackFont {
  std::int32_t size = 0;               // one of BuiltinFontSizes(); 0: `file`
  std::span<const std::uint8_t> file;  // the font file's bytes
};

struct TFontRequest {
  TFontSource source = fsAuto;
  std::int32_t size = 0;               // fsBuiltin: one of BuiltinFontSizes()
  std::span<const std::uint8_t> file;  // fsFile: the font file's bytes
  // The further fonts of the chain (font_chain.h), in order: each character is drawn by
  // the first font that has it. Not with fsAuto.
  std::span<const TFallbackFont> fallback;
  // Every font of the chain, or every candidate of fsAuto, drawn with scale x scale
  // dots a dot: 1 to kMaxFontScale.
  std::int32_t scale = 1;
  // The face and the size in dots (face=, dots=) of every file of the chain; the rows
  // are the picture's height, filled in by PlanMessage.
  TFontLoadOptions load{};
};

// The message in the font asked for, as LayOutText and LayOutTextAuto lay it out; a
// font file that is not a font raises EFontError.
[[nodiscard]] TTextLayout LayOutMessage(const TMarkedText& text, const TFontRequest& font, const TTextOptions& options);

// The fonts that a message is drawn in beside the built-in ones: the user's files, and
// the scaled fonts and the chain made of them.
struct TMessageFonts {
  std::vector<std::unique_ptr<const TFontFiles>> files;
  std::vector<std::unique_ptr<const TFont>> made;
  // What the message is laid out in: the chain, or fsAuto's candidates (smallest first).
  std::vector<const TFont*> drawn;
  bool automatic = false;
};

// The fonts of a request made, `rows` (the picture's height) choosing the strike of a
// font file without dots=: read once, a message after another may be planned in them (the
// page, at every keystroke). Raises what LayOutMessage raises for the font files.
[[nodiscard]] std::unique_ptr<const TMessageFonts> MakeMessageFonts(const TFontRequest& font, std::int32_t rows);
// The message planned in fonts made for a picture of the same height (options.height).
[[nodiscard]] TTextPlan PlanInFonts(const TMarkedText& text, const TMessageFonts& fonts, const TTextOptions& options);

// The same laid out but not drawn, with the fonts that it draws in.
class TMessagePlan {
 public:
  TMessagePlan(std::unique_ptr<const TMessageFonts> fonts, TTextPlan plan)
      : fonts_(std::move(fonts)), plan_(std::move(plan)) {}

  [[nodiscard]] const TTextPlan& Plan() const { return plan_; }

 private:
  std::unique_ptr<const TMessageFonts> fonts_;  // the fonts first: the plan draws in them
  TTextPlan plan_;
};
[[nodiscard]] TMessagePlan PlanMessage(const TMarkedText& text, const TFontRequest& font, const TTextOptions& options);

// A picture of the message read (any kind picture/picture.h reads, its first frame) into
// `picture`'s dots. Raises the picture reader's errors, and ETextError where the text's
// pictures would have more than kMaxMessagePictureDots together (inline_picture.h).
void ReadMessagePicture(TByteReader& reader, const TMarkedText& text, TMessagePicture& picture);

// Where a message's pictures come from: the path each one's name stands for (what the
// reports name), whether its file is there, and its reader handed to `read`.
struct TPictureFiles {
  using TRead = std::function<void(TByteReader&)>;
  std::function<std::u16string(const TMessagePicture& picture)> pathOf;
  std::function<bool(const TMessagePicture& picture, const std::u16string& path)> present;
  std::function<void(const TMessagePicture& picture, const std::u16string& path, const TRead& read)> open;
};
// Every picture of the message read, each once, with the program's reports: a picture
// not there (kTextNoPictureFileTemplate), one its reader refuses (kTextBadPictureTemplate,
// with the reader's message). Running out of memory, and a file that cannot be opened
// (whose report names it already), are raised as they are.
void ReadMessagePictures(TMarkedText& text, const TPictureFiles& files);

}  // namespace zeltra::text

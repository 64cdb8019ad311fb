// The message as the user asks for it: laid out in the font chosen (the largest built-in
// one that fits, one built-in size or the user's own file) and given out as the sign's
// picture, a 24-bit BMP, and its bit planes. The text program and the page both come
// here, so that they give the same bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "base/chunk_writer.h"
#include "convert/bit_planes.h"
#include "convert/bitmap.h"
#include "text/font_family.h"
#include "text/layout.h"
#include "text/markup.h"

namespace zeltra::text {

// Where the font comes from.
enum TFontSource : std::uint8_t {
  fsAuto,     // the largest built-in size that has every character and holds the message
  fsBuiltin,  // one built-in size
  fsFile,     // the user's BDF or PCF file (a PCF packed by gzip too, outside the page)
};

struct TFontRequest {
  TFontSource source = fsAuto;
  std::int32_t size = 0;               // fsBuiltin: one of BuiltinFontSizes()
  std::span<const std::uint8_t> file;  // fsFile: the font file's bytes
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

// The picture's 24-bit BMP file, every channel 0 or 255, as img_zeltra_fit writes one:
// its size and its bytes.
[[nodiscard]] std::uint64_t PictureBmpBytes(const TTextPicture& picture);
void WritePictureBmp(const TTextPicture& picture, const TByteSink& sink, TChunkBuffers buffers = {});

// The picture's bit planes, as the converter decodes the BMP written of it.
[[nodiscard]] TBitmap PictureBitmap(const TTextPicture& picture);

// The BMP of the plan's picture, the same bytes as WritePictureBmp's, drawn a group of
// rows at a time: a message far wider than the sign never has all its dots in memory
// (nor the faults of as much fresh memory).
class TPlanBmp {
 public:
  // Takes the memory for a group of rows: raises EOutOfMemory where it cannot be had.
  explicit TPlanBmp(const TTextPlan& plan);

  // Writes the file. Where `planes` is given (the picture's size, unlit), the rows the
  // sign shows are painted into it as PictureBitmap paints them.
  void Write(TBitPlanes* planes, const TByteSink& sink, TChunkBuffers buffers = {});

 private:
  [[nodiscard]] std::span<const std::uint8_t> Row(std::int32_t y);

  const TTextPlan& plan_;
  std::size_t width_;
  std::shared_ptr<std::uint8_t[]> memory_;
  std::int32_t first_ = -1;  // the first row of the group drawn there
};

}  // namespace zeltra::text

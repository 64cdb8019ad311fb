// The message as the user asks for it: laid out in the font chosen (the largest built-in
// one that fits, one built-in size or the user's own file) and given out as the sign's
// picture, a 24-bit BMP, and its bit planes. The text program and the page both come
// here, so that they give the same bytes.
#pragma once

#include <cstdint>
#include <span>

#include "base/chunk_writer.h"
#include "convert/bitmap.h"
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

// The picture's 24-bit BMP file, every channel 0 or 255, as img_zeltra_fit writes one:
// its size and its bytes.
[[nodiscard]] std::uint64_t PictureBmpBytes(const TTextPicture& picture);
void WritePictureBmp(const TTextPicture& picture, const TByteSink& sink, TChunkBuffers buffers = {});

// The picture's bit planes, as the converter decodes the BMP written of it.
[[nodiscard]] TBitmap PictureBitmap(const TTextPicture& picture);

}  // namespace zeltra::text

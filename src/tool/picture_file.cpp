/*
 * Picks PNG or BMP output by the path's ending and wraps the matching writer in a TOutput whose
 * make callback draws every row through the caller's row writer. PictureOutput only describes the
 * file. WritePictureFile passes that description straight to WriteOutputFile, which calls make
 * with a sink and buffers. The row writer is moved into the chosen callback, so it is captured
 * once.
 */
#include "tool/picture_file.h"

#include <utility>

#include "base/text.h"
#include "picture/png_writer.h"

namespace zeltra {

namespace {
constexpr std::u16string_view kPngExtension = u".png";
}  // namespace

bool NamesPng(std::u16string_view path) {
  // The length check comes first so that substr never starts before the path. For example, "a.PNG"
  // and ".png" match, and a three-unit path is not a PNG.
  return path.size() >= kPngExtension.size() &&
         SameTextAscii(path.substr(path.size() - kPngExtension.size()), kPngExtension);
}

TOutput PictureOutput(const std::u16string& path, std::int32_t width, std::int32_t height, TBmpRowWriter writeRow) {
  if (NamesPng(path)) {
    // Its size is known only once it is made: written as it comes.
    return {.path = path,
            .bytes = 0,
            .make = [width, height, writeRow = std::move(writeRow)](const TByteSink& sink, TChunkBuffers buffers) {
              WritePng24(width, height, sink, writeRow, std::move(buffers));
            }};
  }
  // A BMP's size is known before writing, so it is computed from width and height widened to 64
  // bits before Bmp24FileBytes uses them.
  return {.path = path,
          .bytes = Bmp24FileBytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)),
          .make = [width, height, writeRow = std::move(writeRow)](const TByteSink& sink, TChunkBuffers buffers) {
            WriteBmp24(width, height, sink, writeRow, std::move(buffers));
          }};
}

void WritePictureFile(const std::u16string& path, std::int32_t width, std::int32_t height, TBmpRowWriter writeRow) {
  const TOutput output = PictureOutput(path, width, height, std::move(writeRow));
  WriteOutputFile(output.path, output.bytes, output.make);
}

}  // namespace zeltra

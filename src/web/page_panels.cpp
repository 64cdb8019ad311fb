// What the browser page calls: the same conversion, checker and preview as the two
// command-line tools, with the bytes coming from and going to the page's script instead
// of files (page_io.h). Every load and the start of a preview catch what the tools would
// report and hand the page the class name and the message as the report prints them.
// Here: the convert panel (BMP files) and the checker's (display data files); their
// previews are page_preview.cpp, the fit panel is page_fit.cpp.
#include <emscripten/bind.h>
#include <emscripten/heap.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/simd.h"
#include "convert/bitmap.h"
#include "convert/byte_reader.h"
#include "convert/colour_decoder.h"
#include "convert/column_encoder.h"
#include "kernels/kernels.h"
#include "preview/display_data_reader.h"
#include "preview/preview.h"
#include "web/page_io.h"
#include "web/page_pictures.h"

namespace zeltra::page {

namespace {
// A channel that is neither off nor full: the converter lights it as if it were full,
// which the picture does not show. 0 and 255 are the two levels that wrap to 1 and 0.
constexpr bool IsPartial(std::uint8_t level) { return static_cast<std::uint8_t>(level + 1U) > 1U; }

// Counts the pixels of a picture (the colour path's 8-bit levels, alpha aside) with a
// partial channel, and on request marks them in the page's buffer.
class TPartialPixels final : public TColourRowSink {
 public:
  explicit TPartialPixels(bool marks) : marks_(marks) {}

  void Begin(const TColourImageInfo& info) override {
    width_ = static_cast<std::size_t>(info.width);
    if (marks_) {
      const double size = static_cast<double>(width_) * kRgbaBytes * static_cast<double>(info.height);
      if (!BeginMarks(size)) {
        throw std::bad_alloc();
      }
      row_.resize(width_ * kRgbaBytes);
    }
  }

  void Row(std::int32_t y, std::span<const std::uint8_t> rgba) override {
    const std::uint8_t* pixel = rgba.data();
    if (!marks_) {
      // The count alone, for every BMP file the panel reads: kept to a tight loop.
      for (std::size_t x = 0; x < width_; ++x, pixel += kRgbaBytes) {
        count_ += IsPartial(pixel[0]) || IsPartial(pixel[1]) || IsPartial(pixel[2]) ? 1U : 0U;
      }
      return;
    }
    std::uint8_t* mark = row_.data();
    for (std::size_t x = 0; x < width_; ++x, pixel += kRgbaBytes, mark += kRgbaBytes) {
      const bool partial = IsPartial(pixel[0]) || IsPartial(pixel[1]) || IsPartial(pixel[2]);
      count_ += partial ? 1U : 0U;
      // Magenta, opaque where a pixel is marked, clear elsewhere.
      const std::uint8_t on = partial ? 0xFF : 0;
      mark[0] = on;
      mark[1] = 0;
      mark[2] = on;
      mark[3] = on;
    }
    EmitMarks(static_cast<double>(width_) * kRgbaBytes * y, row_);
  }

  [[nodiscard]] std::uint64_t Count() const { return count_; }

 private:
  bool marks_;
  std::size_t width_ = 0;
  std::uint64_t count_ = 0;
  std::vector<std::uint8_t> row_;
};

std::uint64_t PartialPixels(double size, bool marks) {
  TScriptSource source(size);
  TByteReader reader(source);
  TPartialPixels partial(marks);
  DecodeBmpColours(reader, partial);
  return partial.Count();
}

// Reads a BMP file as the converter reads it and keeps its picture for the preview and
// the download. Only what the panel shows at once is done here: the display data text
// is made when it is downloaded (BitmapText), and the in-between pixels, which take a
// decode of their own through the colour path, are counted when the page asks
// (CountPartialPixels), once the picture is shown.
val LoadBitmap(double size) {
  Picture(slBitmap).reset();
  return Guarded([size] {
    TScriptSource source(size);
    TByteReader reader(source);
    const double start = emscripten_get_now();
    TBitmap bitmap;
    bitmap.LoadFromReader(reader);
    const double decoded = emscripten_get_now();
    const TBitPlanes& planes = bitmap.Planes();
    Picture(slBitmap) = planes;  // shares the picture's bytes

    val steps = val::object();
    steps.set("decode", decoded - start);
    val result = val::object();
    result.set("ok", true);
    result.set("width", bitmap.Width());
    result.set("height", bitmap.Height());
    result.set("bitCount", bitmap.BitCount());
    result.set("compression", bitmap.Compression());
    result.set("lines", planes.Width());
    result.set("valuesPerLine", planes.GroupCount() * static_cast<std::int32_t>(TBitPlanes::kPlanes));
    result.set("steps", steps);
    return result;
  });
}

// The display data of the BMP file loaded last, into Module.zeltraText: the bytes
// img_zeltra_bmp2csv writes for it.
val BitmapText() {
  return Guarded([] {
    if (!Picture(slBitmap)) {
      throw Exception(u"no picture loaded");
    }
    TDisplayData lines;
    lines.Assign(*Picture(slBitmap));
    EmitText(lines);
    val result = val::object();
    result.set("ok", true);
    return result;
  });
}

// The count of the pixels with a partial channel, for a BMP file the page has loaded.
val CountPartialPixels(double size) {
  return Guarded([size] {
    val result = val::object();
    result.set("ok", true);
    result.set("partialPixels", static_cast<double>(PartialPixels(size, false)));
    return result;
  });
}

// The marks of the pixels with a partial channel, for a BMP file the page has loaded:
// Module.zeltraMarks, RGBA of the picture's size.
val MarkPartialPixels(double size) {
  return Guarded([size] {
    val result = val::object();
    result.set("ok", true);
    result.set("partialPixels", static_cast<double>(PartialPixels(size, true)));
    return result;
  });
}

val LoadDisplayData(double size) {
  Picture(slDisplayData).reset();
  return Guarded([size] {
    TScriptSource source(size);
    TByteReader reader(source);
    TBitPlanes planes = ReadDisplayData(reader);
    Picture(slDisplayData) = planes;

    val result = val::object();
    result.set("ok", true);
    result.set("lines", planes.Width());
    result.set("valuesPerLine", planes.GroupCount() * static_cast<std::int32_t>(TBitPlanes::kPlanes));
    result.set("height", planes.Height());  // the picture's; its width is the lines
    return result;
  });
}

// What the page offers, asked once at start-up: the page repeats none of these numbers.
val PageLimits() {
  val result = val::object();
  result.set("minScale", MinScale(psLed));
  result.set("maxScale", kPageMaxScale);
  result.set("defaultScale", kDefaultLedScale);
  result.set("rowsPerGroup", TBitPlanes::kRowsPerGroup);
  // Which module this is, in its own words: "simd128" or "plain".
  result.set("simd", val(std::string(SimdLevelName(Kernels().level))));

  result.set("fit", FitLimits());
  result.set("text", TextLimits());
  return result;
}

}  // namespace
}  // namespace zeltra::page

EMSCRIPTEN_BINDINGS(zeltra_page) {
  emscripten::function("pageLimits", &zeltra::page::PageLimits);
  emscripten::function("loadBitmap", &zeltra::page::LoadBitmap);
  emscripten::function("loadDisplayData", &zeltra::page::LoadDisplayData);
  emscripten::function("bitmapText", &zeltra::page::BitmapText);
  emscripten::function("countPartialPixels", &zeltra::page::CountPartialPixels);
  emscripten::function("markPartialPixels", &zeltra::page::MarkPartialPixels);
}

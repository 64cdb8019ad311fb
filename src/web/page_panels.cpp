// What the browser page calls: the same conversion, checker and preview as the two
// command-line tools, with the bytes coming from and going to the page's script instead
// of files (page_io.h). Every load and the start of a preview catch what the tools would
// report and hand the page the class name and the message as the report prints them.
// Here: the convert panel (BMP files), the checker's (display data files) and their
// previews; the fit panel is page_fit.cpp.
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
std::optional<TBitPlanes> gPictures[4];
}  // namespace

std::optional<TBitPlanes>& Picture(TSlot slot) { return gPictures[slot]; }

namespace {

// The preview being drawn, and the pixels of the rows handed to the page last.
struct TPreviewState {
  TBitPlanes planes;  // what the preview draws: the picture, or the part of it that fits
  std::unique_ptr<TPreview> preview;
  std::vector<std::uint8_t> rgba;
};
std::unique_ptr<TPreviewState> gPreview;

// The canvas is at most this many pixels across and in all, so that a huge picture
// cannot take the page's memory; a preview larger than that shows the top-left cells
// that fit.
constexpr std::int64_t kMaxCanvasSide = 32768;
constexpr std::int64_t kMaxCanvasPixels = std::int64_t{1} << 24U;

// The largest scale the page offers (the smallest is the library's): a choice of a
// dozen or so, at all of which the nominal 256 x 24 picture stays whole.
constexpr std::int32_t kPageMaxScale = 16;
static_assert(kPageMaxScale <= kMaxScale && kPageMaxScale >= kDefaultLedScale);
static_assert(256 * kPageMaxScale <= kMaxCanvasSide &&
              std::int64_t{256} * kPageMaxScale * 24 * kPageMaxScale <= kMaxCanvasPixels);

// The top-left `width` x `height` pixels of the picture.
TBitPlanes Crop(const TBitPlanes& planes, std::int32_t width, std::int32_t height) {
  TBitPlanes part(width, height);
  std::vector<std::uint8_t> codes(static_cast<std::size_t>(width));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      codes[static_cast<std::size_t>(x)] = planes.LitAt(x, y);
    }
    part.Paint(y, 0, codes);
  }
  return part;
}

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

// Sets up the LED preview of a slot's picture at a scale; the page then asks for its
// rows with PreviewRows.
val StartPreview(TSlot slot, std::int32_t scale) {
  gPreview.reset();
  return Guarded([slot, scale] {
    if (slot != slBitmap && slot != slDisplayData && slot != slFit && slot != slText) {
      throw Exception(u"no such picture");
    }
    if (scale < MinScale(psLed) || scale > kPageMaxScale) {
      throw Exception(u"no such scale");
    }
    const std::optional<TBitPlanes>& picture = Picture(slot);
    if (!picture) {
      throw Exception(u"no picture loaded");
    }
    // Only the rows the display data hold are previewed.
    const std::int32_t width = picture->Width();
    const std::int32_t height = picture->GroupCount() * TBitPlanes::kRowsPerGroup;
    const std::int64_t cell = std::max<std::int32_t>(scale, 1);
    std::int64_t across = std::min<std::int64_t>(width, kMaxCanvasSide / cell);
    std::int64_t down = std::min<std::int64_t>(height, kMaxCanvasSide / cell);
    if (across > 0) {
      down = std::min<std::int64_t>(down, std::max<std::int64_t>(1, kMaxCanvasPixels / (across * cell * cell)));
    }

    val result = val::object();
    result.set("ok", true);
    result.set("pictureWidth", width);
    result.set("pictureHeight", height);
    if (across == 0 || down == 0) {
      // Nothing to draw: no columns, or fewer than eight rows.
      result.set("width", 0);
      result.set("height", 0);
      result.set("cropped", false);
      return result;
    }

    auto state = std::make_unique<TPreviewState>();
    if (across == width && down == height) {
      state->planes = *picture;
    } else {
      state->planes = Crop(*picture, static_cast<std::int32_t>(across), static_cast<std::int32_t>(down));
    }
    state->preview = std::make_unique<TPreview>(state->planes, TPreviewOptions{.style = psLed, .scale = scale});
    const std::int32_t previewWidth = state->preview->Width();
    const std::int32_t previewHeight = state->preview->Height();
    gPreview = std::move(state);

    result.set("width", previewWidth);
    result.set("height", previewHeight);
    result.set("cellsAcross", static_cast<double>(across));
    result.set("cellsDown", static_cast<double>(down));
    result.set("cropped", across != width || down != height);
    return result;
  });
}

// `pixels` pixels of blue, green and red bytes as red, green, blue and an opaque alpha:
// as many as whole vectors cover through the kernel of the level, where it has one.
void BgrToRgba(decltype(TKernels::bgrToRgba) fast, const std::uint8_t* bgr, std::size_t pixels, std::uint8_t* rgba) {
  std::size_t p = 0;
  if (fast != nullptr) {
    p = fast(std::span(bgr, pixels * 3), std::span(rgba, pixels * kRgbaBytes));
    bgr += p * 3;
    rgba += p * kRgbaBytes;
  }
  for (; p < pixels; ++p, bgr += 3, rgba += kRgbaBytes) {
    rgba[0] = bgr[2];
    rgba[1] = bgr[1];
    rgba[2] = bgr[0];
    rgba[3] = 0xFF;
  }
}

// Rows first .. first + count - 1 of the preview as RGBA, ready for an ImageData. The
// view lies in the module's memory and is valid only until the next call.
val PreviewRows(std::int32_t first, std::int32_t count) {
  if (!gPreview) {
    return val::null();
  }
  TPreviewState& state = *gPreview;
  const auto width = static_cast<std::size_t>(state.preview->Width());
  const std::int32_t last = std::min(first + count, state.preview->Height());
  if (first < 0 || first >= last) {
    return val::null();
  }
  state.rgba.resize(width * kRgbaBytes * static_cast<std::size_t>(last - first));
  const auto fast = Kernels().bgrToRgba;
  std::uint8_t* out = state.rgba.data();
  for (std::int32_t y = first; y < last; ++y) {
    // A piece need not end on a pixel boundary: the channel position carries over.
    std::size_t channel = 0;
    state.preview->RenderRow(y, [&out, &channel, fast](std::span<const std::uint8_t> bgr) {
      std::size_t i = 0;
      const auto put = [&out, &channel](std::uint8_t value) {
        out[2 - channel] = value;
        if (++channel == 3) {
          out[3] = 0xFF;
          out += kRgbaBytes;
          channel = 0;
        }
      };
      for (; channel != 0 && i < bgr.size(); ++i) {
        put(bgr[i]);
      }
      const std::size_t pixels = (bgr.size() - i) / 3;
      BgrToRgba(fast, bgr.data() + i, pixels, out);
      i += pixels * 3;
      out += pixels * kRgbaBytes;
      for (; i < bgr.size(); ++i) {
        put(bgr[i]);
      }
    });
  }
  return val(emscripten::typed_memory_view(state.rgba.size(), state.rgba.data()));
}

void EndPreview() { gPreview.reset(); }

// The size of the module's memory. It never shrinks, so after a load it is the most
// that any step so far has needed; the page tests hold it to a bound.
double MemoryBytes() { return static_cast<double>(emscripten_get_heap_size()); }

}  // namespace
}  // namespace zeltra::page

EMSCRIPTEN_BINDINGS(zeltra_page) {
  emscripten::enum_<zeltra::page::TSlot>("Slot")
      .value("bitmap", zeltra::page::slBitmap)
      .value("displayData", zeltra::page::slDisplayData)
      .value("fit", zeltra::page::slFit)
      .value("text", zeltra::page::slText);
  emscripten::function("pageLimits", &zeltra::page::PageLimits);
  emscripten::function("loadBitmap", &zeltra::page::LoadBitmap);
  emscripten::function("loadDisplayData", &zeltra::page::LoadDisplayData);
  emscripten::function("bitmapText", &zeltra::page::BitmapText);
  emscripten::function("countPartialPixels", &zeltra::page::CountPartialPixels);
  emscripten::function("markPartialPixels", &zeltra::page::MarkPartialPixels);
  emscripten::function("startPreview", &zeltra::page::StartPreview);
  emscripten::function("previewRows", &zeltra::page::PreviewRows);
  emscripten::function("endPreview", &zeltra::page::EndPreview);
  emscripten::function("memoryBytes", &zeltra::page::MemoryBytes);
}

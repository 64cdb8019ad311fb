// The LED preview of the page's pictures, for every module of the page: the pictures
// the panels keep, and the preview of one of them handed to the page's canvas in strips.
#include <emscripten/bind.h>
#include <emscripten/heap.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/errors.h"
#include "convert/bit_planes.h"
#include "convert/colour_decoder.h"
#include "kernels/kernels.h"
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
// What the page shows at once, the whole preview or the sign's columns of one that
// scrolls, is at most this many pixels (fewer rows, else): the browser copies all of it
// whenever it shows it anew, each frame while it scrolls, at some 10 to 20 ms a megapixel.
constexpr std::int64_t kSignColumns = 256;
constexpr std::int64_t kMaxShownPixels = std::int64_t{1} << 21U;

static_assert(kPageMaxScale <= kMaxScale && kPageMaxScale >= kDefaultLedScale);
static_assert(kSignColumns * kPageMaxScale <= kMaxCanvasSide &&
              kSignColumns * kPageMaxScale * 24 * kPageMaxScale <= kMaxShownPixels &&
              kMaxShownPixels <= kMaxCanvasPixels);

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
      const std::int64_t shownAcross = std::min(across, kSignColumns);
      down = std::min<std::int64_t>(down, std::max<std::int64_t>(1, kMaxShownPixels / (shownAcross * cell * cell)));
    }
    // Whole groups of rows, as the display data hold them: a part of a group is no picture.
    constexpr std::int64_t kGroup = TBitPlanes::kRowsPerGroup;
    down = std::min<std::int64_t>(height, std::max(kGroup, down / kGroup * kGroup));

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

EMSCRIPTEN_BINDINGS(zeltra_page_preview) {
  emscripten::enum_<zeltra::page::TSlot>("Slot")
      .value("bitmap", zeltra::page::slBitmap)
      .value("displayData", zeltra::page::slDisplayData)
      .value("fit", zeltra::page::slFit)
      .value("text", zeltra::page::slText);
  emscripten::function("startPreview", &zeltra::page::StartPreview);
  emscripten::function("previewRows", &zeltra::page::PreviewRows);
  emscripten::function("endPreview", &zeltra::page::EndPreview);
  emscripten::function("memoryBytes", &zeltra::page::MemoryBytes);
}

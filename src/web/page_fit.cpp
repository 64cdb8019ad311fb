// The page's fit panel: a picture scaled into the target and its colour step, as the
// fitting program makes them, then converted as the converter converts the fitted file.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "base/byte_source.h"
#include "base/errors.h"
#include "base/text.h"
#include "convert/bitmap.h"
#include "convert/bmp_decoder.h"
#include "convert/byte_reader.h"
#include "convert/colour_decoder.h"
#include "convert/column_encoder.h"
#include "fit/fit.h"
#include "web/page_fit_options.h"
#include "web/page_io.h"
#include "web/page_pictures.h"

namespace zeltra::page {
namespace {

// The display data of a picture, handed to the page as text.
TDisplayData EmitDisplayData(const TBitmap& bitmap) {
  TDisplayData lines;
  EncodeColumns(lines, bitmap);
  EmitText(lines);
  return lines;
}

// The fit panel's choices, named and ordered as the fitting program's parameters.
template <std::size_t N>
val Names(const std::array<std::u16string_view, N>& choices) {
  val names = val::array();
  for (const std::u16string_view choice : choices) {
    names.call<void>("push", val(Utf8Text(choice)));
  }
  return names;
}

// The fit panel's picture scaled into the target, before the colour step: kept, so
// that a change of the colour mode or the threshold redoes only that step.
std::optional<TRgbPicture> gFitLevels;
// The fitted picture as RGBA, for the page's canvas; valid until the next colour step.
std::vector<std::uint8_t> gFitRgba;

val Fitted(std::int32_t sourceWidth, std::int32_t sourceHeight) {
  val result = val::object();
  result.set("ok", true);
  result.set("sourceWidth", sourceWidth);
  result.set("sourceHeight", sourceHeight);
  return result;
}

// A BMP file from the page's script (as LoadBitmap reads it) scaled into the target
// through the colour path, as the fitting program scales it.
val PageFitBitmap(double size, std::int32_t width, std::int32_t height, std::int32_t mode, double background) {
  gFitLevels.reset();
  return Guarded([=] {
    const TFitOptions options = FitOptions(width, height, mode, background);
    TScriptSource source(size);
    TByteReader reader(source);
    gFitLevels = ResampleBmp(reader, options);
    // The headers once more, for the picture's size; the file has passed them already.
    TScriptSource again(size);
    TByteReader headerReader(again);
    TBmpHeader header;
    const bool any = ReadBmpHeader(headerReader, header);
    return Fitted(any ? header.width : 0, any ? header.height : 0);
  });
}

// An RGBA picture the browser decoded (straight alpha, rows from the top), from the
// page's script, scaled into the target.
val PageFitRgba(double size, std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width,
                std::int32_t height, std::int32_t mode, double background) {
  gFitLevels.reset();
  return Guarded([=] {
    const TFitOptions options = FitOptions(width, height, mode, background);
    TScriptSource source(size);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(source.Size().value_or(0)));
    if (source.Read(rgba) != rgba.size()) {
      throw std::logic_error("RGBA cut short");
    }
    gFitLevels = ResampleRgba(rgba, sourceWidth, sourceHeight, options);
    return Fitted(sourceWidth, sourceHeight);
  });
}

// A picture the picture module scaled into the target (page_picture.cpp), from the
// page's script: its levels, width x height x 3 bytes, kept for the colour step.
val PageFitLevels(double size, std::int32_t width, std::int32_t height) {
  gFitLevels.reset();
  return Guarded([=] {
    TScriptSource source(size);
    const std::uint64_t count = source.Size().value_or(0);
    if (width < 1 || width > kFitMaxSide || height < 1 || height > kFitMaxSide ||
        count != static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * kChannels) {
      throw Exception(u"no such levels");
    }
    TRgbPicture levels{
        .width = width, .height = height, .rgb = std::vector<std::uint8_t>(static_cast<std::size_t>(count))};
    if (source.Read(levels.rgb) != levels.rgb.size()) {
      throw std::logic_error("levels cut short");
    }
    gFitLevels = std::move(levels);
    val result = val::object();
    result.set("ok", true);
    return result;
  });
}

// The colour step on the kept picture: the fitted BMP file in Module.zeltraBytes (as
// the fitting program writes it), its display data in Module.zeltraText (as the
// converter makes them of that file), the picture for the LED preview (Slot.fit), and
// the fitted picture's RGBA as `rgba`.
val PageFitColours(std::int32_t colours, std::int32_t threshold) {
  Picture(slFit).reset();
  gFitRgba.clear();
  return Guarded([=] {
    if (!gFitLevels || colours < 0 || colours >= static_cast<std::int32_t>(kFitColoursNames.size()) ||
        threshold < kMinThreshold || threshold > kMaxThreshold) {
      throw Exception(u"no such colour step");
    }
    const TRgbPicture shown =
        ApplyColours(*gFitLevels, static_cast<TFitColours>(colours), static_cast<std::uint8_t>(threshold));
    std::vector<std::uint8_t> file;
    WriteFitBmp(shown,
                [&file](std::span<const std::uint8_t> piece) { file.insert(file.end(), piece.begin(), piece.end()); });
    PutBytes(file);

    // The converter's own reading of that file: the download equals img_zeltra_bmp2csv's.
    TMemorySource source(file);
    TByteReader reader(source);
    TBitmap bitmap;
    bitmap.LoadFromReader(reader);
    const TDisplayData lines = EmitDisplayData(bitmap);
    Picture(slFit) = bitmap.Planes();

    gFitRgba.resize(shown.rgb.size() / 3 * kRgbaBytes);
    for (std::size_t from = 0, to = 0; from < shown.rgb.size(); from += 3, to += kRgbaBytes) {
      gFitRgba[to] = shown.rgb[from];
      gFitRgba[to + 1] = shown.rgb[from + 1];
      gFitRgba[to + 2] = shown.rgb[from + 2];
      gFitRgba[to + 3] = 0xFF;
    }

    val result = val::object();
    result.set("ok", true);
    result.set("width", shown.width);
    result.set("height", shown.height);
    result.set("lines", static_cast<double>(lines.Count()));
    result.set("valuesPerLine", static_cast<double>(lines.ValuesPerLine()));
    result.set("rgba", val(emscripten::typed_memory_view(gFitRgba.size(), gFitRgba.data())));
    return result;
  });
}

}  // namespace

val FitLimits() {
  const TFitOptions defaults;
  val fit = val::object();
  fit.set("minWidth", 1);
  fit.set("maxWidth", kFitMaxSide);
  fit.set("minHeight", kFitHeightStep);
  fit.set("maxHeight", kFitMaxSide);
  fit.set("heightStep", kFitHeightStep);
  fit.set("defaultWidth", defaults.width);
  fit.set("defaultHeight", defaults.height);
  fit.set("minThreshold", kMinThreshold);
  fit.set("maxThreshold", kMaxThreshold);
  fit.set("defaultThreshold", defaults.threshold);
  fit.set("defaultBackground", defaults.background);
  fit.set("modes", Names(kFitModeNames));
  fit.set("colours", Names(kFitColoursNames));
  fit.set("defaultMode", val(Utf8Text(kFitModeNames[defaults.mode])));
  fit.set("defaultColours", val(Utf8Text(kFitColoursNames[defaults.colours])));
  return fit;
}

}  // namespace zeltra::page

EMSCRIPTEN_BINDINGS(zeltra_page_fit) {
  emscripten::function("fitBitmap", &zeltra::page::PageFitBitmap);
  emscripten::function("fitRgba", &zeltra::page::PageFitRgba);
  emscripten::function("fitLevels", &zeltra::page::PageFitLevels);
  emscripten::function("fitColours", &zeltra::page::PageFitColours);
}

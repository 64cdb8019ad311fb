// What the browser page calls: the same conversion, checker and preview as the two
// command-line tools, with the bytes coming from and going to the page's script instead
// of files. Every load and the start of a preview catch what the tools would report and
// hand the page the class name and the message as the report prints them.
#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/heap.h>
#include <emscripten/val.h>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/byte_source.h"
#include "base/errors.h"
#include "base/simd.h"
#include "base/text.h"
#include "convert/bitmap.h"
#include "convert/bmp_decoder.h"
#include "convert/byte_reader.h"
#include "convert/colour_decoder.h"
#include "convert/column_encoder.h"
#include "convert/display_data_format.h"
#include "fit/fit.h"
#include "preview/display_data_reader.h"
#include "preview/preview.h"

// The page's script keeps the file it read as a Uint8Array (Module.zeltraInput) and
// passes its length; the readers copy it from there into their own buffers, piece by
// piece. The file never takes room in the module's memory, which, once grown, would
// stay that size. Offsets are doubles: a script's array may be longer than 4 GiB.
// clang-format off
EM_JS(std::size_t, zeltra_read_input, (std::uint8_t* target, double offset, std::size_t count), {
  const input = Module.zeltraInput;
  const end = Math.min(input.length, offset + count);
  if (end <= offset) return 0;
  HEAPU8.set(input.subarray(offset, end), target);
  return end - offset;
});

// Display data text, copied piece by piece into one buffer of the page, made at the
// size the text will have: the whole text never sits in the module's memory, and the
// page allocates once. The module never emits more than it announced.
EM_JS(bool, zeltra_begin_text, (double size), {
  Module.zeltraTextSize = 0;
  try {
    Module.zeltraText = new Uint8Array(size);
    return true;
  } catch (failure) {
    Module.zeltraText = null;  // the browser would not give that much memory
    return false;
  }
});
EM_JS(void, zeltra_emit_text, (const std::uint8_t* text, std::size_t count), {
  Module.zeltraText.set(HEAPU8.subarray(text, text + count), Module.zeltraTextSize);
  Module.zeltraTextSize += count;
});

// The marks of the BMP panel: one RGBA row of the picture's size at a time, into the
// page's buffer, so that a large picture's marks never sit whole in the module.
EM_JS(bool, zeltra_begin_marks, (double size), {
  try {
    Module.zeltraMarks = new Uint8ClampedArray(size);
    return true;
  } catch (failure) {
    Module.zeltraMarks = null;
    return false;
  }
});
EM_JS(void, zeltra_emit_marks, (double offset, const std::uint8_t* row, std::size_t count), {
  Module.zeltraMarks.set(HEAPU8.subarray(row, row + count), offset);
});
// The fitted picture's file, small enough to be copied into the page whole.
EM_JS(void, zeltra_put_bytes, (const std::uint8_t* bytes, std::size_t count), {
  Module.zeltraBytes = HEAPU8.slice(bytes, bytes + count);
});
// clang-format on

namespace zeltra {
namespace {

using emscripten::val;

// The file in the page's script, of the size the script gives. The size lets the
// display data reader lay out the picture before it reads the file, which a source of
// unknown size (a pipe) makes it take whole first.
class TScriptSource final : public TByteSource {
 public:
  explicit TScriptSource(double size) : size_(ByteCount(size)) {}

  std::size_t Read(std::span<std::uint8_t> buffer) override {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - offset_));
    const std::size_t count = zeltra_read_input(buffer.data(), static_cast<double>(offset_), wanted);
    offset_ += count;
    return count;
  }

  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }

 private:
  // A length from the script: a whole number of bytes, or nothing to read.
  static std::uint64_t ByteCount(double size) {
    constexpr double kLargest = 9007199254740992.0;  // 2^53: every whole number below is exact
    return size >= 0 && size < kLargest ? static_cast<std::uint64_t>(size) : 0;
  }

  std::uint64_t size_;
  std::uint64_t offset_ = 0;
};

val Failure(const Exception& error) {
  val result = val::object();
  result.set("ok", false);
  result.set("errorClass", Utf8Text(error.ClassName()));
  result.set("errorMessage", Utf8Text(MessageWithFullStop(error)));
  return result;
}

// Runs one step of the page as the tools' top level runs theirs: whatever escapes is
// turned into the error the tools would report.
template <class F>
val Guarded(F&& step) {
  try {
    return step();
  } catch (const Exception& error) {
    return Failure(error);
  } catch (const std::bad_alloc&) {
    return Failure(EOutOfMemory());
  } catch (const std::exception& error) {
    return Failure(Exception(Widen(error.what())));
  } catch (...) {
    return Failure(Exception());
  }
}

// The pictures of the page: the one from the last BMP file, the one from the last
// display data file and the last fitted one. Each is kept until the next of its kind
// (one that is refused leaves none), so that a change of scale draws it again without
// reading the file again. The page names them Module.Slot.bitmap, .displayData and .fit.
enum TSlot : std::int32_t { slBitmap = 0, slDisplayData = 1, slFit = 2 };

std::optional<TBitPlanes> gPictures[3];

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

// The size of the display data file, as the encoder will write it.
std::uint64_t TextSize(const TDisplayData& lines) {
  const std::optional<std::uint64_t> line = LineBytes(lines.ValuesPerLine() / kValuesPerGroup);
  std::uint64_t total = 0;
  if (!line || __builtin_mul_overflow(*line, static_cast<std::uint64_t>(lines.Count()), &total)) {
    throw std::bad_alloc();
  }
  return total;
}

// Hands the display data text to the page's buffer (Module.zeltraText).
void EmitText(const TDisplayData& lines) {
  const std::uint64_t textSize = TextSize(lines);
  if (!zeltra_begin_text(static_cast<double>(textSize))) {
    throw std::bad_alloc();
  }
  // The page's buffer cannot grow: text past the announced size, were there any, is
  // held back, and the length is checked once the text is out.
  std::uint64_t written = 0;
  lines.WriteText([&written, textSize](std::span<const std::uint8_t> piece) {
    written += piece.size();
    if (written <= textSize) {
      zeltra_emit_text(piece.data(), piece.size());
    }
  });
  if (written != textSize) {
    throw std::logic_error("display data text of an unforeseen length");
  }
}

// The display data of a picture, handed to the page as text.
TDisplayData EmitDisplayData(const TBitmap& bitmap) {
  TDisplayData lines;
  EncodeColumns(lines, bitmap);
  EmitText(lines);
  return lines;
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
      if (!zeltra_begin_marks(size)) {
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
    zeltra_emit_marks(static_cast<double>(width_) * kRgbaBytes * y, row_.data(), row_.size());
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
  gPictures[slBitmap].reset();
  return Guarded([size] {
    TScriptSource source(size);
    TByteReader reader(source);
    const double start = emscripten_get_now();
    TBitmap bitmap;
    bitmap.LoadFromReader(reader);
    const double decoded = emscripten_get_now();
    const TBitPlanes& planes = bitmap.Planes();
    gPictures[slBitmap] = planes;  // shares the picture's bytes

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
    if (!gPictures[slBitmap]) {
      throw Exception(u"no picture loaded");
    }
    TDisplayData lines;
    lines.Assign(*gPictures[slBitmap]);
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
  gPictures[slDisplayData].reset();
  return Guarded([size] {
    TScriptSource source(size);
    TByteReader reader(source);
    TBitPlanes planes = ReadDisplayData(reader);
    gPictures[slDisplayData] = planes;

    val result = val::object();
    result.set("ok", true);
    result.set("lines", planes.Width());
    result.set("valuesPerLine", planes.GroupCount() * static_cast<std::int32_t>(TBitPlanes::kPlanes));
    result.set("height", planes.Height());  // the picture's; its width is the lines
    return result;
  });
}

// The sizes the fit panel takes: a side at most this long keeps the picture, its file
// and its text well inside the page's memory.
constexpr std::int32_t kFitMaxSide = 4096;
static_assert(kFitMaxSide % kFitHeightStep == 0);

// The fit panel's choices, named and ordered as the fitting program's parameters.
template <std::size_t N>
val Names(const std::array<std::u16string_view, N>& choices) {
  val names = val::array();
  for (const std::u16string_view choice : choices) {
    names.call<void>("push", val(Utf8Text(choice)));
  }
  return names;
}

// What the page offers, asked once at start-up: the page repeats none of these numbers.
val PageLimits() {
  val result = val::object();
  result.set("minScale", MinScale(psLed));
  result.set("maxScale", kPageMaxScale);
  result.set("defaultScale", kDefaultLedScale);
  result.set("rowsPerGroup", TBitPlanes::kRowsPerGroup);
  // Which module this is, in its own words: "simd128" or "plain".
  result.set("simd", val(std::string(SimdLevelName(ActiveSimdLevel()))));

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
  result.set("fit", fit);
  return result;
}

// The fit panel's picture scaled into the target, before the colour step: kept, so
// that a change of the colour mode or the threshold redoes only that step.
std::optional<TRgbPicture> gFitLevels;
// The fitted picture as RGBA, for the page's canvas; valid until the next colour step.
std::vector<std::uint8_t> gFitRgba;

// The options the page chose; a choice it could not have offered is a slip of the page.
TFitOptions FitOptions(std::int32_t width, std::int32_t height, std::int32_t mode, double background) {
  if (width < 1 || width > kFitMaxSide || height < kFitHeightStep || height > kFitMaxSide ||
      height % kFitHeightStep != 0 || mode < 0 || mode >= static_cast<std::int32_t>(kFitModeNames.size()) ||
      !(background >= 0 && background <= 0xFFFFFF)) {
    throw Exception(u"no such fit");
  }
  TFitOptions options;
  options.width = width;
  options.height = height;
  options.mode = static_cast<TFitMode>(mode);
  options.background = static_cast<std::uint32_t>(background);
  return options;
}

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

// The colour step on the kept picture: the fitted BMP file in Module.zeltraBytes (as
// the fitting program writes it), its display data in Module.zeltraText (as the
// converter makes them of that file), the picture for the LED preview (Slot.fit), and
// the fitted picture's RGBA as `rgba`.
val PageFitColours(std::int32_t colours, std::int32_t threshold) {
  gPictures[slFit].reset();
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
    zeltra_put_bytes(file.data(), file.size());

    // The converter's own reading of that file: the download equals img_zeltra_bmp2csv's.
    TMemorySource source(file);
    TByteReader reader(source);
    TBitmap bitmap;
    bitmap.LoadFromReader(reader);
    const TDisplayData lines = EmitDisplayData(bitmap);
    gPictures[slFit] = bitmap.Planes();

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

// Sets up the LED preview of a slot's picture at a scale; the page then asks for its
// rows with PreviewRows.
val StartPreview(TSlot slot, std::int32_t scale) {
  gPreview.reset();
  return Guarded([slot, scale] {
    if (slot != slBitmap && slot != slDisplayData && slot != slFit) {
      throw Exception(u"no such picture");
    }
    const std::optional<TBitPlanes>& picture = gPictures[slot];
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

// `pixels` pixels of blue, green and red bytes as red, green, blue and an opaque alpha.
void BgrToRgba(const std::uint8_t* bgr, std::size_t pixels, std::uint8_t* rgba) {
  for (std::size_t p = 0; p < pixels; ++p, bgr += 3, rgba += kRgbaBytes) {
    rgba[0] = bgr[2];
    rgba[1] = bgr[1];
    rgba[2] = bgr[0];
    rgba[3] = 0xFF;
  }
}

#ifdef __wasm_simd128__
// The same, four pixels to a shuffle; a preview canvas has millions of them.
void BgrToRgbaFast(const std::uint8_t* bgr, std::size_t pixels, std::uint8_t* rgba) {
  // Lanes 3, 7, 11 and 15 pick no byte (an index past the vector gives 0) and take the alpha.
  const v128_t order = wasm_i8x16_make(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const v128_t opaque = wasm_i32x4_splat(static_cast<std::int32_t>(0xFF000000U));
  std::size_t p = 0;
  // Each load takes 16 bytes and uses 12: it goes on while six pixels (18 bytes) are
  // left, so that it never reads past the pixels; the last few take the plain loop.
  for (; p + 6 <= pixels; p += 4) {
    const v128_t in = wasm_v128_load(bgr + p * 3);
    wasm_v128_store(rgba + p * kRgbaBytes, wasm_v128_or(wasm_i8x16_swizzle(in, order), opaque));
  }
  BgrToRgba(bgr + p * 3, pixels - p, rgba + p * kRgbaBytes);
}
#else
constexpr auto BgrToRgbaFast = BgrToRgba;
#endif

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
  const auto convert = ActiveSimdLevel() >= TSimdLevel::slSse2 ? BgrToRgbaFast : BgrToRgba;
  std::uint8_t* out = state.rgba.data();
  for (std::int32_t y = first; y < last; ++y) {
    // A piece need not end on a pixel boundary: the channel position carries over.
    std::size_t channel = 0;
    state.preview->RenderRow(y, [&out, &channel, convert](std::span<const std::uint8_t> bgr) {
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
      convert(bgr.data() + i, pixels, out);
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
}  // namespace zeltra

EMSCRIPTEN_BINDINGS(zeltra_page) {
  emscripten::enum_<zeltra::TSlot>("Slot")
      .value("bitmap", zeltra::slBitmap)
      .value("displayData", zeltra::slDisplayData)
      .value("fit", zeltra::slFit);
  emscripten::function("pageLimits", &zeltra::PageLimits);
  emscripten::function("loadBitmap", &zeltra::LoadBitmap);
  emscripten::function("loadDisplayData", &zeltra::LoadDisplayData);
  emscripten::function("bitmapText", &zeltra::BitmapText);
  emscripten::function("countPartialPixels", &zeltra::CountPartialPixels);
  emscripten::function("markPartialPixels", &zeltra::MarkPartialPixels);
  emscripten::function("fitBitmap", &zeltra::PageFitBitmap);
  emscripten::function("fitRgba", &zeltra::PageFitRgba);
  emscripten::function("fitColours", &zeltra::PageFitColours);
  emscripten::function("startPreview", &zeltra::StartPreview);
  emscripten::function("previewRows", &zeltra::PreviewRows);
  emscripten::function("endPreview", &zeltra::EndPreview);
  emscripten::function("memoryBytes", &zeltra::MemoryBytes);
}

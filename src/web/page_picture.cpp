// The page's picture module: every picture the programs read, by their readers and
// libraries (picture/picture.h), scaled into the fit panel's target as img_zeltra_fit
// scales it, so that a picture gives the same bytes on the page as on the command line.
// A module of its own, started on the first picture that is not a BMP file: the
// decoders' libraries cost the page's start nothing, and a BMP file never waits for them.
// The main module takes the scaled picture over for the colour step (fitLevels).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "convert/byte_reader.h"
#include "convert/colour_decoder.h"
#include "fit/fit.h"
#include "fit/resampler.h"
#include "picture/picture.h"
#include "web/page_fit_options.h"
#include "web/page_io.h"

namespace zeltra::page {
namespace {

// The readers' names, in the order of TPictureFormat, for the page to say which read a
// picture.
constexpr std::array<const char*, pfUnknown> kReaderNames{"BMP", "PNG", "JPEG", "GIF", "WebP"};
static_assert(pfBmp == 0 && pfPng == 1 && pfJpeg == 2 && pfGif == 3 && pfWebp == 4 && pfUnknown == 5);

// The size of the picture itself, also where the rows are a reduction of it.
template <class Info>
TPictureSize PictureSizeOf(const Info& info) {
  if constexpr (requires { info.fullWidth; }) {
    if (info.fullWidth > 0) {
      return {.width = info.fullWidth, .height = info.fullHeight};
    }
  }
  return {.width = info.width, .height = info.height};
}

// The readers' rows passed on to the resampler as they come, the picture's size noted
// for the page.
template <class Next>
class TSizeNoting : public TColourRowSink {
 public:
  explicit TSizeNoting(Next& next) : next_(next) {}

  void Begin(const TColourImageInfo& info) override {
    size_ = PictureSizeOf(info);
    next_.Begin(info);
  }
  void Row(std::int32_t y, std::span<const std::uint8_t> rgba) override { next_.Row(y, rgba); }

  [[nodiscard]] TPictureSize Size() const { return size_; }

 protected:
  Next& next_;

 private:
  TPictureSize size_;
};

// The same for a sink that takes rows of 16-bit channels: passed on at their precision.
template <class Next>
class TSizeNoting16 final : public TSizeNoting<Next> {
 public:
  using TSizeNoting<Next>::TSizeNoting;
  void Row16(std::int32_t y, std::span<const std::uint16_t> rgba) override { this->next_.Row16(y, rgba); }
};

template <class Sink>
concept TakesRows16 = requires(Sink& sink, std::span<const std::uint16_t> rgba) {
  sink.Row16(0, rgba);
};

using TPageSink = std::conditional_t<TakesRows16<TColourRowSink>, TSizeNoting16<TResampler>, TSizeNoting<TResampler>>;

// The last picture scaled, until the next: the page hands it to the main module.
std::vector<std::uint8_t> gLevels;

// The reader that a file's first bytes choose, by its name; empty when none reads it
// (the programs would take it for a BMP file and refuse it).
std::string PageReaderOf(double size) {
  TScriptSource source(size);
  TByteReader reader(source);
  std::array<std::uint8_t, kPictureSignatureBytes> head{};
  const TPictureFormat format = PictureFormatOf(reader.Peek(head));
  return format == pfUnknown ? std::string() : std::string(kReaderNames[format]);
}

// A picture file from the page's script scaled into the target, frame `frame` of an
// animated one: its levels as `levels`, width x height x 3 bytes, valid until the next.
val PageFitPicture(double size, std::int32_t width, std::int32_t height, std::int32_t mode, double background,
                   std::int32_t frame) {
  gLevels.clear();
  return Guarded([=] {
    TFitOptions options = FitOptions(width, height, mode, background);
    if (frame < 1) {
      throw Exception(u"no such frame");
    }
    options.frame = frame;
    TScriptSource source(size);
    TByteReader reader(source);
    TResampler resampler(options.width, options.height, options.mode, options.background);
    TPageSink sink(resampler);
    // The program's request, shrink-on-load and all, so that a JPEG is decoded at the
    // same fraction of its size.
    DecodePicture(reader, PictureRequestFor(options), sink);
    TRgbPicture levels = resampler.Take();
    gLevels = std::move(levels.rgb);

    val result = val::object();
    result.set("ok", true);
    result.set("sourceWidth", sink.Size().width);
    result.set("sourceHeight", sink.Size().height);
    result.set("width", levels.width);
    result.set("height", levels.height);
    result.set("levels", val(emscripten::typed_memory_view(gLevels.size(), gLevels.data())));
    return result;
  });
}

}  // namespace
}  // namespace zeltra::page

EMSCRIPTEN_BINDINGS(zeltra_page_picture) {
  emscripten::function("pictureReader", &zeltra::page::PageReaderOf);
  emscripten::function("fitPicture", &zeltra::page::PageFitPicture);
}

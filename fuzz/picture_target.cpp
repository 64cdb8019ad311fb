// Fuzz target over the picture readers (PNG, JPEG, and every other the picture layer
// has): the bytes decoded into a sink that checks what the readers promise (Begin once,
// every row once in the announced order, rows of the announced width, 8- and 16-bit
// alike, opaque where no alpha is announced, a reduced picture no larger than its
// whole), at full size and at the fraction the sign's size chooses; then fitted.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/errors.h"
#include "convert/byte_reader.h"
#include "convert/colour_decoder.h"
#include "fit/fit.h"
#include "fuzz_speed.h"
#include "picture/picture.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

// A picture too large to decode quickly under the sanitizers: its header was read, the
// rest is the library's.
struct TTooLargeToCheck {};

class TRowChecker final : public zeltra::TColourRowSink {
 public:
  void Begin(const zeltra::TColourImageInfo& info) override {
    if (begun_) Broken("Begin twice");
    if (info.width < 0 || info.height < 0) Broken("bad picture size");
    if ((info.fullWidth == 0) != (info.fullHeight == 0)) Broken("half a full size");
    if (info.fullWidth != 0 && (info.fullWidth < info.width || info.fullHeight < info.height)) {
      Broken("a reduction larger than its picture");
    }
    if (static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height) >
        zeltra::fuzz::kMostFuzzedPixels) {
      throw TTooLargeToCheck{};
    }
    begun_ = true;
    info_ = info;
    next_ = info.bottomUp ? info.height - 1 : 0;
  }

  ZELTRA_NOT_TRACED void Row(std::int32_t y, std::span<const std::uint8_t> rgba) override {
    Take(y, rgba.size());
    if (!info_.hasAlpha) {
      for (std::size_t i = 3; i < rgba.size(); i += zeltra::kRgbaBytes) {
        if (rgba[i] != 255) Broken("alpha in a picture without it");
      }
    }
  }

  ZELTRA_NOT_TRACED void Row16(std::int32_t y, std::span<const std::uint16_t> rgba) override {
    Take(y, rgba.size());
    if (!info_.hasAlpha) {
      for (std::size_t i = 3; i < rgba.size(); i += zeltra::kRgbaBytes) {
        if (rgba[i] != 65535) Broken("alpha in a picture without it");
      }
    }
  }

  void Finish() const {
    if (!begun_ || rows_ != info_.height) Broken("not every row delivered");
  }

 private:
  ZELTRA_NOT_TRACED void Take(std::int32_t y, std::size_t values) {
    if (!begun_) Broken("a row before Begin");
    if (y != next_ || y < 0 || y >= info_.height) Broken("rows out of order");
    if (values != static_cast<std::size_t>(info_.width) * zeltra::kRgbaBytes) Broken("row of the wrong length");
    next_ += info_.bottomUp ? -1 : 1;
    ++rows_;
  }

  bool begun_ = false;
  zeltra::TColourImageInfo info_;
  std::int32_t next_ = 0;
  std::int32_t rows_ = 0;
};

enum TDecoded : std::uint8_t { dsRead, dsRefused, dsUnknown };

// Whether the picture decodes, checked; unknown for one too large to check.
TDecoded Decodes(std::span<const std::uint8_t> bytes, const zeltra::TPictureRequest& request) {
  try {
    zeltra::TMemorySource source(bytes);
    zeltra::TByteReader reader(source);
    TRowChecker checker;
    zeltra::DecodePicture(reader, request, checker);
    checker.Finish();
    return dsRead;
  } catch (const TTooLargeToCheck&) {
    return dsUnknown;
  } catch (const zeltra::EOutOfMemory&) {
    return dsUnknown;
  } catch (const zeltra::Exception&) {
    return dsRefused;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (zeltra::fuzz::DescribesTooManyPixels(bytes)) {
    return 0;  // a BMP too large to fuzz
  }
  const TDecoded whole = Decodes(bytes, {});
  // The sign's default size, small targets and fit=none: each its own reduction.
  const zeltra::TFitOptions options{
      .width = size % 3 == 0 ? 256 : static_cast<std::int32_t>(size % 61) + 1,
      .height = size % 3 == 0 ? 24 : 8,
      .mode = static_cast<zeltra::TFitMode>(size % 4),
      .colours = static_cast<zeltra::TFitColours>(size % 3),
  };
  zeltra::TPictureRequest request;
  request.shownSize = [&options](zeltra::TPictureSize shown) {
    const zeltra::TPlacement place =
        zeltra::PlacePicture(shown.width, shown.height, options.width, options.height, options.mode);
    return zeltra::TPictureSize{static_cast<std::int32_t>(place.width), static_cast<std::int32_t>(place.height)};
  };
  const TDecoded reduced = Decodes(bytes, request);
  if (whole != dsUnknown && reduced != dsUnknown && reduced != whole) {
    Broken("a reduction decodes where the whole does not, or the reverse");
  }
  if (whole != dsRead) {
    return 0;
  }
  try {
    zeltra::TMemorySource source(bytes);
    zeltra::TByteReader reader(source);
    const zeltra::TRgbPicture fitted = zeltra::FitPicture(reader, options);
    if (fitted.width != options.width || fitted.height != options.height) Broken("fitted picture of the wrong size");
    for (const std::uint8_t level : fitted.rgb) {
      if (level != 0 && level != 255) Broken("a channel neither off nor on");
    }
  } catch (const zeltra::EOutOfMemory&) {
  } catch (const zeltra::Exception&) {
    Broken("refused a picture the decoder reads");
  }
  return 0;
}

// Fuzz target over the decoder's colour path and the fitting: the bytes of a file are
// decoded row by row, then fitted with options taken from the file header's size and
// reserved fields (bytes 2 to 9), which no decoder reads, so that every seed stays the
// BMP file it is and the fuzzer still reaches every mode and colour step.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "base/errors.h"
#include "bmp_target.h"
#include "convert/bmp_format.h"
#include "convert/byte_reader.h"
#include "convert/colour_decoder.h"
#include "fit/fit.h"
#include "fuzz_speed.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

// Small targets, so that a unit costs the decoding and little else.
zeltra::TFitOptions OptionsOf(std::span<const std::uint8_t> data) {
  zeltra::TFitOptions options;
  if (data.size() < 10) {
    return options;  // the defaults: 256 x 24, contain, threshold 128, black
  }
  options.width = (data[2] & 0x3F) + 1;         // 1-64
  options.height = ((data[3] & 0x03) + 1) * 8;  // 8-32
  options.mode = static_cast<zeltra::TFitMode>(data[4] % 4);
  options.colours = static_cast<zeltra::TFitColours>((data[4] >> 2) % 3);
  options.threshold = data[5];  // 0 included: it counts as 1
  options.background = static_cast<std::uint32_t>(data[6]) << 16 | static_cast<std::uint32_t>(data[7]) << 8 | data[8];
  return options;
}

// A picture so large that decoding it twice would slow the fuzzer down for nothing:
// it is fitted only.
constexpr std::uint64_t kCheckedPixels = std::uint64_t{1} << 24U;
struct TTooLargeToCheck {};

// Every row exactly once, in the file's order, of the announced width.
class TRowChecker final : public zeltra::TColourRowSink {
 public:
  void Begin(const zeltra::TColourImageInfo& info) override {
    if (begun_) Broken("Begin twice");
    if (info.width < 0 || info.height < 0 || (info.width == 0) != (info.height == 0)) Broken("bad picture size");
    if (static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height) > kCheckedPixels) {
      throw TTooLargeToCheck{};
    }
    begun_ = true;
    info_ = info;
    next_ = info.bottomUp ? info.height - 1 : 0;
  }

  ZELTRA_NOT_TRACED void Row(std::int32_t y, std::span<const std::uint8_t> rgba) override {
    if (!begun_) Broken("a row before Begin");
    if (y != next_ || y < 0 || y >= info_.height) Broken("rows out of order");
    if (rgba.size() != static_cast<std::size_t>(info_.width) * zeltra::kRgbaBytes) Broken("row of the wrong length");
    if (!info_.hasAlpha) {
      for (std::size_t i = 3; i < rgba.size(); i += zeltra::kRgbaBytes) {
        if (rgba[i] != 255) Broken("alpha in a picture without it");
      }
    }
    next_ += info_.bottomUp ? -1 : 1;
    ++rows_;
  }

  void Finish() const {
    if (!begun_ || rows_ != info_.height) Broken("not every row delivered");
  }

 private:
  bool begun_ = false;
  zeltra::TColourImageInfo info_;
  std::int32_t next_ = 0;
  std::int32_t rows_ = 0;
};

void CheckFitted(const zeltra::TRgbPicture& picture, const zeltra::TFitOptions& options) {
  if (picture.width != options.width || picture.height != options.height ||
      picture.rgb.size() != static_cast<std::size_t>(options.width) * static_cast<std::size_t>(options.height) * 3) {
    Broken("fitted picture of the wrong size");
  }
  for (const std::uint8_t level : picture.rgb) {
    if (level != 0 && level != 255) Broken("a channel neither off nor on");
  }
  // The writer's buffer, made once: a block of that size is mapped and unmapped on every
  // call under the sanitizers' allocator.
  static const std::shared_ptr<std::uint8_t[]> memory =
      std::make_unique_for_overwrite<std::uint8_t[]>(zeltra::TChunkWriter::kStride);
  std::uint64_t written = 0;
  zeltra::WriteFitBmp(picture, [&written](std::span<const std::uint8_t> piece) { written += piece.size(); },
                      {.count = 1, .memory = memory});
  if (written !=
      zeltra::Bmp24FileBytes(static_cast<std::uint64_t>(options.width), static_cast<std::uint64_t>(options.height))) {
    Broken("BMP file of the wrong length");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (zeltra::fuzz::DescribesTooManyPixels(bytes)) {
    return 0;  // too large to fuzz
  }
  const zeltra::TFitOptions options = OptionsOf(bytes);
  // Whether the row check read the file, or refused it; unknown for a picture too large to check.
  enum { dsRead, dsRefused, dsUnknown } decoded = dsRefused;
  try {
    zeltra::TMemorySource source(bytes);
    zeltra::TByteReader reader(source);
    TRowChecker checker;
    zeltra::DecodeBmpColours(reader, checker);
    checker.Finish();
    decoded = dsRead;
  } catch (const TTooLargeToCheck&) {
    decoded = dsUnknown;
  } catch (const zeltra::Exception&) {
    // The errors the programs report for a bad file: expected.
  }
  try {
    zeltra::TMemorySource source(bytes);
    zeltra::TByteReader reader(source);
    CheckFitted(zeltra::FitBmp(reader, options), options);
    if (decoded == dsRefused) Broken("fitted a file the decoder refuses");
  } catch (const zeltra::EOutOfMemory&) {
    // The decoder's buffers and the fitting's differ in size: either may run out alone.
  } catch (const zeltra::Exception&) {
    if (decoded == dsRead) Broken("refused a file the decoder reads");
  }
  return 0;
}

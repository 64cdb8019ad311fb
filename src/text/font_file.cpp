#include "text/font_file.h"

#include <array>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/bdf_font.h"
#include "text/pcf_font.h"
#ifndef __EMSCRIPTEN__
#include "text/gzip.h"
#endif

namespace zeltra::text {
namespace {

bool AnyBytes(std::span<const std::uint8_t> /*bytes*/) { return true; }

#ifndef __EMSCRIPTEN__
std::unique_ptr<TBitmapFont> ReadGzipFont(std::span<const std::uint8_t> bytes) {
  const std::vector<std::uint8_t> unpacked = GunzipBytes(bytes);
  return FontFormatOf(unpacked, true).read(unpacked);
}
#endif

constexpr std::array kFormats = {
    TFontFormat{.name = "PCF", .isFormat = IsPcfFont, .read = ReadPcfFont},
#ifndef __EMSCRIPTEN__
    TFontFormat{.name = "gzip", .isFormat = IsGzip, .read = ReadGzipFont, .packs = true},
#endif
    // Last: it takes every file that the rows above do not.
    TFontFormat{.name = "BDF", .isFormat = AnyBytes, .read = ReadBdfFont},
};

}  // namespace

std::span<const TFontFormat> FontFormats() { return kFormats; }

const TFontFormat& FontFormatOf(std::span<const std::uint8_t> bytes, bool unpacked) {
  for (const TFontFormat& format : kFormats) {
    if (!(unpacked && format.packs) && format.isFormat(bytes)) {
      return format;
    }
  }
  return kFormats.back();
}

void CheckFontFileSize(std::uint64_t size) {
  if (size > kMaxFontFileBytes) {
    FailFontFileTooLarge();
  }
}

void FailFontFileTooLarge(std::size_t limit) {
  Raise(EFontError(FillTemplate(messages::kFontTooLargeTemplate, {DecimalText(static_cast<std::int64_t>(limit))})));
}

std::unique_ptr<TBitmapFont> ReadFontFile(std::span<const std::uint8_t> bytes) {
  CheckFontFileSize(bytes.size());
  return FontFormatOf(bytes).read(bytes);
}

}  // namespace zeltra::text

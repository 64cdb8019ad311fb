#include "text/font_file.h"

#include <array>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "text/bdf_font.h"
#include "text/freetype_font.h"
#include "text/pcf_font.h"
#ifndef __EMSCRIPTEN__
#include "text/gzip.h"
#endif

namespace zeltra::text {
namespace {

bool AnyBytes(std::span<const std::uint8_t> /*bytes*/) { return true; }

// BDF and PCF fonts have one face of one size: face= and dots= are refused, not passed
// over, but for a further font of a chain, which they do not name alone.
void RefuseFaceChoice(const TFontLoadOptions& options) {
  if (options.AsksForFace() && !options.further) {
    Raise(EFontError(std::u16string(messages::kFontNoFaceChoice)));
  }
}

std::unique_ptr<TFileFont> ReadPcf(std::span<const std::uint8_t> bytes, const TFontLoadOptions& options) {
  RefuseFaceChoice(options);
  return ReadPcfFont(bytes);
}

std::unique_ptr<TFileFont> ReadBdf(std::span<const std::uint8_t> bytes, const TFontLoadOptions& options) {
  RefuseFaceChoice(options);
  return ReadBdfFont(bytes);
}

[[noreturn]] std::unique_ptr<TFileFont> RefuseUnknown(std::span<const std::uint8_t> /*bytes*/,
                                                      const TFontLoadOptions& /*options*/) {
  Raise(EFontError(std::u16string(messages::kFontNoFormat)));
}

#ifndef __EMSCRIPTEN__
std::unique_ptr<TFileFont> ReadGzipFont(std::span<const std::uint8_t> bytes, const TFontLoadOptions& options) {
  const std::vector<std::uint8_t> unpacked = GunzipBytes(bytes);
  // The unpacked bytes go when this returns: a font that reads them later copies them.
  TFontLoadOptions unpackedOptions = options;
  unpackedOptions.kept = false;
  return FontFormatOf(unpacked, true).read(unpacked, unpackedOptions);
}
#endif

constexpr std::array kFormats = {
    TFontFormat{.name = "TrueType", .isFormat = IsFreeTypeFont, .read = ReadFreeTypeFont},
    TFontFormat{.name = "PCF", .isFormat = IsPcfFont, .read = ReadPcf},
#ifndef __EMSCRIPTEN__
    TFontFormat{.name = "gzip", .isFormat = IsGzip, .read = ReadGzipFont, .packs = true},
#endif
    TFontFormat{.name = "BDF", .isFormat = IsBdfFont, .read = ReadBdf},
    // Last: it takes every file that the rows above do not.
    TFontFormat{.name = "none", .isFormat = AnyBytes, .read = RefuseUnknown},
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

std::unique_ptr<TFileFont> ReadFontFile(std::span<const std::uint8_t> bytes, const TFontLoadOptions& options) {
  CheckFontFileSize(bytes.size());
  return FontFormatOf(bytes).read(bytes, options);
}

}  // namespace zeltra::text

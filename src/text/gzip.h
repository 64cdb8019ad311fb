// Gzip's inflation for the fonts X11 installs packed (.pcf.gz), through zlib. The page's
// build leaves it out: the browser unpacks such a file before the module sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "text/bitmap_font.h"

namespace zeltra::text {

// Bytes an unpacked file may have: the largest font file read.
inline constexpr std::size_t kMaxGunzipBytes = kMaxFontFileBytes;

// Whether the bytes begin as a gzip file does.
[[nodiscard]] bool IsGzip(std::span<const std::uint8_t> bytes);

// The bytes that the gzip file `bytes` packs (its members one after another). Raises
// EFontError where they are damaged or cut short, or would be more than `limit`.
[[nodiscard]] std::vector<std::uint8_t> GunzipBytes(std::span<const std::uint8_t> bytes,
                                                    std::size_t limit = kMaxGunzipBytes);

}  // namespace zeltra::text

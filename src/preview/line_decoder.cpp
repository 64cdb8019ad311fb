/*
 * Checks and decodes a display data line of the exact length in one pass, ORing every mismatch
 * into one word instead of stopping at the first. ActiveLineDecoder takes the kernels' checkLine
 * when it is set, else this plain decoder.
 */
#include "preview/line_decoder.h"

#include "base/assert.h"
#include "convert/display_data_format.h"

namespace zeltra {

bool DecodeLinePlain(std::span<const std::uint8_t> line, std::size_t groups, std::span<std::uint8_t> values) {
  const std::size_t count = groups * kValuesPerGroup;
  ZELTRA_ASSERT(line.size() >= count * kValueBytes + 1 && values.size() >= count);
  // The byte after the last value must be the line end's second byte; the loop checks the first
  // byte as the last value's separator.
  unsigned bad = line[count * kValueBytes] ^ static_cast<unsigned>(kLineEnd[1]);
  const std::uint8_t* p = line.data();
  for (std::size_t i = 0; i < count; ++i, p += kValueBytes) {
    const std::uint8_t high = kDigitValues[p[2]];
    const std::uint8_t low = kDigitValues[p[3]];
    const unsigned separator = static_cast<std::uint8_t>(i + 1 < count ? kValueDelimiter : kLineEnd[0]);
    bad |= (p[0] ^ static_cast<std::uint8_t>(kValuePrefix[0])) | (p[1] ^ static_cast<std::uint8_t>(kValuePrefix[1])) |
           ((high | low) & 0xF0U) | (p[kValueTextBytes] ^ separator);
    // Values are stored whether or not the line is good, so they count only when the result is
    // true.
    values[i] = static_cast<std::uint8_t>(high << 4U | low);
  }
  return bad == 0;
}

TLineDecoder ActiveLineDecoder() {
  const TLineDecoder fast = Kernels().checkLine;
  return fast != nullptr ? fast : DecodeLinePlain;
}

}  // namespace zeltra

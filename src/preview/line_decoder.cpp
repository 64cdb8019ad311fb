#include "preview/line_decoder.h"

#include "convert/display_data_format.h"

namespace zeltra {

bool DecodeLinePlain(const std::uint8_t* line, std::size_t groups, std::uint8_t* values) {
  const std::size_t count = groups * kValuesPerGroup;
  unsigned bad = line[count * kValueBytes] ^ static_cast<unsigned>(kLineEnd[1]);
  const std::uint8_t* p = line;
  for (std::size_t i = 0; i < count; ++i, p += kValueBytes) {
    const std::uint8_t high = kDigitValues[p[2]];
    const std::uint8_t low = kDigitValues[p[3]];
    const unsigned separator = static_cast<std::uint8_t>(i + 1 < count ? kValueDelimiter : kLineEnd[0]);
    bad |= (p[0] ^ static_cast<std::uint8_t>(kValuePrefix[0])) | (p[1] ^ static_cast<std::uint8_t>(kValuePrefix[1])) |
           ((high | low) & 0xF0U) | (p[kValueTextBytes] ^ separator);
    values[i] = static_cast<std::uint8_t>(high << 4U | low);
  }
  return bad == 0;
}

TLineDecoder LineDecoderFor(TSimdLevel level) {
#if ZELTRA_AVX2_FILES
  if (level >= TSimdLevel::slAvx2) {
    return DecodeLineAvx2;
  }
#endif
#if ZELTRA_SSE2_FILES
  if (level >= TSimdLevel::slSse2) {
    return DecodeLineSse2;
  }
#endif
  static_cast<void>(level);
  return DecodeLinePlain;
}

}  // namespace zeltra

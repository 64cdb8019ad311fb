// The display data reader under the fuzzer: any bytes either are refused with the
// reader's own errors or are display data that the encoder writes back byte for byte.
// Accepted data are also drawn, at the smallest LED scale, when they are small.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "base/errors.h"
#include "bmp_target.h"
#include "convert/column_encoder.h"
#include "convert/display_data_format.h"
#include "preview/display_data_reader.h"
#include "preview/preview.h"

namespace {
// Pixels drawn at most, so that an input stays quick however many lines it has.
constexpr std::uint64_t kMaxDrawnPixels = 1U << 20U;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeltra;
  TMemorySource source({data, size});
  TBitPlanes planes;
  try {
    TByteReader reader(source);
    planes = ReadDisplayData(reader);
  } catch (const EDisplayDataError&) {
    return 0;
  } catch (const EOutOfMemory&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }

  TDisplayData lines;
  lines.Assign(planes);
  std::vector<std::uint8_t> text;
  lines.WriteText(
      [&text](std::span<const std::uint8_t> piece) { text.insert(text.end(), piece.begin(), piece.end()); });
  if (!std::equal(text.begin(), text.end(), data, data + size)) {
    std::abort();  // accepted, but not what the converter would have written
  }
  const std::optional<std::uint64_t> lineBytes = LineBytes(static_cast<std::uint64_t>(planes.GroupCount()));
  if (!lineBytes || *lineBytes * lines.Count() != size) {
    std::abort();  // lines of another length than the format gives
  }

  const auto pixels = static_cast<std::uint64_t>(planes.Width()) * static_cast<std::uint64_t>(planes.Height()) * 9;
  if (pixels <= kMaxDrawnPixels) {
    const TPreview preview(planes, {.style = psLed, .scale = kMinLedScale});
    std::uint64_t drawn = 0;
    WriteBmp(preview, [&drawn](std::span<const std::uint8_t> piece) { drawn += piece.size(); });
    if (drawn !=
        Bmp24FileBytes(static_cast<std::uint64_t>(preview.Width()), static_cast<std::uint64_t>(preview.Height()))) {
      std::abort();
    }
  }
  return 0;
}

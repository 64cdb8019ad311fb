#include "picture/png_writer.h"

#include <spng.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "base/assert.h"
#include "base/errors.h"
#include "convert/bit_planes.h"

namespace zeltra {

namespace {
// zlib's own default level, which libpng writes with too: a sign's flat colours pack
// tightly at it, and a higher level costs time for a few bytes.
constexpr int kCompressionLevel = 6;
// Each row's filter chosen among all five by libspng's rule (libpng's), named here so
// that the file does not depend on a default of the library's.
constexpr int kFilters = SPNG_FILTER_CHOICE_ALL;
constexpr std::uint8_t kBitDepth = 8;

struct TContextDeleter {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using TContext = std::unique_ptr<spng_ctx, TContextDeleter>;

// Where the encoder's bytes go, and what the sink raised there: an exception must not
// pass through the library's C code, so it waits until the library has returned.
struct TPngOutput {
  TChunkWriter out;
  std::exception_ptr error;
};

int WritePiece(spng_ctx* /*context*/, void* user, void* bytes, std::size_t length) {
  auto& output = *static_cast<TPngOutput*>(user);
  try {
    output.out.Append({static_cast<const std::uint8_t*>(bytes), length});
  } catch (...) {
    output.error = std::current_exception();
    return SPNG_IO_ERROR;
  }
  return 0;
}

// Raises for a result of libspng's that is neither success nor `done`: first what the
// sink raised.
void Check(int result, const TPngOutput& output, int done = 0) {
  if (result == 0 || result == done) {
    return;
  }
  if (output.error) {
    std::rethrow_exception(output.error);
  }
  if (result == SPNG_EMEM) {
    Raise(EOutOfMemory());
  }
  // A valid header and rows of its width leave the encoder nothing else to refuse.
  ZELTRA_ASSERT(result == SPNG_EMEM);
  Raise(EWriteError());
}
}  // namespace

void WritePng24(std::int32_t width, std::int32_t height, const TByteSink& sink, const TBmpRowWriter& writeRow,
                TChunkBuffers buffers) {
  ZELTRA_ASSERT(width >= 1 && height >= 1);
  const TContext context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!context) {
    Raise(EOutOfMemory());
  }
  TPngOutput output{.out = TChunkWriter(sink, std::move(buffers)), .error = {}};
  spng_ihdr header{.width = static_cast<std::uint32_t>(width),
                   .height = static_cast<std::uint32_t>(height),
                   .bit_depth = kBitDepth,
                   .color_type = SPNG_COLOR_TYPE_TRUECOLOR,
                   .compression_method = 0,
                   .filter_method = 0,
                   .interlace_method = SPNG_INTERLACE_NONE};
  Check(spng_set_png_stream(context.get(), WritePiece, &output), output);
  Check(spng_set_ihdr(context.get(), &header), output);
  Check(spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, kCompressionLevel), output);
  Check(spng_set_option(context.get(), SPNG_FILTER_CHOICE, kFilters), output);
  // Rows one at a time; the file ends (IEND) with the last.
  Check(spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE),
        output);

  const std::size_t rowBytes = static_cast<std::size_t>(width) * kChannels;
  std::vector<std::uint8_t> row;
  row.reserve(rowBytes);
  TChunkWriter rows([&row](std::span<const std::uint8_t> piece) { row.insert(row.end(), piece.begin(), piece.end()); });
  for (std::int32_t y = 0; y < height; ++y) {
    row.clear();
    writeRow(y, rows);
    rows.Flush();
    ZELTRA_ASSERT(row.size() == rowBytes);
    for (std::size_t x = 0; x < rowBytes; x += kChannels) {
      std::swap(row[x], row[x + 2]);  // blue, green, red to red, green, blue
    }
    Check(spng_encode_row(context.get(), row.data(), row.size()), output, y + 1 == height ? SPNG_EOI : 0);
  }
  output.out.Flush();
}

}  // namespace zeltra

#include "picture/png_reader.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "base/assert.h"
#include "base/errors.h"
#include "picture/picture_errors.h"

namespace zeltra {

namespace {
constexpr TPictureFormatName kPng = u"PNG";

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// An ancillary chunk (text, ICC profile) is held whole by libspng, decompressed: a
// small file could otherwise claim gigabytes. The pictures' own data (IDAT) are read
// as a stream and are not held.
constexpr std::size_t kMaxHeldChunkBytes = std::size_t{1} << 24U;
// All the ancillary chunks held at once.
constexpr std::size_t kMaxHeldChunksBytes = std::size_t{1} << 26U;

struct TContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// What the read callback reads through, and the C++ error it met: it cannot travel
// through libspng's C code, so it is kept and raised again once libspng has returned.
struct TStream {
  TByteReader* reader = nullptr;
  std::exception_ptr failure;
};

int ReadStream(spng_ctx* /*context*/, void* user, void* dest, std::size_t length) {
  auto& stream = *static_cast<TStream*>(user);
  try {
    const std::size_t got = stream.reader->ReadUpTo({static_cast<std::uint8_t*>(dest), length});
    return got == length ? 0 : SPNG_IO_EOF;
  } catch (...) {
    stream.failure = std::current_exception();
    return SPNG_IO_ERROR;
  }
}

class TPngDecoder {
 public:
  TPngDecoder(TByteReader& reader, TColourRowSink& sink) : sink_(sink) {
    stream_.reader = &reader;
    context_.reset(spng_ctx_new(0));
    if (!context_) {
      Raise(EOutOfMemory());
    }
    Check(spng_set_png_stream(context_.get(), ReadStream, &stream_));
    Check(spng_set_chunk_limits(context_.get(), kMaxHeldChunkBytes, kMaxHeldChunksBytes));
  }

  void Decode() {
    spng_ihdr header{};
    Check(spng_get_ihdr(context_.get(), &header));
    CheckPictureSize(kPng, header.width, header.height);
    width_ = static_cast<std::int32_t>(header.width);
    height_ = static_cast<std::int32_t>(header.height);
    spng_trns transparency{};
    const int trns = spng_get_trns(context_.get(), &transparency);
    if (trns != 0 && trns != SPNG_ECHUNKAVAIL) {
      Check(trns);
    }
    const bool hasAlpha = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                          header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || trns == 0;
    const bool wide = header.bit_depth == 16;
    const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    const std::size_t rowValues = static_cast<std::size_t>(width_) * kRgbaBytes;
    if (interlaced) {
      // Its passes fill the whole picture at once.
      CheckHeldPictureSize(kPng, header.width, header.height, kRgbaBytes * (wide ? 2U : 1U));
    }
    Check(spng_decode_image(context_.get(), nullptr, 0, wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8,
                            SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
    sink_.Begin({width_, height_, false, hasAlpha});
    if (wide) {
      Rows<std::uint16_t>(rowValues, interlaced);
    } else {
      Rows<std::uint8_t>(rowValues, interlaced);
    }
    // The rest of the file to IEND: the last IDAT's checksum is read there, and a file
    // cut after its pixels' data is cut all the same.
    Check(spng_decode_chunks(context_.get()));
  }

 private:
  // libspng's result: any but success raises the kept C++ error or libspng's own.
  void Check(int result) const {
    if (result == 0) {
      return;
    }
    if (stream_.failure) {
      std::rethrow_exception(stream_.failure);
    }
    if (result == SPNG_IO_EOF || result == SPNG_EOF) {
      FailPictureCutShort(kPng);
    }
    if (result == SPNG_EMEM) {
      Raise(EOutOfMemory());
    }
    FailPictureLibrary(kPng, u"libspng", spng_strerror(result), result);
  }

  template <class TLevel>
  static std::vector<TLevel> Buffer(std::size_t count) {
    try {
      return std::vector<TLevel>(count);
    } catch (const std::bad_alloc&) {
      Raise(EOutOfMemory());
    }
  }

  template <class TLevel>
  void Deliver(std::int32_t y, std::span<const TLevel> row) {
    if constexpr (sizeof(TLevel) == 2) {
      sink_.Row16(y, row);
    } else {
      sink_.Row(y, row);
    }
  }

  // Every row from libspng: as it comes when not interlaced; an interlaced picture's
  // passes into the whole picture, handed on once the last pass is in.
  template <class TLevel>
  void Rows(std::size_t rowValues, bool interlaced) {
    std::vector<TLevel> pixels = Buffer<TLevel>(interlaced ? rowValues * static_cast<std::size_t>(height_) : rowValues);
    const std::size_t rowBytes = rowValues * sizeof(TLevel);
    int result = 0;
    do {
      spng_row_info row{};
      Check(spng_get_row_info(context_.get(), &row));
      ZELTRA_ASSERT(row.row_num < static_cast<std::uint32_t>(height_));
      TLevel* out = pixels.data() + (interlaced ? rowValues * row.row_num : 0);
      result = spng_decode_row(context_.get(), out, rowBytes);
      if (result != 0 && result != SPNG_EOI) {
        Check(result);
      }
      if (!interlaced) {
        Deliver<TLevel>(static_cast<std::int32_t>(row.row_num), {out, rowValues});
      }
    } while (result == 0);
    if (interlaced) {
      for (std::int32_t y = 0; y < height_; ++y) {
        Deliver<TLevel>(y, {pixels.data() + rowValues * static_cast<std::size_t>(y), rowValues});
      }
    }
  }

  TColourRowSink& sink_;
  TStream stream_;
  std::unique_ptr<spng_ctx, TContextFree> context_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};
}  // namespace

bool IsPng(std::span<const std::uint8_t> head) {
  return head.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), head.begin());
}

void DecodePng(TByteReader& reader, TColourRowSink& sink) { TPngDecoder(reader, sink).Decode(); }

}  // namespace zeltra

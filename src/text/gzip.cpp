#include "text/gzip.h"

#include <algorithm>

#include "base/errors.h"
#include "base/messages.h"
#include "text/font_file.h"

#define ZLIB_CONST
#include <zlib.h>

namespace zeltra::text {
namespace {

// The output grows by this much at a time, so that a small font allocates little.
constexpr std::size_t kGunzipStep = 256 * 1024;
// zlib's window bits for a gzip stream (and its header) rather than a raw zlib one.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;

[[noreturn]] void FailDamaged() { Raise(EFontError(std::u16string(messages::kFontGzip))); }

// Ends the stream however its owner leaves.
class TInflater {
 public:
  TInflater() {
    if (inflateInit2(&stream_, kGzipWindowBits) != Z_OK) {
      Raise(EOutOfMemory());
    }
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
  ~TInflater() { inflateEnd(&stream_); }
  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
};

}  // namespace

bool IsGzip(std::span<const std::uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B; }

std::vector<std::uint8_t> GunzipBytes(std::span<const std::uint8_t> bytes, std::size_t limit) {
  // A packed file larger than the unpacked limit cannot unpack within it.
  if (bytes.size() > limit) {
    FailFontFileTooLarge(limit);
  }
  TInflater inflater;
  z_stream& stream = inflater.Stream();
  stream.next_in = bytes.data();
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::vector<std::uint8_t> out;
  std::size_t done = 0;
  for (;;) {
    if (done == out.size()) {
      if (out.size() > limit) {
        FailFontFileTooLarge(limit);
      }
      // One byte past the limit, to tell a file of exactly the limit from a larger one.
      out.resize(std::min(out.size() + kGunzipStep, limit + 1));
    }
    stream.next_out = out.data() + done;
    stream.avail_out = static_cast<uInt>(out.size() - done);
    const int status = inflate(&stream, Z_NO_FLUSH);
    done = out.size() - stream.avail_out;
    if (status == Z_STREAM_END) {
      // Another member may follow, as `gzip -d` reads them; anything else is left over.
      const std::span<const std::uint8_t> rest = bytes.last(stream.avail_in);
      if (!IsGzip(rest) || inflateReset(&stream) != Z_OK) {
        break;
      }
      continue;
    }
    if (status == Z_MEM_ERROR) {
      Raise(EOutOfMemory());
    }
    if (status != Z_OK && !(status == Z_BUF_ERROR && stream.avail_out == 0)) {
      FailDamaged();  // damaged, or cut short (no progress with input used up)
    }
  }
  if (done > limit) {
    FailFontFileTooLarge(limit);
  }
  out.resize(done);
  return out;
}

}  // namespace zeltra::text

// Fuzz target over the decoders' fast paths: every input is decoded at the best vector
// level this processor has and at every lower one, down to the plain loops, and any
// difference in the picture or in the error raised is a finding.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "base/errors.h"
#include "base/simd.h"
#include "bmp_target.h"
#include "convert/bmp_decoder.h"
#include "testing/decode_outcome.h"

namespace {
// A tiny file may claim hundreds of millions of pixels, and each is decoded once per
// level here: such files are left to the bitmap target, which decodes them once.
constexpr std::int64_t kMostPixels = std::int64_t{1} << 22;

bool Small(std::span<const std::uint8_t> file) {
  try {
    zeltra::TMemorySource source(file);
    zeltra::TByteReader reader(source);
    zeltra::TBmpHeader header;
    return !zeltra::ReadBmpHeader(reader, header) ||
           static_cast<std::int64_t>(header.width) * header.height <= kMostPixels;
  } catch (const zeltra::Exception&) {
    return true;  // the error itself is compared
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  if (!Small(file)) {
    return 0;
  }
  const std::string plain = zeltra::test::DecodeOutcome(file, zeltra::TSimdLevel::slPlain);
  for (auto level = static_cast<int>(zeltra::BestSimdLevel()); level > 0; --level) {
    const auto simd = static_cast<zeltra::TSimdLevel>(level);
    if (zeltra::test::DecodeOutcome(file, simd) != plain) {
      std::fprintf(stderr, "vector paths: %s differs from the plain path\n",
                   std::string(zeltra::SimdLevelName(simd)).c_str());
      std::abort();
    }
  }
  return 0;
}

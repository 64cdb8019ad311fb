// The stated preconditions are checked where ZELTRA_ASSERTIONS is on (debug, sanitizer
// and fuzz builds): breaking one ends the process with its place and condition.
#include <gtest/gtest.h>

#if defined(ZELTRA_ASSERTIONS)

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "base/assert.h"
#include "base/chunk_writer.h"
#include "base/text.h"
#include "convert/bit_planes.h"
#include "fit/fit.h"
#include "preview/preview.h"

namespace zeltra::test {
namespace {

// One case: a label for the trace, and a call that must end the process.
struct TBrokenPrecondition {
  const char* what;
  std::function<void()> call;
  // A regular expression for the report on standard error.
  const char* report;
};

TEST(AssertDeathTest, ABrokenPreconditionEndsTheProcessWithItsPlace) {
  // With the threadsafe style, each death runs in a freshly started copy of the test binary rather
  // than a fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::array<std::uint8_t, 4> codes{1, 2, 3, 4};
  // Each call breaks one condition. For example, four codes painted from x 0 into a row only 3
  // wide. The four codes are shared by reference with the calls that paint them.
  const TBrokenPrecondition cases[] = {
      {"the macro itself", [] { ZELTRA_ASSERT(1 + 1 == 3); },
       "assert_test\\.cpp:[0-9]+: assertion failed: 1 \\+ 1 == 3"},
      {"a row below the last complete group", [&codes] { TBitPlanes(4, 12).Paint(8, 0, codes); },
       "bit_planes\\.cpp:[0-9]+: assertion failed: y >= 0 && Keeps\\(y\\)"},
      {"pixels past the end of the row", [&codes] { TBitPlanes(3, 8).Paint(0, 0, codes); },
       "bit_planes\\.cpp:[0-9]+: assertion failed: x >= 0"},
      {"a run past the end of the row", [] { TBitPlanes(4, 8).PaintRun(0, 2, 3, 1); },
       "bit_planes\\.cpp:[0-9]+: assertion failed: x >= 0 && count >= 0 && count <= width_ - x"},
      {"a column of the wrong length", [&codes] { TBitPlanes(4, 8).SetColumn(0, codes); },
       "bit_planes\\.cpp:[0-9]+: assertion failed: values\\.size\\(\\)"},
      {"more bytes reserved than the writer holds",
       [] {
         // The sink ignores every chunk, so only the size check in Reserve is reached.
         TChunkWriter out([](std::span<const std::uint8_t>) {});
         static_cast<void>(out.Reserve(TChunkWriter::kCapacity + 1));
       },
       "chunk_writer\\.h:[0-9]+: assertion failed: count <= kCapacity"},
      {"more bytes dropped than committed",
       [] {
         TChunkWriter out([](std::span<const std::uint8_t>) {});
         // Two bytes committed, so dropping three asks for one more than the writer holds.
         out.Commit(2);
         out.Drop(3);
       },
       "chunk_writer\\.h:[0-9]+: assertion failed: count <= used_"},
      {"text that is not ASCII", [] { static_cast<void>(Widen("caf\xC3\xA9")); },
       "text\\.cpp:[0-9]+: assertion failed: static_cast<unsigned char>\\(c\\) < 0x80"},
      // Limits checked where the parameters are read; what follows takes them as given.
      {"a preview scale below the style's least",
       [] { const TPreview preview(TBitPlanes(1, 8), {.style = psLed, .scale = kMinLedScale - 1}); },
       "preview\\.cpp:[0-9]+: assertion failed: scale >= MinScale"},
      {"a preview scale above the largest",
       [] { const TPreview preview(TBitPlanes(1, 8), {.style = psPixel, .scale = kMaxScale + 1}); },
       "preview\\.cpp:[0-9]+: assertion failed: scale >= MinScale"},
      {"a fitting target too large for a BMP file", [] { const TResampler resampler(65536, 65536, fmContain, 0); },
       "resampler\\.cpp:[0-9]+: assertion failed: FitPictureFits"},
      {"a fitted picture of no pixels", [] { WriteFitBmp(TRgbPicture{}, [](std::span<const std::uint8_t>) {}); },
       "fit_bmp\\.cpp:[0-9]+: assertion failed: FitPictureFits"},
  };
  // SCOPED_TRACE tags any failure with the case's label. Each EXPECT_DEATH runs its call in a
  // child process whose standard error must match the report pattern.
  for (const TBrokenPrecondition& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(c.call(), c.report);
  }
}

// The counterpart of the cases above. Here the first argument of Paint is the row: row 7 lies
// inside the 8-row picture, and exactly width codes are given. So nothing stops the call, and the
// last code, 4, is read back at column 3.
TEST(AssertDeathTest, AKeptPreconditionLetsTheCallRun) {
  TBitPlanes planes(4, 8);
  const std::array<std::uint8_t, 4> codes{1, 2, 3, 4};
  planes.Paint(7, 0, codes);
  EXPECT_EQ(planes.LitAt(3, 7), 4);
}

}  // namespace
}  // namespace zeltra::test

#endif

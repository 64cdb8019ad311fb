// Fuzz target over the bitmap input and the column encoder: the bytes of a file are
// loaded the way the tool loads them, encoded, and turned into display data text.
#include "bmp_target.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "base/errors.h"
#include "convert/bitmap.h"
#include "convert/byte_reader.h"
#include "convert/column_encoder.h"
#include "convert/display_data_format.h"
#include "fuzz_speed.h"

namespace {

// A legal header may claim some 700 million pixels; their text runs to gigabytes.
// Checking the first few megabytes finds what the rest would, so the sink stops there
// and the fuzzer keeps its speed.
constexpr std::size_t kTextChecked = 4 * 1024 * 1024;

struct TEnoughText {};

// The text writer's buffer, made once: a block of that size is mapped and unmapped on
// every call under the sanitizers' allocator, which cost the target half its time.
zeltra::TChunkBuffers WriterBuffers() {
  static const std::shared_ptr<std::uint8_t[]> memory =
      std::make_unique_for_overwrite<std::uint8_t[]>(zeltra::TChunkWriter::kStride);
  return {.count = 1, .memory = memory};
}

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

// Checks the text against the display data format as it streams past: values
// "0xNN" joined by commas, CR LF after every line, the same number of values on every
// line.
class TTextChecker {
 public:
  TTextChecker(std::size_t lines, std::size_t valuesPerLine)
      : lines_(lines),
        lineLength_(static_cast<std::size_t>(zeltra::LineBytes(valuesPerLine / zeltra::kValuesPerGroup).value()) -
                    zeltra::kLineEnd.size()) {}

  ZELTRA_NOT_TRACED void Take(std::span<const std::uint8_t> piece) {
    for (const std::uint8_t c : piece) {
      Check(c);
    }
    seen_ += piece.size();
    if (seen_ >= kTextChecked) {
      throw TEnoughText{};
    }
  }

  void Finish() const {
    if (linesSeen_ != lines_ || column_ != 0) {
      Broken("wrong number of lines");
    }
  }

 private:
  ZELTRA_NOT_TRACED void Check(std::uint8_t c) {
    using zeltra::kLineEnd;
    using zeltra::kValuePrefix;
    if (column_ < lineLength_) {
      const std::size_t at = column_ % zeltra::kValueBytes;
      const bool ok = at < kValuePrefix.size()        ? c == kValuePrefix[at]
                      : at == zeltra::kValueTextBytes ? c == zeltra::kValueDelimiter
                                                      : zeltra::kDigitValues[c] < 0x10;
      if (!ok) {
        Broken("bad character in a value");
      }
    } else if (column_ == lineLength_) {
      if (c != kLineEnd[0]) {
        Broken("line too long");
      }
    } else if (c != kLineEnd[1]) {
      Broken("CR without LF");
    }
    if (++column_ == lineLength_ + kLineEnd.size()) {
      column_ = 0;
      ++linesSeen_;
    }
  }

  std::size_t lines_;
  std::size_t lineLength_;
  std::size_t column_ = 0;
  std::size_t linesSeen_ = 0;
  std::size_t seen_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (zeltra::fuzz::DescribesTooManyPixels(std::span(data, size))) {
    return 0;  // too large to fuzz
  }
  zeltra::TMemorySource source(std::span(data, size));
  zeltra::TByteReader reader(source);
  zeltra::TBitmap bitmap;
  try {
    bitmap.LoadFromReader(reader);
    if (bitmap.Width() < 0 || bitmap.Height() < 0) {
      Broken("negative size");
    }
    zeltra::TDisplayData lines;
    zeltra::EncodeColumns(lines, bitmap);
    if (lines.Count() != static_cast<std::size_t>(bitmap.Width()) ||
        lines.ValuesPerLine() != static_cast<std::size_t>(bitmap.Height() / 8) * 3) {
      Broken("display data do not match the picture's size");
    }
    TTextChecker checker(lines.Count(), lines.ValuesPerLine());
    try {
      lines.WriteText([&checker](std::span<const std::uint8_t> piece) { checker.Take(piece); }, WriterBuffers());
      checker.Finish();
    } catch (const TEnoughText&) {
    }
  } catch (const zeltra::Exception&) {
    // The errors the tool reports for a bad file: expected.
  }
  return 0;
}

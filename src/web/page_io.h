// The page's file input and output: the file the page's script read, and the text,
// marks and bytes handed back to it; and how a step of the page reports a failure.
#pragma once

#include <emscripten/val.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "base/byte_source.h"
#include "base/error_guard.h"
#include "base/errors.h"
#include "convert/column_encoder.h"

namespace zeltra::page {

using emscripten::val;

// The file in the page's script, of the size the script gives. The size lets the
// display data reader lay out the picture before it reads the file, which a source of
// unknown size (a pipe) makes it take whole first.
class TScriptSource final : public TByteSource {
 public:
  explicit TScriptSource(double size) : size_(ByteCount(size)) {}

  std::size_t Read(std::span<std::uint8_t> buffer) override;

  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }

 private:
  // A length from the script: a whole number of bytes, or nothing to read.
  static std::uint64_t ByteCount(double size) {
    constexpr double kLargest = 9007199254740992.0;  // 2^53: every whole number below is exact
    return size >= 0 && size < kLargest ? static_cast<std::uint64_t>(size) : 0;
  }

  std::uint64_t size_;
  std::uint64_t offset_ = 0;
};

// Hands the display data text to the page's buffer (Module.zeltraText).
void EmitText(const TDisplayData& lines);
// Makes the page's buffer of marks (Module.zeltraMarks), `size` bytes; false when the
// browser would not give that much memory.
bool BeginMarks(double size);
// One row of marks into it, from byte `offset` on.
void EmitMarks(double offset, std::span<const std::uint8_t> row);
// A file small enough to hand the page whole (Module.zeltraBytes).
void PutBytes(std::span<const std::uint8_t> bytes);

// What the page gets for a failure: the class name and the message as the report prints them.
val Failure(const Exception& error);

// Runs one step of the page as the tools' top level runs theirs: whatever escapes is
// turned into the error the tools would report.
template <class F>
val Guarded(F&& step) {
  return zeltra::Guarded(std::forward<F>(step), Failure);
}

}  // namespace zeltra::page

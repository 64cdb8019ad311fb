// The I/O floor of a conversion: zeltra_io_floor INPUT OUTPUT BYTES reads INPUT whole
// in pieces of 1 MiB and writes BYTES bytes to OUTPUT in pieces of 1 MiB, through the
// same platform layer as the programs, and does nothing else. A program that reads
// that input and writes that output cannot be faster; bench/run.sh measures the
// programs against it in the same run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "base/errors.h"
#include "base/text.h"
#include "platform/platform.h"

namespace {
constexpr std::size_t kPiece = 1024 * 1024;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: zeltra_io_floor INPUT OUTPUT BYTES\n", stderr);
    return 2;
  }
  try {
    const unsigned long long outputBytes = std::strtoull(argv[3], nullptr, 10);
    // Left uninitialised, as the programs' own buffers are; paths are ASCII here.
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kPiece);
    const std::span<std::uint8_t> piece(buffer.get(), kPiece);
    {
      zeltra::platform::TInputFile input(zeltra::Widen(argv[1]));
      while (input.Read(piece) == kPiece) {
      }
    }
    zeltra::platform::TOutputFile output(zeltra::Widen(argv[2]));
    for (unsigned long long left = outputBytes; left > 0;) {
      const auto count = static_cast<std::size_t>(std::min<unsigned long long>(left, kPiece));
      output.Write(piece.first(count));
      left -= count;
    }
  } catch (const zeltra::Exception& error) {
    std::fprintf(stderr, "zeltra_io_floor: %s\n", zeltra::Utf8Text(error.Message()).c_str());
    return 1;
  }
  return 0;
}

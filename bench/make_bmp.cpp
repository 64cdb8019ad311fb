// Writes one benchmark picture as a BMP file: make_bmp FORMAT WIDTH HEIGHT PATH.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench_pictures.h"

// Exits with 2 for a wrong argument count or an unknown format, 1 when the file cannot be opened,
// fully written or closed, and 0 once it is written.
int main(int argc, char** argv) {
  using zeltra::bench::kFormats;
  if (argc != 5) {
    // The usage ends with every name in kFormats, the only words FORMAT accepts.
    std::fputs("usage: zeltra_make_bmp FORMAT WIDTH HEIGHT PATH\nformats:", stderr);
    for (const auto& format : kFormats) {
      std::fprintf(stderr, " %s", format.name);
    }
    std::fputs("\n", stderr);
    return 2;
  }
  const std::string_view name(argv[1]);
  // Read as decimal; digits stop at the first other character.
  const long width = std::strtol(argv[2], nullptr, 10);
  const long height = std::strtol(argv[3], nullptr, 10);
  // Names match exactly, case included; the first match writes the file and returns.
  for (const auto& format : kFormats) {
    if (format.name != name) {
      continue;
    }
    const std::vector<std::uint8_t> file =
        zeltra::bench::BenchFile(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), format);
    std::FILE* out = std::fopen(argv[4], "wb");
    // Checked in order, so a short write skips closing; any failure is reported against the path.
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
      std::perror(argv[4]);
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "unknown format: %s\n", argv[1]);
  return 2;
}

// Google Benchmark cases for the preview, in bytes per second:
//   ReadDisplayData/W/H   display data text held in memory into the picture
//   ReadDisplayDataAt/LEVEL/W/H   the same on the vector paths below the best (plain, sse2)
//   Preview/STYLE/N/W/H   the picture into its BMP file's bytes (nothing written)
// Both at two sizes, the second with four times the pixels of the first.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/simd.h"
#include "bench_pictures.h"
#include "convert/bitmap.h"
#include "convert/column_encoder.h"
#include "preview/display_data_reader.h"
#include "preview/preview.h"

namespace zeltra::bench {
namespace {

constexpr std::array<std::int32_t, 2> kEdges{1024, 2048};

// The display data of the benchmark picture of that size.
std::string DisplayData(std::int32_t edge) {
  const std::vector<std::uint8_t> file = BenchFile(edge, edge, kFormats[0]);
  TMemorySource source(file);
  TByteReader reader(source);
  TBitmap bitmap;
  bitmap.LoadFromReader(reader);
  TDisplayData lines;
  EncodeColumns(lines, bitmap);
  std::string text;
  lines.WriteText([&text](std::span<const std::uint8_t> piece) { text.append(piece.begin(), piece.end()); });
  return text;
}

TBitPlanes Read(const std::string& text) {
  TMemorySource source({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  TByteReader reader(source);
  return ReadDisplayData(reader);
}

// At the level the process has, or capped at `level` for the case (the paths compared).
void ReadCase(benchmark::State& state, std::int32_t edge, std::optional<TSimdLevel> level) {
  const std::string text = DisplayData(edge);
  if (level) {
    LimitSimdLevel(*level);
  }
  state.SetLabel(std::string(SimdLevelName(ActiveSimdLevel())));
  for (auto _ : state) {
    TBitPlanes planes = Read(text);
    benchmark::DoNotOptimize(planes);
  }
  LimitSimdLevel(TSimdLevel::slAvx2);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void PreviewCase(benchmark::State& state, TPreviewOptions options, std::int32_t edge) {
  const TPreview preview(Read(DisplayData(edge)), options);
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    WriteBmp(preview, [&bytes](std::span<const std::uint8_t> piece) {
      benchmark::DoNotOptimize(piece.data());
      bytes += piece.size();
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

const bool kRegistered = [] {
  for (const std::int32_t edge : kEdges) {
    // Appended piece by piece: GCC 12 sees a false overlap in "/" + std::string.
    std::string size("/");
    size.append(std::to_string(edge)).append("/").append(std::to_string(edge));
    benchmark::RegisterBenchmark(("ReadDisplayData" + size).c_str(), ReadCase, edge, std::nullopt)
        ->Unit(benchmark::kMillisecond);
    for (auto level = TSimdLevel::slPlain; level < BestSimdLevel();
         level = static_cast<TSimdLevel>(static_cast<int>(level) + 1)) {
      benchmark::RegisterBenchmark(("ReadDisplayDataAt/" + std::string(SimdLevelName(level)) + size).c_str(), ReadCase,
                                   edge, level)
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("Preview/pixel/1" + size).c_str(), PreviewCase, TPreviewOptions{psPixel, 1}, edge)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Preview/led/4" + size).c_str(), PreviewCase, TPreviewOptions{psLed, 4}, edge)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace zeltra::bench

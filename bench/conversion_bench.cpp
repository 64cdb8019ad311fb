// Google Benchmark cases for the conversion, in pixels per second:
//   Decode/FORMAT/W/H   a BMP file held in memory into the picture (TBitmap), at the best
//                       vector level; Decode/FORMAT/W/H/LEVEL at each lower one (label: level)
//   Encode/W/H          the picture into the text of the display data (nothing written)
//   Convert/FORMAT/W/H  both, as one run of the tool does them, without the files
// Every case comes at two sizes, the second with four times the pixels of the first,
// so that the cost per pixel can be compared across sizes as well as across formats.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/simd.h"
#include "bench_pictures.h"
#include "convert/bitmap.h"
#include "convert/column_encoder.h"

namespace zeltra::bench {
namespace {

struct TSize {
  std::int32_t width;
  std::int32_t height;
};

// 1 Mpixel and 4 Mpixel: both larger than the caches for the input, as big files are.
constexpr std::array<TSize, 2> kSizes{{{1024, 1024}, {2048, 2048}}};

TBitmap Decode(const std::vector<std::uint8_t>& file) {
  TMemorySource source(file);
  TByteReader reader(source);
  TBitmap bitmap;
  bitmap.LoadFromReader(reader);
  return bitmap;
}

// The text is counted, not kept: what is measured is making it.
std::size_t Encode(const TBitmap& bitmap) {
  TDisplayData lines;
  EncodeColumns(lines, bitmap);
  std::size_t bytes = 0;
  lines.WriteText([&bytes](std::span<const std::uint8_t> piece) {
    benchmark::DoNotOptimize(piece.data());
    bytes += piece.size();
  });
  return bytes;
}

void SetRate(benchmark::State& state, TSize size) {
  const double pixels = static_cast<double>(size.width) * static_cast<double>(size.height);
  state.counters["pixels"] =
      benchmark::Counter(pixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Decoding at one vector level; the level's name is the case's label.
void DecodeCase(benchmark::State& state, const TFormat& format, TSize size, TSimdLevel level) {
  const std::vector<std::uint8_t> file = BenchFile(size.width, size.height, format);
  LimitSimdLevel(level);
  for (auto _ : state) {
    TBitmap bitmap = Decode(file);
    benchmark::DoNotOptimize(bitmap);
  }
  LimitSimdLevel(BestSimdLevel());
  state.SetLabel(std::string(SimdLevelName(level)));
  SetRate(state, size);
}

void EncodeCase(benchmark::State& state, TSize size) {
  const TBitmap bitmap = Decode(BenchFile(size.width, size.height, kFormats[0]));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Encode(bitmap));
  }
  SetRate(state, size);
}

void ConvertCase(benchmark::State& state, const TFormat& format, TSize size) {
  const std::vector<std::uint8_t> file = BenchFile(size.width, size.height, format);
  for (auto _ : state) {
    const TBitmap bitmap = Decode(file);
    benchmark::DoNotOptimize(Encode(bitmap));
  }
  SetRate(state, size);
}

std::string SizeName(TSize size) { return std::to_string(size.width) + "/" + std::to_string(size.height); }

// The cases are registered in this order: all of one kind together, formats in the
// order of kFormats, the smaller size first.
int RegisterCases() {
  // Printed at the top of every run: the path the cases without a level in their name take.
  benchmark::AddCustomContext("vector level", std::string(SimdLevelName(BestSimdLevel())));
  // Decoding at the best vector level and, for a paired comparison in the same run, at
  // every lower one (Decode/FORMAT/W/H/LEVEL).
  for (const TFormat& format : kFormats) {
    for (const TSize size : kSizes) {
      const std::string name = "Decode/" + std::string(format.name) + "/" + SizeName(size);
      for (auto level = static_cast<int>(BestSimdLevel()); level >= 0; --level) {
        const auto simd = static_cast<TSimdLevel>(level);
        std::string caseName = name;
        if (simd != BestSimdLevel()) {
          caseName.append("/").append(SimdLevelName(simd));
        }
        benchmark::RegisterBenchmark(caseName.c_str(), [&format, size, simd](benchmark::State& state) {
          DecodeCase(state, format, size, simd);
        })->Unit(benchmark::kMillisecond);
      }
    }
  }
  for (const TSize size : kSizes) {
    benchmark::RegisterBenchmark(("Encode/" + SizeName(size)).c_str(), [size](benchmark::State& state) {
      EncodeCase(state, size);
    })->Unit(benchmark::kMillisecond);
  }
  // The nominal picture, whole.
  benchmark::RegisterBenchmark("Convert/32/256/24", [](benchmark::State& state) {
    ConvertCase(state, kFormats[0], {256, 24});
  })->Unit(benchmark::kMicrosecond);
  for (const TFormat& format : kFormats) {
    for (const TSize size : kSizes) {
      benchmark::RegisterBenchmark(("Convert/" + std::string(format.name) + "/" + SizeName(size)).c_str(),
                                   [&format, size](benchmark::State& state) { ConvertCase(state, format, size); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  return 0;
}
const int kRegistered = RegisterCases();

}  // namespace
}  // namespace zeltra::bench

BENCHMARK_MAIN();

// Google Benchmark case for the fitting, in source pixels per second:
//   Fit/24/4000/3000   a 24-bit BMP file in memory fitted to 256 x 24, contain, diffuse
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_pictures.h"
#include "fit/fit.h"

namespace zeltra::bench {
namespace {

void Fit(benchmark::State& state) {
  constexpr std::int32_t kWidth = 4000;
  constexpr std::int32_t kHeight = 3000;
  const std::vector<std::uint8_t> file = BenchFile(kWidth, kHeight, kFormats[1]);  // 24-bit
  const TFitOptions options{.width = 256, .height = 24, .mode = fmContain, .colours = fcDiffuse};
  for (auto _ : state) {
    TMemorySource source(file);
    TByteReader reader(source);
    const TRgbPicture picture = FitBmp(reader, options);
    benchmark::DoNotOptimize(picture.rgb.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(Fit)->Name("Fit/24/4000/3000")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeltra::bench

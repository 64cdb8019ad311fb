// The kernels the switchboard (kernels.cpp) puts in its tables, and how each is compiled.
// Only the kernels' own files and the switchboard include this; everyone else takes the
// kernels from Kernels().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "kernels/kernels.h"

// The instructions a kernel is compiled for, given to each function of the kernel files
// rather than to whole files: the inline library functions those files use are then
// made for the baseline like everywhere else, and no copy of them made for wider
// instructions can be chosen by the linker for plain code. Lambdas do not take the
// attribute of the function around them; the kernel files use none. The WebAssembly
// module builds its NAME_sse2.cpp files for SIMD as a whole (it runs only where the
// browser has SIMD), and x86 has no target to name there.
#if defined(__x86_64__) || defined(__i386__)
// Not the baseline on 32-bit x86.
#define ZELTRA_SSE2 __attribute__((target("sse2")))
#define ZELTRA_AVX2 __attribute__((target("avx2")))
#else
#define ZELTRA_SSE2
#endif

namespace zeltra::kernels {

// Portable code, used from the 128-bit level on: 24-bit pixels eight at a time in 64-bit words.
std::size_t DecodeRgb24Words(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes);

// 128-bit vectors: x86 SSE2, or WebAssembly SIMD through its SSE2 headers.
std::size_t DecodeMasked32Sse2(std::span<const std::uint8_t> bytes, const TChannelMasks& masks,
                               std::span<std::uint8_t> codes);
std::size_t DecodeMasked16Sse2(std::span<const std::uint8_t> bytes, const TChannelMasks& masks,
                               std::span<std::uint8_t> codes);
void SetTileGroupSse2(std::span<const std::uint8_t> codes, std::size_t rowStride,
                      std::span<std::uint8_t, kTileGroupBytes> planes);
bool CheckLineSse2(std::span<const std::uint8_t> line, std::size_t groups, std::span<std::uint8_t> values);
void StoreBlockSse2(std::span<const std::uint8_t> rows, std::size_t stride, std::size_t count,
                    std::span<std::uint8_t> to, std::size_t tileWidth);
// WebAssembly SIMD only: the page's canvas.
std::size_t BgrToRgbaSimd128(std::span<const std::uint8_t> bgr, std::span<std::uint8_t> rgba);

// 256-bit vectors, x86 only. Those of 16- and 32-bit pixels hand the rest to the 128-bit
// ones, those of 24-bit pixels to the 64-bit words.
std::size_t DecodeMasked32Avx2(std::span<const std::uint8_t> bytes, const TChannelMasks& masks,
                               std::span<std::uint8_t> codes);
std::size_t DecodeMasked16Avx2(std::span<const std::uint8_t> bytes, const TChannelMasks& masks,
                               std::span<std::uint8_t> codes);
std::size_t DecodeIndexed8Avx2(std::span<const std::uint8_t> bytes, const TPaletteBits& palette,
                               std::span<std::uint8_t> codes);
std::size_t DecodeIndexed4Avx2(std::span<const std::uint8_t> bytes, const TPaletteBits& palette,
                               std::span<std::uint8_t> codes);
std::size_t DecodeRgb24Avx2(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> codes);
void PaintTileAvx2(std::span<const std::uint8_t, kTileColumns> codes, std::uint8_t bit,
                   std::span<std::uint8_t, kTileGroupBytes> planes);
void SetTileGroupAvx2(std::span<const std::uint8_t> codes, std::size_t rowStride,
                      std::span<std::uint8_t, kTileGroupBytes> planes);
bool CheckLineAvx2(std::span<const std::uint8_t> line, std::size_t groups, std::span<std::uint8_t> values);
void RenderPixelTileAvx2(std::span<const std::uint8_t, kTileGroupBytes> planes, unsigned shift,
                         std::span<std::uint8_t, kTileGroupBytes> to);

}  // namespace zeltra::kernels

// Builds BMP files in memory for the tests: one picture in any of the format's
// variants, or any bytes at all for the files a decoder must refuse.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

namespace zeltra::test {

// Colours as the program reads them: 0x00BBGGRR.
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kRed = 0x0000FF;
inline constexpr std::uint32_t kGreen = 0x00FF00;
inline constexpr std::uint32_t kBlue = 0xFF0000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

// A picture, rows from the top, columns from the left.
struct TPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;

  TPicture(std::int32_t w, std::int32_t h, std::uint32_t fill = kBlack);
  std::uint32_t& At(std::int32_t x, std::int32_t y);
  [[nodiscard]] std::uint32_t At(std::int32_t x, std::int32_t y) const;
};

// A picture of at most 16 colours with something in every row group: the picture that
// the tests store in every variant.
TPicture SamplePicture(std::int32_t width, std::int32_t height);

// Little-endian bytes, appended field by field.
class TBytes {
 public:
  TBytes& U8(std::uint32_t value);
  TBytes& U16(std::uint32_t value);
  TBytes& U32(std::uint32_t value);
  TBytes& Append(const std::vector<std::uint8_t>& bytes);
  TBytes& Zeros(std::size_t count);
  [[nodiscard]] const std::vector<std::uint8_t>& Data() const { return data_; }
  [[nodiscard]] std::size_t Size() const { return data_.size(); }

 private:
  std::vector<std::uint8_t> data_;
};

enum class TStorage : std::uint8_t {
  bits1,
  bits4,
  bits8,
  rle4,
  rle8,
  bits16,
  bits16BitFields,
  bits24,
  bits32,
  bits32BitFields
};

struct TBmpOptions {
  TStorage storage = TStorage::bits24;
  std::uint32_t headerSize = 40;  // 12, 40, 52, 56, 64, 108 or 124
  bool topDown = false;
  // Channel masks for the bit-field storages (red, green, blue).
  std::uint32_t redMask = 0;
  std::uint32_t greenMask = 0;
  std::uint32_t blueMask = 0;
  // Bytes between the colour table and the pixel data, counted by the offset field.
  std::size_t gap = 0;
  // The fourth byte of every 32-bit pixel.
  std::uint8_t alpha = 0;
};

// A variant under a name, for the tables of variants that tests run through.
struct TBmpVariant {
  const char* name;
  TBmpOptions options;
};

// One picture of sixteen colours (SamplePicture) in every variant that stores it
// without loss: the table that the decoders' tests run through.
const std::vector<TBmpVariant>& LosslessVariants();

// Named, not dumped byte by byte, where GoogleTest shows a variant.
void PrintTo(const TBmpVariant& variant, std::ostream* out);

// The picture stored as a complete, valid BMP file. Palette storages take their
// colour table from the picture's own colours, in order of first appearance.
std::vector<std::uint8_t> EncodeBmp(const TPicture& picture, const TBmpOptions& options);

// The file header and a 40-byte info header with the given fields; the rest is up to
// the caller.
TBytes InfoHeaderFile(std::int32_t width, std::int32_t height, std::uint16_t bitCount, std::uint32_t compression = 0,
                      std::uint32_t coloursUsed = 0, std::uint32_t imageSize = 0, std::uint16_t planes = 1);

// The expected display data of a picture, computed straight from its pixels.
std::string ExpectedDisplayData(const TPicture& picture);

}  // namespace zeltra::test

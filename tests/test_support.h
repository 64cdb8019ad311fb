// Helpers shared by the unit tests.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/simd.h"
#include "base/text.h"
#include "convert/bitmap.h"
#include "convert/byte_reader.h"
#include "convert/column_encoder.h"
#include "preview/display_data_reader.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {

// A variant's name as a GoogleTest parameter name: letters and digits, '_' for the rest.
inline std::string VariantName(const testing::TestParamInfo<TBmpVariant>& info) {
  std::string name;
  for (const char c : std::string(info.param.name)) {
    name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name;
}

// The messages of the errors a bad file raises.
inline constexpr const char* kReadError = "ストリームからの読み取りエラー";
inline constexpr const char* kInvalidGraphic = "ビットマップイメージが不正です";

// UTF-8, for readable failure messages and comparisons with literals.
inline std::string Narrow(std::u16string_view text) { return Utf8Text(text); }

// The message of the EParameterError that `call` raises, or "" when it raises none.
template <class TCall>
std::string ParameterErrorOf(const TCall& call) {
  try {
    call();
  } catch (const EParameterError& error) {
    return Narrow(error.Message());
  }
  return "";
}

// Loads a bitmap from bytes in memory.
inline TBitmap LoadBitmap(const std::vector<std::uint8_t>& file) {
  TMemorySource source(file);
  TByteReader reader(source);
  TBitmap bitmap;
  bitmap.LoadFromReader(reader);
  return bitmap;
}

// The lit code of one kept pixel of the bitmap.
inline std::uint8_t Lit(const TBitmap& bitmap, std::int32_t x, std::int32_t y) { return bitmap.Planes().LitAt(x, y); }

inline std::string TextOf(const TDisplayData& lines) {
  std::string text;
  lines.WriteText([&text](std::span<const std::uint8_t> piece) { text.append(piece.begin(), piece.end()); });
  return text;
}

inline std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Display data text read as the checker reads a file.
inline TBitPlanes ReadText(const std::string& text) {
  TMemorySource source(BytesOf(text));
  TByteReader reader(source);
  return ReadDisplayData(reader);
}

// The display data text of a BMP file held in memory.
inline std::string DisplayDataOf(const std::vector<std::uint8_t>& file) {
  const TBitmap bitmap = LoadBitmap(file);
  TDisplayData lines;
  EncodeColumns(lines, bitmap);
  return TextOf(lines);
}

}  // namespace zeltra::test

// Expects `statement` to raise exactly the error class `E` with exactly `message`
// (UTF-8).
#define EXPECT_RAISES(statement, E, message)                                          \
  do {                                                                                \
    try {                                                                             \
      statement;                                                                      \
      ADD_FAILURE() << "no " #E " raised";                                            \
    } catch (const E& error) {                                                        \
      EXPECT_EQ(::zeltra::test::Narrow(error.ClassName()), #E);                       \
      EXPECT_EQ(::zeltra::test::Narrow(error.Message()), std::string(message));       \
    } catch (const ::zeltra::Exception& error) {                                      \
      ADD_FAILURE() << "raised " << ::zeltra::test::Narrow(error.ClassName()) << ": " \
                    << ::zeltra::test::Narrow(error.Message());                       \
    }                                                                                 \
  } while (false)

// The vector levels, for the tests that run a path at each of them.
namespace zeltra::test {

// Every level of vector instructions that this build and processor have, from the plain
// path up.
inline std::vector<TSimdLevel> Levels() {
  std::vector<TSimdLevel> levels;
  for (int level = 0; level <= static_cast<int>(BestSimdLevel()); ++level) {
    levels.push_back(static_cast<TSimdLevel>(level));
  }
  return levels;
}

// The level set for the whole process for as long as it lives; then none.
class TSimdCap {
 public:
  explicit TSimdCap(TSimdLevel level) { LimitSimdLevel(level); }
  TSimdCap(const TSimdCap&) = delete;
  TSimdCap& operator=(const TSimdCap&) = delete;
  ~TSimdCap() { LimitSimdLevel(TSimdLevel::slAvx2); }
};

}  // namespace zeltra::test

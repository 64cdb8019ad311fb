// What the process tests expect of the converter's failed runs.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

#include "process_support.h"

namespace zeltra::test {

// The messages most failures end in, with their closing full stop.
inline const std::string kReadErrorLine = "ストリームからの読み取りエラー.";
inline const std::string kInvalidGraphicLine = "ビットマップイメージが不正です.";

// No signal, status 1, nothing on standard output, and the report: class, module and an
// eight-digit address; the message with its closing full stop; an empty line.
inline void ExpectReport(const TRunResult& result, const std::string& className, const std::string& messageLines,
                         const std::string& module = ToolPath().filename().string()) {
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  const std::regex first(className + " がモジュール " + module + " の [0-9A-F]{8} で発生しました。\r\n");
  const std::size_t lineEnd = result.err.find("\r\n");
  ASSERT_NE(lineEnd, std::string::npos) << result.err;
  EXPECT_TRUE(std::regex_match(result.err.substr(0, lineEnd + 2), first)) << result.err;
  EXPECT_EQ(result.err.substr(lineEnd + 2), messageLines + "\r\n\r\n");
}

// The little-endian field of `bytes` bytes at `offset` of a file's contents.
inline std::uint32_t FieldAt(const std::string& file, std::size_t offset, std::size_t bytes = 4) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(file.at(offset + i))) << (8 * i);
  }
  return value;
}

// A picture as the fitting and the text program write it: 24 bits, a 40-byte header,
// bottom-up, exactly width x height, every channel off or on and the row padding zero.
inline void ExpectSignPicture(const std::string& file, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t rowBytes = (3 * width + 3) / 4 * 4;
  ASSERT_EQ(file.size(), 54U + rowBytes * height);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(FieldAt(file, 2), file.size());
  EXPECT_EQ(FieldAt(file, 10), 54U);
  EXPECT_EQ(FieldAt(file, 14), 40U);
  EXPECT_EQ(FieldAt(file, 18), width);
  EXPECT_EQ(FieldAt(file, 22), height);  // positive: bottom-up
  EXPECT_EQ(FieldAt(file, 28, 2), 24U);
  EXPECT_EQ(FieldAt(file, 30), 0U);
  for (std::size_t offset = 54; offset < file.size(); ++offset) {
    const auto inRow = static_cast<std::uint32_t>((offset - 54) % rowBytes);
    const auto byte = static_cast<std::uint8_t>(file[offset]);
    if (inRow < 3 * width) {
      ASSERT_TRUE(byte == 0 || byte == 255) << "offset " << offset;
    } else {
      ASSERT_EQ(byte, 0) << "padding at " << offset;
    }
  }
}

}  // namespace zeltra::test

// What the process tests expect of the converter's failed runs.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace zeltra::test

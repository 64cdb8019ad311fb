// The error report: its template, the closing full stop, the address, the limits.
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"
#include "tool/report.h"

namespace zeltra::test {
namespace {

TEST(ComposeReport, FillsTheTemplate) {
  // The report is two CR LF-terminated lines. The first names the error class, the module and the
  // address as eight hex digits: 0x1A2B gives 00001A2B. The second is the message with a full stop
  // added.
  EXPECT_EQ(Narrow(ComposeReport(u"EWriteError", u"tool.exe", 0x1A2B, u"ストリームへの書き込みエラー")),
            "EWriteError がモジュール tool.exe の 00001A2B で発生しました。\r\nストリームへの書き込みエラー.\r\n");
}

TEST(ComposeReport, TheClosingFullStop) {
  struct TCase {
    const char16_t* message;
    const char* line;
  };
  // A '.' is added unless the message already ends with one. It is added even after a Japanese
  // full stop, a trailing blank or an inner CR LF. An empty message gets no stop at all.
  const TCase cases[] = {
      {u"メモリが足りません", "メモリが足りません."},
      {u"開かれたファイルが多すぎます。", "開かれたファイルが多すぎます。."},
      {u"ends with a blank ", "ends with a blank ."},
      {u"two\r\nlines", "two\r\nlines."},
      {u"already.", "already."},
      {u"", ""},
  };
  for (const TCase& c : cases) {
    const std::string report = Narrow(ComposeReport(u"E", u"m", 0, c.message));
    // The second line starts two units past the first CR LF, so this compares only the message
    // line and its own CR LF.
    EXPECT_EQ(report.substr(report.find("\r\n") + 2), std::string(c.line) + "\r\n") << c.line;
  }
}

TEST(ComposeReport, TheAddressIsEightUpperCaseDigits) {
  // Each of 0, 0xABC and the largest 32-bit value must come out as exactly eight upper-case
  // digits.
  const std::regex first("E がモジュール m の [0-9A-F]{8} で発生しました。\r\n.*", std::regex::extended);
  for (const std::uint32_t address : {0U, 0xABCU, 0xFFFFFFFFU}) {
    EXPECT_TRUE(std::regex_match(Narrow(ComposeReport(u"E", u"m", address, u"x")), first)) << address;
  }
}

TEST(ComposeReport, IsCutAfter1024Units) {
  const std::u16string message(2000, u'x');
  const std::u16string report = ComposeReport(u"EFCreateError", u"tool", 0, message);
  // A 2000-unit message overflows the limit, so the report is cut to exactly kReportLimit units
  // and ends inside the message.
  ASSERT_EQ(report.size(), kReportLimit);
  EXPECT_EQ(report.back(), u'x');

  // A cut inside the final CR LF keeps the CR alone.
  const std::u16string head = ComposeReport(u"E", u"m", 0, u"");
  // head is the first line plus an empty second line's CR LF. A message of fill - 1 'y's plus '.'
  // and CR LF gives kReportLimit + 1 units, so the cut removes only the final LF.
  const std::size_t fill = kReportLimit - head.size() + 1;  // one unit too long
  const std::u16string cut = ComposeReport(u"E", u"m", 0, std::u16string(fill - 1, u'y'));
  EXPECT_EQ(cut.size(), kReportLimit);
  EXPECT_EQ(cut.substr(cut.size() - 2), u".\r");
}

TEST(ComposeReport, TheModuleNameIsAtMost260Units) {
  // A 300-unit module name shows as at most 260 units, still followed by " の ".
  const std::u16string report = ComposeReport(u"E", std::u16string(300, u'm'), 0, u"x");
  EXPECT_EQ(report.find(std::u16string(261, u'm')), std::u16string::npos);
  EXPECT_NE(report.find(std::u16string(260, u'm') + u" の "), std::u16string::npos);
}

}  // namespace
}  // namespace zeltra::test

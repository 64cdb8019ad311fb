// The preview program run as a user runs it, alone and together with the converter.
#include <gtest/gtest.h>

#include "process_expectations.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

// One well-formed line of display data: three values, each 0x with two upper-case hex digits,
// ended by CR LF. It is the input of the tests that need data that are not in question.
const std::string kGood = "0x80,0x00,0xFF\r\n";

// The report of a failed run of the preview program; `message` without its full stop.
void ExpectPreviewReport(const TRunResult& result, const std::string& className, const std::string& message) {
  // The cases give their message without its full stop, and this adds it. It also passes the
  // preview program's file name so that the report is checked against that program and not against
  // the converter.
  ExpectReport(result, className, message + ".", PreviewPath().filename().string());
}

// Reads four bytes at `offset` as a little-endian unsigned number; `at` throws if the file is too
// short. At offsets 18 and 22 of a BMP header this gives the width and the height, so the bytes 00
// 08 00 00 read as 2048.
std::uint32_t Field(const std::string& file, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(file.at(offset + i))) << (8 * i);
  }
  return value;
}

TEST(PreviewAndConverter, TheSampleConvertsPreviewsAndComesBackByteForByte) {
  const TTempDir dir;
  std::filesystem::copy_file(std::filesystem::path(ZELTRA_SOURCE_DIR) / "samples" / "banner.bmp", dir / "banner.bmp");
  // With no o=, the converter writes banner.csv beside its input, and the steps below read it from
  // there.
  ASSERT_EQ(RunTool({"i=banner.bmp"}, InDir(dir)).status, 0);
  const std::string data = ReadFile(dir / "banner.csv");

  // The default: the LED picture beside the data, named so that banner.bmp stays.
  const TRunResult led = RunPreview({"i=banner.csv"}, InDir(dir));
  ASSERT_EQ(led.status, 0) << led.err;
  EXPECT_EQ(led.out, "");
  const std::string picture = ReadFile(dir / "banner.preview.bmp");
  // The LED style's default cell is 8 pixels, so 256 columns give 2048 pixels and 24 rows give
  // 192. A row is 2048 x 3 = 6144 bytes, already a multiple of four, so the file is the 54-byte
  // header plus pixels with no padding.
  EXPECT_EQ(Field(picture, 18), 256U * 8);
  EXPECT_EQ(Field(picture, 22), 24U * 8);
  EXPECT_EQ(picture.size(), 54U + 256 * 8 * 3 * 24 * 8);

  // The pixel picture converts back to the very same display data, at any scale of 1.
  ASSERT_EQ(RunPreview({"i=banner.csv", "o=pixels.bmp", "style=pixel"}, InDir(dir)).status, 0);
  ASSERT_EQ(RunTool({"i=pixels.bmp", "o=again.csv"}, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "again.csv"), data);
  const std::string pixels = ReadFile(dir / "pixels.bmp");
  // The pixel style with no scale draws one pixel per dot, so the size is that of the display data
  // itself.
  EXPECT_EQ(Field(pixels, 18), 256U);
  EXPECT_EQ(Field(pixels, 22), 24U);
}

// Each good file of the BMP suite is converted, previewed at scales 1 and 2, and converted back.
// At scale 1 the data must come back exactly; at scale 2 only the doubled width, one line per
// column, is checked.
TEST(PreviewAndConverter, GoodBmpSuiteFilesComeBackThroughThePixelPicture) {
  // A property of the programs' code, not of the system: some 130 starts under Wine
  // would add minutes for nothing new.
  if (UnderLauncher()) GTEST_SKIP() << "tested on the native build";
  const TTempDir dir;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZELTRA_BMPSUITE_DIR) / "g")) {
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    ASSERT_EQ(RunTool({"i=" + entry.path().string(), "o=" + (dir / (name + ".csv")).string()}, InDir(dir)).status, 0);
    if (ReadFile(dir / (name + ".csv")).find(',') == std::string::npos) {
      continue;  // less than eight rows: nothing for the sign to show
    }
    for (const char* scale : {"1", "2"}) {
      const TRunResult preview = RunPreview(
          {"i=" + name + ".csv", "o=" + name + ".px.bmp", "style=pixel", std::string("scale=") + scale}, InDir(dir));
      ASSERT_EQ(preview.status, 0) << preview.err;
      ASSERT_EQ(RunTool({"i=" + name + ".px.bmp", "o=" + name + ".again.csv"}, InDir(dir)).status, 0);
      if (std::string(scale) == "1") {
        EXPECT_EQ(ReadFile(dir / (name + ".again.csv")), ReadFile(dir / (name + ".csv")));
      } else {
        // Twice as many lines, each column's lines the same.
        const std::string again = ReadFile(dir / (name + ".again.csv"));
        const std::string data = ReadFile(dir / (name + ".csv"));
        EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 2 * std::count(data.begin(), data.end(), '\n'));
      }
    }
    ++count;
  }
  // More than 20 files must get through, so that a suite directory that is empty or mostly skipped
  // fails here instead of passing with nothing checked.
  EXPECT_GT(count, 20);
}

struct TParameterCase {
  std::vector<std::string> parameters;
  std::string message;
};

// Every case must end with EParameterError and its exact message, and no picture may be left
// behind. The expected range for scale depends on the style: 3 to 256 for the default LED style
// and 1 to 256 for pixel.
TEST(PreviewParameters, WhatCannotBeDoneIsAParameterError) {
  const TTempDir dir;
  WriteFile(dir / "data.csv", kGood);
  const TParameterCase cases[] = {
      {{"i=data.csv", "colour=red"}, "パラメータ \"colour=red\" は使えません。使えるのは i, o, style, scale です"},
      {{"i=data.csv", "-v"}, "パラメータ \"-v\" は使えません。使えるのは i, o, style, scale です"},
      {{"o=out.bmp"}, "パラメータ i がありません。i=表示データファイル を指定してください"},
      {{"i="}, "パラメータ i がありません。i=表示データファイル を指定してください"},
      {{"i=missing.csv"}, "パラメータ i のファイル \"missing.csv\" がありません"},
      {{"i=."}, "パラメータ i のファイル \".\" がありません"},
      {{"i=data.csv", "style=round"}, "パラメータ \"style=round\" の値が正しくありません。style は led か pixel です"},
      {{"i=data.csv", "Style="}, "パラメータ \"Style=\" の値が正しくありません。style は led か pixel です"},
      {{"i=data.csv", "scale=0"}, "パラメータ \"scale=0\" の値が正しくありません。scale は 3 から 256 までの整数です"},
      {{"i=data.csv", "scale=2"}, "パラメータ \"scale=2\" の値が正しくありません。scale は 3 から 256 までの整数です"},
      {{"i=data.csv", "style=pixel", "scale=0"},
       "パラメータ \"scale=0\" の値が正しくありません。scale は 1 から 256 までの整数です"},
      {{"i=data.csv", "scale=x"}, "パラメータ \"scale=x\" の値が正しくありません。scale は 3 から 256 までの整数です"},
      {{"i=data.csv", "scale=-8"},
       "パラメータ \"scale=-8\" の値が正しくありません。scale は 3 から 256 までの整数です"},
      {{"i=data.csv", "SCALE=99999999999999999999"},
       "パラメータ \"SCALE=99999999999999999999\" の値が正しくありません。scale は 3 から 256 までの整数です"},
      {{"i=data.csv", "scale=257"},
       "パラメータ \"scale=257\" の値が正しくありません。scale は 3 から 256 までの整数です"},
  };
  for (const TParameterCase& c : cases) {
    // The last parameter is the one each case is about, so it labels any failure.
    SCOPED_TRACE(c.parameters.back());
    ExpectPreviewReport(RunPreview(c.parameters, InDir(dir)), "EParameterError", c.message);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "data.preview.bmp"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
}

TEST(PreviewParameters, NamesIgnoreCaseAndTheFirstOfANameWins) {
  const TTempDir dir;
  WriteFile(dir / "data.csv", kGood);
  // The first of each name wins, whatever its case: i from I=, Pixel from STYLE=, and a.bmp from
  // O=. At scale 2 the one column of three values, which is 8 rows, becomes 2 x 16 pixels.
  const TRunResult result =
      RunPreview({"I=data.csv", "STYLE=Pixel", "style=led", "O=a.bmp", "o=b.bmp", "Scale=2"}, InDir(dir));
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string picture = ReadFile(dir / "a.bmp");
  EXPECT_EQ(Field(picture, 18), 2U);
  EXPECT_EQ(Field(picture, 22), 16U);
  EXPECT_FALSE(std::filesystem::exists(dir / "b.bmp"));
}

struct TBadDataCase {
  std::string text;
  std::string message;
};

// Each malformed text is refused with EDisplayDataError and its exact message. The old picture at
// the default output path must stay as it was, so a failed run writes nothing there.
TEST(PreviewChecker, MalformedDataAreReportedAndTheOldPictureStays) {
  const TTempDir dir;
  const TBadDataCase cases[] = {
      {"", "表示データ 1 行目の 1 番目の値 \"\" が正しくありません。ファイルに行がありません"},
      {kGood + "0x80,0x00,0xff\r\n",
       "表示データ 2 行目の 3 番目の値 \"0xff\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
      {kGood + "0x80,0x00,0xFF\n",
       "表示データ 2 行目の 3 番目の値 \"0xFF\\n\" が正しくありません。値の後はコンマか行末 (CR LF) です"},
      {kGood + kGood + "0x80,0x00\r\n",
       "表示データ 3 行目の 3 番目の値 \"\\r\\n\" が正しくありません。この行の値は 2 個ですが、1 行目は 3 個です"},
      {"\xEF\xBB\xBF" + kGood,
       "表示データ 1 行目の 1 番目の値 \"\\xEF\\xBB\\xBF0x80\" が正しくありません。値は 0x と大文字の 16 進数 2 "
       "桁です"},
  };
  for (const TBadDataCase& c : cases) {
    SCOPED_TRACE(c.message);
    WriteFile(dir / "bad.csv", c.text);
    // Written again for each case, so that each check stands on its own run and not on the case
    // before.
    WriteFile(dir / "bad.preview.bmp", std::string("old picture"));
    ExpectPreviewReport(RunPreview({"i=bad.csv"}, InDir(dir)), "EDisplayDataError", c.message);
    EXPECT_EQ(ReadFile(dir / "bad.preview.bmp"), "old picture");
  }
}

TEST(PreviewChecker, APictureTooLargeForABmpFileIsRefusedAndNothingIsWritten) {
  const TTempDir dir;
  std::string data;
  // 10923 lines make 10923 columns. At scale 256 that is 2796288 x 2048 pixels, and 2796288 x 3 x
  // 2048 = 17180393472 bytes, over the limit of 2147483647 bytes.
  for (int i = 0; i < 10923; ++i) {
    data += kGood;
  }
  WriteFile(dir / "wide.csv", data);
  WriteFile(dir / "wide.preview.bmp", std::string("old picture"));
  ExpectPreviewReport(RunPreview({"i=wide.csv", "scale=256"}, InDir(dir)), "EParameterError",
                      "プレビュー画像 2796288 x 2048 ピクセルは大きすぎます。BMP ファイルは 2147483647 バイトまでです");
  EXPECT_EQ(ReadFile(dir / "wide.preview.bmp"), "old picture");
}

TEST(PreviewChecker, AFolderAtTheOutputPathCannotBeCreated) {
  const TTempDir dir;
  WriteFile(dir / "data.csv", kGood);
  std::filesystem::create_directory(dir / "taken");
  // A directory at the output path cannot be opened as a file. The run exits with status 1, and
  // its report names EFCreateError.
  const TRunResult result = RunPreview({"i=data.csv", "o=taken"}, InDir(dir));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("EFCreateError"), std::string::npos) << result.err;
}

TEST(PreviewChecker, AFullDiskIsAWriteError) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  WriteFile(dir / "data.csv", kGood);
  // On Linux every write to /dev/full fails with "no space left on the device", so the run must
  // end in EWriteError.
  ExpectPreviewReport(RunPreview({"i=data.csv", "o=/dev/full"}, InDir(dir)), "EWriteError",
                      "ストリームへの書き込みエラー");
}

}  // namespace
}  // namespace zeltra::test

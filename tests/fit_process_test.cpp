// The fitting program run as a user runs it, alone and together with the converter and
// the preview program.
#include <gtest/gtest.h>

#include "process_expectations.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

// Written into output paths before a run that must fail, so reading them back shows the run left
// them untouched.
const std::string kOldPicture = "old picture";

// The report of a failed run of the fitting program; `message` without its full stop.
void ExpectFitReport(const TRunResult& result, const std::string& className, const std::string& message) {
  // The report names the fitting program's file, and the message ends in a full stop.
  ExpectReport(result, className, message + ".", FitPath().filename().string());
}

// The display data the converter makes of a BMP file in `dir`.
std::string DisplayDataOf(const TTempDir& dir, const std::string& name) {
  // The converter writes its display data beside the BMP as name.csv; a failed run is reported
  // here rather than giving an empty string.
  const TRunResult result = RunTool({"i=" + name, "o=" + name + ".csv"}, InDir(dir));
  EXPECT_EQ(result.status, 0) << result.err;
  return ReadFile(dir / (name + ".csv"));
}

struct TParameterCase {
  std::vector<std::string> parameters;
  std::string message;
};

// Each case runs on a real 16 x 8 picture in the directory, so only the parameters can be at
// fault; the expected messages are built from the program's fixed texts.
TEST(FitParameters, WhatCannotBeDoneIsAParameterErrorAndNothingIsWritten) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(16, 8), {}));
  // The text that follows a quoted unknown parameter, listing the names that are accepted.
  const std::string unknown = "\" は使えません。使えるのは i, o, csv, size, fit, colours, threshold, background です";
  const std::string bad = "\" の値が正しくありません。";
  const std::string size = "size は 幅x高さ で、幅は 1 以上、高さは 8 の倍数です";
  const std::string fit = "fit は contain, cover, stretch, none のどれかです";
  const std::string colours = "colours は threshold, diffuse, ordered のどれかです";
  const std::string threshold = "threshold は 1 から 255 までの整数です";
  const std::string background = "background は 16 進数 6 桁 (RRGGBB) です";
  // 89478483 x 8 is the narrowest width too large at height 8: 3 x 89478483 = 268435449 bytes a
  // row, padded to 268435452, times 8 plus 54 is 2147483670, while 89478482 gives 2147483638.
  const std::string tooLarge = " ピクセルは大きすぎます。BMP ファイルは 2147483647 バイトまでです";
  // The last of the size cases shows that an upper-case X is read as the separator and the size is
  // refused before the missing input file is noticed.
  const TParameterCase cases[] = {
      {{"i=pic.bmp", "style=pixel"}, "パラメータ \"style=pixel" + unknown},
      {{"i=pic.bmp", "-v"}, "パラメータ \"-v" + unknown},
      // Unknown names come first, whatever else is wrong.
      {{"size=0x0", "scale=2"}, "パラメータ \"scale=2" + unknown},
      {{"o=out.bmp"}, "パラメータ i がありません。i=BMPファイル を指定してください"},
      {{"i="}, "パラメータ i がありません。i=BMPファイル を指定してください"},
      {{"i=missing.bmp"}, "パラメータ i のファイル \"missing.bmp\" がありません"},
      {{"i=."}, "パラメータ i のファイル \".\" がありません"},
      // Every value is checked before the input file is looked for.
      {{"i=missing.bmp", "fit=fill"}, "パラメータ \"fit=fill" + bad + fit},
      {{"i=pic.bmp", "size="}, "パラメータ \"size=" + bad + size},
      {{"i=pic.bmp", "size=256"}, "パラメータ \"size=256" + bad + size},
      {{"i=pic.bmp", "size=0x8"}, "パラメータ \"size=0x8" + bad + size},
      {{"i=pic.bmp", "size=8x0"}, "パラメータ \"size=8x0" + bad + size},
      {{"i=pic.bmp", "size=256x20"}, "パラメータ \"size=256x20" + bad + size},
      {{"i=pic.bmp", "size=256x-8"}, "パラメータ \"size=256x-8" + bad + size},
      {{"i=pic.bmp", "Size=256*24"}, "パラメータ \"Size=256*24" + bad + size},
      {{"i=pic.bmp", "size=99999999999x8"}, "パラメータ \"size=99999999999x8" + bad + size},
      {{"i=pic.bmp", "size=89478483x8"}, "画像 89478483 x 8" + tooLarge},
      {{"i=missing.bmp", "size=2147483647X2147483640"}, "画像 2147483647 x 2147483640" + tooLarge},
      {{"i=pic.bmp", "fit="}, "パラメータ \"fit=" + bad + fit},
      {{"i=pic.bmp", "FIT=fill"}, "パラメータ \"FIT=fill" + bad + fit},
      {{"i=pic.bmp", "colours=dither"}, "パラメータ \"colours=dither" + bad + colours},
      {{"i=pic.bmp", "colours=none"}, "パラメータ \"colours=none" + bad + colours},
      {{"i=pic.bmp", "threshold=0"}, "パラメータ \"threshold=0" + bad + threshold},
      {{"i=pic.bmp", "threshold=256"}, "パラメータ \"threshold=256" + bad + threshold},
      {{"i=pic.bmp", "threshold=x"}, "パラメータ \"threshold=x" + bad + threshold},
      {{"i=pic.bmp", "threshold=-1"}, "パラメータ \"threshold=-1" + bad + threshold},
      {{"i=pic.bmp", "colours=diffuse", "threshold="}, "パラメータ \"threshold=" + bad + threshold},
      {{"i=pic.bmp", "background=FFF"}, "パラメータ \"background=FFF" + bad + background},
      {{"i=pic.bmp", "background=#FFFFFF"}, "パラメータ \"background=#FFFFFF" + bad + background},
      {{"i=pic.bmp", "background=red"}, "パラメータ \"background=red" + bad + background},
      {{"i=pic.bmp", "Background=0000000"}, "パラメータ \"Background=0000000" + bad + background},
  };
  // Both the default output and the named output hold the old picture before the runs, so each
  // case checks that neither is replaced.
  WriteFile(dir / "pic.fit.bmp", kOldPicture);
  WriteFile(dir / "out.bmp", kOldPicture);
  for (const TParameterCase& c : cases) {
    // The last parameter is the one at fault in each case, so it names the case in failures.
    SCOPED_TRACE(c.parameters.back());
    ExpectFitReport(RunFit(c.parameters, InDir(dir)), "EParameterError", c.message);
    EXPECT_EQ(ReadFile(dir / "pic.fit.bmp"), kOldPicture);
    EXPECT_EQ(ReadFile(dir / "out.bmp"), kOldPicture);
  }
  // A failed run must not create the default output of the missing input either.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.fit.bmp"));
}

TEST(FitParameters, NamesIgnoreCaseAndTheFirstOfANameWins) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(16, 8), {}));
  // Names and values are taken in any case; of each name the first is used, so the picture is 8
  // wide and 16 high, goes to a.bmp, and is stretched, with ordered colours, threshold 200 and a
  // red background.
  const TRunResult result = RunFit({"I=pic.bmp", "SIZE=8x16", "size=16x8", "O=a.bmp", "o=b.bmp", "Fit=Stretch",
                                    "fit=none", "BACKGROUND=ff0000", "Colours=ORDERED", "THRESHOLD=200"},
                                   InDir(dir));
  // A successful run prints nothing on either stream.
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  ExpectSignPicture(ReadFile(dir / "a.bmp"), 8, 16);
  // Neither the second o nor the default path gets a file.
  EXPECT_FALSE(std::filesystem::exists(dir / "b.bmp"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pic.fit.bmp"));
}

TEST(FitOutput, TheDefaultPathReplacesTheExtensionWithFitBmp) {
  const TTempDir dir;
  const std::vector<std::uint8_t> picture = EncodeBmp(SamplePicture(4, 8), {});
  WriteFile(dir / "logo.bmp", picture);
  WriteFile(dir / "plain", picture);
  for (const char* name : {"logo.bmp", "plain"}) {
    SCOPED_TRACE(name);
    // An empty o means the default path: logo.bmp gives logo.fit.bmp, and a name without an
    // extension gets .fit.bmp added.
    const TRunResult result = RunFit({std::string("i=") + name, "o="}, InDir(dir));
    ASSERT_EQ(result.status, 0) << result.err;
  }
  // Without size the target is 256 x 24.
  ExpectSignPicture(ReadFile(dir / "logo.fit.bmp"), 256, 24);
  ExpectSignPicture(ReadFile(dir / "plain.fit.bmp"), 256, 24);
  // The input stays as it was.
  EXPECT_EQ(ReadFile(dir / "logo.bmp"), std::string(picture.begin(), picture.end()));
}

TEST(FitOutput, AnEmptyFileGivesTheBackgroundAlone) {
  const TTempDir dir;
  // An empty file is read as the empty picture, so the 3 x 8 target holds nothing but the
  // background.
  WriteFile(dir / "empty.bmp", std::string());
  ASSERT_EQ(RunFit({"i=empty.bmp", "size=3x8", "background=FF8000"}, InDir(dir)).status, 0);
  const std::string file = ReadFile(dir / "empty.fit.bmp");
  ExpectSignPicture(file, 3, 8);
  // Blue, green, red: the orange background through the threshold of 128.
  const std::string row = std::string("\x00\xFF\xFF", 3) + std::string("\x00\xFF\xFF", 3) +
                          std::string("\x00\xFF\xFF", 3) + std::string(3, '\0');
  std::string rows;
  for (int y = 0; y < 8; ++y) {
    rows += row;
  }
  // After the 54-byte header come eight equal rows, so their order, bottom-up or not, does not
  // matter here.
  EXPECT_EQ(file.substr(54), rows);
}

// Fitting, converting and drawing back: the sign shows exactly the fitted picture.
TEST(FitAndConverter, TheFittedPictureComesBackThroughThePixelPicture) {
  const TTempDir dir;
  std::filesystem::copy_file(std::filesystem::path(ZELTRA_SOURCE_DIR) / "samples" / "banner.bmp", dir / "banner.bmp");
  WriteFile(dir / "tall.bmp", EncodeBmp(SamplePicture(37, 61), {.storage = TStorage::bits32}));
  struct TCase {
    const char* input;
    std::vector<std::string> parameters;
    std::uint32_t width;
    std::uint32_t height;
  };
  // The cases cover every mode and colour method, default and custom sizes, and the 24-bit and
  // 32-bit sources.
  const TCase cases[] = {
      {"banner.bmp", {}, 256, 24},
      {"banner.bmp", {"size=100x16", "fit=cover", "colours=diffuse"}, 100, 16},
      {"tall.bmp", {"fit=contain", "colours=ordered", "background=203040"}, 256, 24},
      {"tall.bmp", {"size=41x32", "fit=stretch", "colours=diffuse"}, 41, 32},
      {"tall.bmp", {"size=7x8", "fit=none", "threshold=1"}, 7, 8},
  };
  int run = 0;
  for (const TCase& c : cases) {
    // A name per case, so one case's outputs never stand in for another's.
    const std::string name = "fitted" + std::to_string(run++);
    SCOPED_TRACE(name);
    std::vector<std::string> parameters{std::string("i=") + c.input, "o=" + name + ".bmp"};
    parameters.insert(parameters.end(), c.parameters.begin(), c.parameters.end());
    const TRunResult fit = RunFit(parameters, InDir(dir));
    ASSERT_EQ(fit.status, 0) << fit.err;
    const std::string fitted = ReadFile(dir / (name + ".bmp"));
    ExpectSignPicture(fitted, c.width, c.height);

    // The display data is written to name.bmp.csv, which is the preview program's input below.
    DisplayDataOf(dir, name + ".bmp");
    // Drawn back in pixel style, the display data must give the fitted file byte for byte, headers
    // included.
    const TRunResult preview =
        RunPreview({"i=" + name + ".bmp.csv", "o=" + name + ".px.bmp", "style=pixel"}, InDir(dir));
    ASSERT_EQ(preview.status, 0) << preview.err;
    EXPECT_EQ(ReadFile(dir / (name + ".px.bmp")), fitted);
  }
}

// At the picture's own size, with the lowest threshold, the sign shows what the
// converter would have made of the picture itself, in every storage.
TEST(FitAndConverter, ThresholdOneAtTheSameSizeLightsWhatTheConverterLights) {
  const TTempDir dir;
  const TPicture picture = SamplePicture(19, 16);
  const TBmpVariant variants[] = {
      {"bits1", {.storage = TStorage::bits1}},
      {"bits4", {.storage = TStorage::bits4}},
      {"rle8", {.storage = TStorage::rle8}},
      {"bits16", {.storage = TStorage::bits16}},
      {"bits24TopDown", {.storage = TStorage::bits24, .topDown = true}},
      {"bits32", {.storage = TStorage::bits32, .alpha = 0x80}},
      {"core", {.storage = TStorage::bits8, .headerSize = 12}},
  };
  for (const TBmpVariant& variant : variants) {
    const std::string name = variant.name;
    SCOPED_TRACE(name);
    // A 1-bit file holds two colours: a faint green that must light, and black.
    TPicture stored = picture;
    if (variant.options.storage == TStorage::bits1) {
      for (std::uint32_t& pixel : stored.pixels) {
        // Any colour but black becomes a green of level 1, which only threshold 1 lights.
        pixel = pixel == kBlack ? kBlack : 0x000100;
      }
    }
    WriteFile(dir / (name + ".bmp"), EncodeBmp(stored, variant.options));
    // Every mode takes a picture of the target's size as it is: a property of the code,
    // so under Wine, where every start costs half a second, one mode is enough.
    const std::vector<std::string> modes = UnderLauncher()
                                               ? std::vector<std::string>{"contain"}
                                               : std::vector<std::string>{"contain", "cover", "stretch", "none"};
    for (const std::string& mode : modes) {
      SCOPED_TRACE(mode);
      const TRunResult fit = RunFit(
          {"i=" + name + ".bmp", "o=" + name + ".fit.bmp", "size=19x16", "threshold=1", "fit=" + mode}, InDir(dir));
      ASSERT_EQ(fit.status, 0) << fit.err;
      // The converter must make the same display data of the fitted file as of the source itself.
      EXPECT_EQ(DisplayDataOf(dir, name + ".fit.bmp"), DisplayDataOf(dir, name + ".bmp"));
    }
  }
}

struct TLoadCase {
  const char* name;
  std::vector<std::uint8_t> file;
  const char* className;
  std::string message;
};

TEST(FitErrors, AFileTheConverterRefusesIsRefusedAlikeAndTheOldPictureStays) {
  const TTempDir dir;
  // 128 zero bytes of pixels follow the header, so a case fails on the header field it changes and
  // not on pixels that are absent.
  const auto pixels = [](TBytes file) { return file.Zeros(4 * 8 * 4).Data(); };
  TBytes notBitmap;
  notBitmap.U8('B').U8('A').Zeros(60);
  TBytes cutInHeader;
  // 'BM' and 11 zeros make 13 bytes, one short of the 14-byte file header.
  cutInHeader.U8('B').U8('M').Zeros(11);
  // The last case is an 8-bit header followed by 400 bytes, fewer than its colour table and pixels
  // need.
  const TLoadCase cases[] = {
      {"NotABitmap", notBitmap.Data(), "EInvalidGraphic", kInvalidGraphicLine},
      {"CutInItsHeader", cutInHeader.Data(), "EReadError", kReadErrorLine},
      {"BitCountSeven", pixels(InfoHeaderFile(4, 8, 7)), "EInvalidGraphic", kInvalidGraphicLine},
      {"WidthZero", pixels(InfoHeaderFile(0, 8, 24)), "EInvalidGraphic", kInvalidGraphicLine},
      {"ColourTableCutShort", InfoHeaderFile(4, 8, 8).Zeros(100 * 4).Data(), "EReadError", kReadErrorLine},
  };
  for (const TLoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    WriteFile(dir / (name + ".bmp"), c.file);
    WriteFile(dir / (name + ".fit.bmp"), kOldPicture);
    WriteFile(dir / (name + ".csv"), kOldPicture);
    // The same class and message as the converter's own report of the file.
    ExpectReport(RunTool({"i=" + name + ".bmp"}, InDir(dir)), c.className, c.message);
    ExpectReport(RunFit({"i=" + name + ".bmp"}, InDir(dir)), c.className, c.message, FitPath().filename().string());
    EXPECT_EQ(ReadFile(dir / (name + ".fit.bmp")), kOldPicture);
  }
}

TEST(FitErrors, AnOutputThatCannotBeCreatedIsACreateError) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(4, 8), {}));
  std::filesystem::create_directory(dir / "taken");
  // The output path is a directory, so the file cannot be created: status 1, the report starts
  // with the class, and the directory stays.
  const TRunResult folder = RunFit({"i=pic.bmp", "o=taken"}, InDir(dir));
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err.rfind("EFCreateError ", 0), 0U) << folder.err;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
  // Under the launcher the path and the system's reason differ, so the rest is left out there.
  if (UnderLauncher()) return;  // the path and the reason below are POSIX's
  // The report names the output resolved against the working directory, and the reason comes from
  // the system.
  const std::string absolute = (dir / "missing" / "out.bmp").string();
  ExpectFitReport(RunFit({"i=pic.bmp", "o=missing/out.bmp"}, InDir(dir)), "EFCreateError",
                  "ファイル \"" + absolute + "\" を作成できません。No such file or directory");
}

TEST(FitErrors, AFullDiskIsAWriteError) {
  if (UnderLauncher()) GTEST_SKIP() << "POSIX only";
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(4, 8), {}));
  // /dev/full opens, but each write to it fails for lack of space, so the failure comes while
  // writing.
  ExpectFitReport(RunFit({"i=pic.bmp", "o=/dev/full"}, InDir(dir)), "EWriteError", "ストリームへの書き込みエラー");
}

}  // namespace
}  // namespace zeltra::test

namespace zeltra::test {
namespace {

std::string Picture(const std::string& name) {
  // Test pictures are read from the source tree, not from the temporary directory.
  return ReadFile(std::filesystem::path(ZELTRA_SOURCE_DIR) / "tests" / "data" / "pictures" / name);
}

// A PNG and a JPEG fit to the bytes their BMPs fit to, known by their first bytes, not
// their names.
TEST(FitPictures, APngAndAJpegFitAsTheirBmps) {
  const TTempDir dir;
  for (const std::string stem : {"rgba8", "palette4", "rgb16", "interlaced-rgba8"}) {
    WriteFile(dir / (stem + ".png"), Picture(stem + ".png"));
    WriteFile(dir / (stem + ".bmp"), Picture(stem + ".bmp"));
  }
  for (const std::string stem : {"baseline", "progressive", "cmyk-adobe", "orientation6"}) {
    WriteFile(dir / (stem + ".jpg"), Picture(stem + ".jpg"));
    WriteFile(dir / (stem + ".bmp"), Picture(stem + ".bmp"));
  }
  // JPEG bytes under a .bmp name: the format must be told from the content, so this fits like
  // baseline.jpg.
  WriteFile(dir / "named.bmp", Picture("baseline.jpg"));
  const std::vector<std::pair<std::string, std::string>> pairs{
      {"rgba8.png", "rgba8.bmp"},
      {"palette4.png", "palette4.bmp"},
      {"interlaced-rgba8.png", "interlaced-rgba8.bmp"},
      {"baseline.jpg", "baseline.bmp"},
      {"progressive.jpg", "progressive.bmp"},
      {"cmyk-adobe.jpg", "cmyk-adobe.bmp"},
      {"orientation6.jpg", "orientation6.bmp"},
      {"named.bmp", "baseline.bmp"},
  };
  for (const auto& [picture, bmp] : pairs) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"size=64x16", "fit=stretch", "colours=diffuse", "background=FF8000"}}) {
      std::vector<std::string> fromPicture{"i=" + picture, "o=a.bmp"};
      std::vector<std::string> fromBmp{"i=" + bmp, "o=b.bmp"};
      fromPicture.insert(fromPicture.end(), options.begin(), options.end());
      fromBmp.insert(fromBmp.end(), options.begin(), options.end());
      const TRunResult result = RunFit(fromPicture, InDir(dir));
      ASSERT_EQ(result.status, 0) << picture << result.err;
      ASSERT_EQ(RunFit(fromBmp, InDir(dir)).status, 0);
      // Both outputs are overwritten each time, so each comparison is of this pair and these
      // options.
      EXPECT_EQ(ReadFile(dir / "a.bmp"), ReadFile(dir / "b.bmp")) << picture;
    }
  }
}

// A cut or corrupt PNG or JPEG, and one too large to read, are reported with their
// format and what is wrong; the old picture stays.
TEST(FitPictures, ABadPictureIsReportedAndNothingIsWritten) {
  const TTempDir dir;
  const std::string png = Picture("rgba8.png");
  const std::string jpeg = Picture("baseline.jpg");
  std::string corrupt = jpeg;
  // The bytes FF D9 form the JPEG end-of-image marker, so the coded data ends early inside the
  // file.
  corrupt[corrupt.size() - 40] = '\xFF';
  corrupt[corrupt.size() - 39] = '\xD9';
  // Halving each file cuts it in the middle of its data.
  WriteFile(dir / "cut.png", png.substr(0, png.size() / 2));
  WriteFile(dir / "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
  WriteFile(dir / "corrupt.jpg", corrupt);
  WriteFile(dir / "huge.png", Picture("huge.png"));
  const std::vector<std::pair<std::string, std::string>> cases{
      {"cut.png", "PNG ファイルが正しくありません。ファイルが途中で終わっています"},
      {"cut.jpg", "JPEG ファイルが正しくありません。ファイルが途中で終わっています"},
      {"corrupt.jpg",
       "JPEG ファイルが正しくありません。libjpeg: Corrupt JPEG data: premature end of data segment (エラー 117)"},
      {"huge.png",
       "PNG ファイルの画像 100000 x 100000 ピクセルは大きすぎます。読める画像は、24 ビットの BMP "
       "ファイルにして画素が 2147483647 バイトまでの大きさです"},
  };
  for (const auto& [name, message] : cases) {
    // The default output is the name before its first dot plus .fit.bmp, and it holds the old
    // picture before the run.
    const std::string stem = name.substr(0, name.find('.'));
    WriteFile(dir / (stem + ".fit.bmp"), kOldPicture);
    // Every bad PNG or JPEG is an EInvalidGraphic; the message tells which format and what is
    // wrong.
    ExpectFitReport(RunFit({"i=" + name}, InDir(dir)), "EInvalidGraphic", message);
    EXPECT_EQ(ReadFile(dir / (stem + ".fit.bmp")), kOldPicture) << name;
  }
}

}  // namespace
}  // namespace zeltra::test

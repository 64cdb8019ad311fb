// The picture programs' PNG files, read back equal to their BMP files' pixels, and the
// fitting program's display data (csv=) equal to the converter's of its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_readback.h"
#include "process_expectations.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

// Written into files that a failed run must leave alone; reading this text back afterwards shows
// the file was neither replaced nor emptied.
const std::string kOldFile = "old file";

using TRunner = TRunResult (*)(const std::vector<std::string>& parameters, TRunOptions options);

// Takes the parameters by value, so appending "o=" here leaves the caller's case list unchanged
// and each of the four calls starts from the case's own parameters.
TRunResult RunWithOutput(TRunner run, std::vector<std::string> parameters, const std::string& output,
                         const TTempDir& dir) {
  parameters.push_back("o=" + output);
  return run(parameters, InDir(dir));
}

// The names in `dir`, sorted.
std::vector<std::string> Names(const TTempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator's order is unspecified, so sorting lets the before-and-after
  // comparisons and the expected name lists ignore file system order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PictureOutput, APngWhereTheNameEndsInPngOfTheBmpsPixels) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(40, 30), {}));
  // The two preview cases read sign.csv, so the converter must make it from pic.bmp first; the
  // ASSERT stops the test here if it cannot.
  ASSERT_EQ(RunTool({"i=pic.bmp", "o=sign.csv"}, InDir(dir)).status, 0);
  struct TCase {
    const char* name;
    TRunner run;
    std::vector<std::string> parameters;
  };
  const TCase cases[] = {
      {"preview led", RunPreview, {"i=sign.csv", "scale=5"}},
      {"preview pixel", RunPreview, {"i=sign.csv", "style=pixel", "scale=3"}},
      {"fit", RunFit, {"i=pic.bmp", "size=61x16", "colours=diffuse"}},
      {"fit cover", RunFit, {"i=pic.bmp", "size=13x8", "fit=cover", "background=00FF00"}},
      {"text", RunText, {"text={red}OPEN{/} 営業中", "size=0x16", "outline=blue"}},
      {"text wrapped", RunText, {"text=a long line of text", "size=40x24", "wrap=yes", "align=left"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs once per name. The BMP is the reference, and the three PNG names differ only
    // in the case of ".png", which shows the extension is matched regardless of case.
    for (const char* name : {"out.bmp", "out.png", "OUT2.PNG", "out3.Png"}) {
      const TRunResult result = RunWithOutput(c.run, c.parameters, name, dir);
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
    }
    const TRgbRows bmp = BmpPixels(ReadFile(dir / "out.bmp"));
    const std::string png = ReadFile(dir / "out.png");
    // A PNG's signature holds "PNG" at bytes 1 to 3, after a first byte that is not text; finding
    // it shows the PNG writer was chosen rather than the BMP one.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The two files can differ in bytes, so their decoded RGB rows are compared instead; the size
    // is printed on failure.
    EXPECT_TRUE(PngPixels(png) == bmp) << bmp.width << "x" << bmp.height;
    // Any case of the extension; the same pixels always in the same bytes.
    EXPECT_EQ(ReadFile(dir / "OUT2.PNG"), png);
    EXPECT_EQ(ReadFile(dir / "out3.Png"), png);
  }
}

TEST(PictureOutput, TheTextProgramsDisplayDataDoNotDependOnThePicturesKind) {
  const TTempDir dir;
  // Both runs share this message and size and differ only in the picture's extension and the csv=
  // name, so equal CSV files show the display data ignore the picture's kind.
  const std::vector<std::string> message{"text={green}ZELTRA{/}\\n{yellow}営業中", "size=0x24"};
  std::vector<std::string> asBmp = message;
  asBmp.insert(asBmp.end(), {"o=sign.bmp", "csv=bmp.csv"});
  std::vector<std::string> asPng = message;
  asPng.insert(asPng.end(), {"o=sign.png", "csv=png.csv"});
  ASSERT_EQ(RunText(asBmp, InDir(dir)).status, 0);
  ASSERT_EQ(RunText(asPng, InDir(dir)).status, 0);
  EXPECT_EQ(ReadFile(dir / "png.csv"), ReadFile(dir / "bmp.csv"));
  EXPECT_TRUE(PngPixels(ReadFile(dir / "sign.png")) == BmpPixels(ReadFile(dir / "sign.bmp")));
}

TEST(FitDisplayData, TheConvertersBytesOfTheFittedPictureInTheSameRun) {
  const TTempDir dir;
  // The source is stored with 32 bits a pixel, unlike the default storage the other tests use.
  WriteFile(dir / "photo.bmp", EncodeBmp(SamplePicture(97, 45), {.storage = TStorage::bits32}));
  const std::vector<std::vector<std::string>> runs = {
      {"i=photo.bmp"},
      {"i=photo.bmp", "colours=diffuse"},
      {"i=photo.bmp", "size=300x32", "fit=cover", "colours=ordered"},
      {"i=photo.bmp", "size=5x8", "threshold=1", "background=FF0080"},
  };
  for (const std::vector<std::string>& run : runs) {
    // Each run's last parameter differs, so it names the trace: "i=photo.bmp" for the first run,
    // "colours=diffuse" for the second, and so on.
    SCOPED_TRACE(run.back());
    std::vector<std::string> withCsv = run;
    withCsv.insert(withCsv.end(), {"o=fitted.bmp", "csv=fitted.csv"});
    const TRunResult fit = RunFit(withCsv, InDir(dir));
    ASSERT_EQ(fit.status, 0) << fit.err;
    // Joining both streams makes any output on either one fail this single check.
    EXPECT_EQ(fit.out + fit.err, "");
    // The converter's CSV of the fitted BMP is the reference that the fit run's own csv= file must
    // equal byte for byte.
    ASSERT_EQ(RunTool({"i=fitted.bmp", "o=converted.csv"}, InDir(dir)).status, 0);
    const std::string converted = ReadFile(dir / "converted.csv");
    EXPECT_EQ(ReadFile(dir / "fitted.csv"), converted);
    // The same with the picture as a PNG.
    std::vector<std::string> withPng = run;
    withPng.insert(withPng.end(), {"o=fitted.png", "csv=png.csv"});
    ASSERT_EQ(RunFit(withPng, InDir(dir)).status, 0);
    EXPECT_EQ(ReadFile(dir / "png.csv"), converted);
    EXPECT_TRUE(PngPixels(ReadFile(dir / "fitted.png")) == BmpPixels(ReadFile(dir / "fitted.bmp")));
  }
  // csv= adds a file: the picture still goes to its default name.
  const TTempDir alone;
  WriteFile(alone / "logo.bmp", EncodeBmp(SamplePicture(16, 8), {}));
  ASSERT_EQ(RunFit({"i=logo.bmp", "csv=logo.csv"}, InDir(alone)).status, 0);
  // With no o=, the picture goes to logo.fit.bmp beside logo.bmp; the sorted list shows that csv=
  // added exactly one file.
  EXPECT_EQ(Names(alone), (std::vector<std::string>{"logo.bmp", "logo.csv", "logo.fit.bmp"}));
  ASSERT_EQ(RunTool({"i=logo.fit.bmp", "o=converted.csv"}, InDir(alone)).status, 0);
  EXPECT_EQ(ReadFile(alone / "logo.csv"), ReadFile(alone / "converted.csv"));
}

TEST(FitDisplayData, AFailureWritesNeitherFile) {
  struct TCase {
    const char* name;
    std::vector<std::string> parameters;
    const char* className;
  };
  const TCase cases[] = {
      // The display data's path cannot be created: the picture's is never touched.
      {"csv= unwritable", {"i=pic.bmp", "csv=no/such/dir.csv"}, "EFCreateError"},
      {"csv= a directory", {"i=pic.bmp", "csv=taken"}, "EFCreateError"},
      {"csv= unwritable, a PNG", {"i=pic.bmp", "o=out.png", "csv=no/such/dir.csv"}, "EFCreateError"},
      // The picture cannot be read: neither file is touched.
      {"bad picture", {"i=bad.bmp", "csv=out.csv"}, "EReadError"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs in a folder without the output files and in one where they already exist,
    // which checks both that nothing is created and that nothing is overwritten.
    for (const bool oldFiles : {false, true}) {
      const TTempDir dir;
      WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(16, 8), {}));
      const std::vector<std::uint8_t> good = EncodeBmp(SamplePicture(16, 8), {});
      // The first 20 bytes of a valid BMP, too few to be read as a picture.
      WriteFile(dir / "bad.bmp", std::vector<std::uint8_t>(good.begin(), good.begin() + 20));
      // A directory named taken, so csv=taken cannot be created as a file.
      std::filesystem::create_directory(dir / "taken");
      std::vector<std::string> parameters = c.parameters;
      if (oldFiles) {
        for (const char* name : {"out.png", "out.csv", "pic.fit.bmp", "bad.fit.bmp"}) {
          WriteFile(dir / name, kOldFile);
        }
      }
      const std::vector<std::string> before = Names(dir);
      const TRunResult result = RunFit(parameters, InDir(dir));
      EXPECT_EQ(result.status, 1);
      // A position of 0 requires the error text to begin with the class name.
      EXPECT_EQ(result.err.find(c.className), 0U) << result.err;
      // An unchanged name list means no file, temporary or final, was left created or removed.
      EXPECT_EQ(Names(dir), before);
      if (oldFiles) {
        for (const char* name : {"out.png", "out.csv", "pic.fit.bmp", "bad.fit.bmp"}) {
          EXPECT_EQ(ReadFile(dir / name), kOldFile) << name;
        }
      }
    }
  }
}

TEST(FitDisplayData, APicturePathThatCannotBeCreatedAfterTheDisplayDatasLeavesThemEmpty) {
  const TTempDir dir;
  WriteFile(dir / "pic.bmp", EncodeBmp(SamplePicture(16, 8), {}));
  WriteFile(dir / "out.csv", kOldFile);
  const TRunResult result = RunFit({"i=pic.bmp", "o=no/such/dir.bmp", "csv=out.csv"}, InDir(dir));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.find("EFCreateError"), 0U) << result.err;
  // The expected content is empty, not kOldFile: the display data's file was already emptied by
  // the time the picture's path failed.
  EXPECT_EQ(ReadFile(dir / "out.csv"), "");
}

}  // namespace
}  // namespace zeltra::test

// The public BMP Suite: good files give their reference display data, and every
// questionable or bad file either converts or ends in a clean report.
#include <gtest/gtest.h>

#include <regex>

#include "process_support.h"

namespace zeltra::test {
namespace {

// The suite lives in the source tree (ZELTRA_BMPSUITE_DIR in CMake), so it is never missing.
std::filesystem::path SuiteDir() { return ZELTRA_BMPSUITE_DIR; }

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(SuiteDir() / folder)) {
    if (entry.path().extension() == ".bmp") {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

TRunResult Convert(const std::filesystem::path& input, const std::filesystem::path& output) {
  return RunTool({"i=" + input.string(), "o=" + output.string()}, kUtf8);
}

TEST(BmpSuite, GoodFilesGiveTheirReferenceDisplayData) {
  const std::vector<std::string> names = FilesIn("g");
  ASSERT_FALSE(names.empty()) << "no BMP Suite at " << SuiteDir();
  const TTempDir dir;
  for (const std::string& name : names) {
    const TRunResult result = Convert(SuiteDir() / "g" / (name + ".bmp"), dir / (name + ".csv"));
    EXPECT_EQ(result.status, 0) << name << "\n" << result.err;
    EXPECT_EQ(ReadFile(dir / (name + ".csv")), ReadFile(SuiteDir() / "expected" / (name + ".csv"))) << name;
  }
}

// What each questionable and bad file ends in: a conversion ("") or the class of its
// error report.
const std::map<std::string, std::string> kOutcomes = {
    // Huffman-compressed 1-bit data, 2-bit pixels, a 16-byte OS/2 header, embedded
    // JPEG and PNG, 24-bit run-length data, alpha bit fields and 64-bit pixels are
    // variants that are not read.
    {"q/pal1huffmsb", "EInvalidGraphic"},
    {"q/pal1p1", ""},
    {"q/pal2", "EInvalidGraphic"},
    {"q/pal2color", "EInvalidGraphic"},
    {"q/pal4rlecut", ""},
    {"q/pal4rletrns", ""},
    {"q/pal8offs", ""},
    {"q/pal8os2-hs", ""},
    {"q/pal8os2-sz", ""},
    {"q/pal8os2sp", ""},
    {"q/pal8os2v2-16", "EInvalidGraphic"},
    {"q/pal8os2v2-40sz", ""},
    {"q/pal8os2v2-sz", ""},
    {"q/pal8os2v2", ""},
    {"q/pal8oversizepal", ""},
    {"q/pal8rlecut", ""},
    {"q/pal8rletrns", ""},
    {"q/rgb16-231", ""},
    {"q/rgb16-3103", ""},
    {"q/rgb16faketrns", ""},
    {"q/rgb24jpeg", "EInvalidGraphic"},
    {"q/rgb24largepal", ""},
    {"q/rgb24lprof", ""},
    {"q/rgb24png", "EInvalidGraphic"},
    {"q/rgb24prof", ""},
    {"q/rgb24prof2", ""},
    {"q/rgb24rle24", "EInvalidGraphic"},
    {"q/rgb32-111110", ""},
    {"q/rgb32-7187", ""},
    {"q/rgb32-xbgr", ""},
    {"q/rgb32fakealpha", ""},
    {"q/rgb32h52", ""},
    {"q/rgba16-1924", ""},
    {"q/rgba16-4444", ""},
    {"q/rgba16-5551", ""},
    {"q/rgba32-1", ""},
    {"q/rgba32-1010102", ""},
    {"q/rgba32-2", ""},
    {"q/rgba32-61754", ""},
    {"q/rgba32-81284", ""},
    {"q/rgba32abf", "EInvalidGraphic"},
    {"q/rgba32h56", ""},
    {"q/rgba64", "EInvalidGraphic"},
    {"b/badbitcount", "EInvalidGraphic"},
    {"b/badbitssize", ""},
    {"b/baddens1", ""},
    {"b/baddens2", ""},
    {"b/badfilesize", ""},
    {"b/badheadersize", "EInvalidGraphic"},
    {"b/badpalettesize", "EReadError"},
    {"b/badplanes", "EInvalidGraphic"},
    {"b/badrle", ""},
    {"b/badrle4", ""},
    {"b/badrle4bis", ""},
    {"b/badrle4ter", ""},
    {"b/badrlebis", ""},
    {"b/badrleter", ""},
    {"b/badwidth", "EInvalidGraphic"},
    {"b/pal8badindex", ""},
    {"b/reallybig", "EInvalidGraphic"},
    {"b/rgb16-880", ""},
    {"b/rletopdown", "EInvalidGraphic"},
    {"b/shortfile", ""},
    {"x/ba-bm", "EInvalidGraphic"},
};

// Display data as the format has them: lines of equal length, values and commas only.
bool WellFormed(const std::string& data) {
  static const std::regex kLine("(0x[0-9A-F]{2}(,0x[0-9A-F]{2})*)?\r\n");
  std::size_t start = 0;
  std::size_t length = std::string::npos;
  while (start < data.size()) {
    const std::size_t end = data.find("\r\n", start);
    if (end == std::string::npos || (length != std::string::npos && end - start != length) ||
        !std::regex_match(data.substr(start, end + 2 - start), kLine)) {
      return false;
    }
    length = end - start;
    start = end + 2;
  }
  return true;
}

TEST(BmpSuite, EveryOtherFileConvertsOrEndsInACleanReport) {
  const TTempDir dir;
  std::size_t seen = 0;
  for (const std::string folder : {"q", "b", "x"}) {
    for (const std::string& name : FilesIn(folder)) {
      const std::string key = folder + "/" + name;
      ++seen;
      const auto expected = kOutcomes.find(key);
      ASSERT_NE(expected, kOutcomes.end()) << key << " has no expected outcome";
      const std::filesystem::path output = dir / (name + ".csv");
      const TRunResult result = Convert(SuiteDir() / folder / (name + ".bmp"), output);
      EXPECT_EQ(result.signal, 0) << key;
      EXPECT_EQ(result.out, "") << key;
      if (expected->second.empty()) {
        EXPECT_EQ(result.status, 0) << key << "\n" << result.err;
        EXPECT_TRUE(WellFormed(ReadFile(output))) << key;
      } else {
        EXPECT_EQ(result.status, 1) << key;
        EXPECT_EQ(result.err.substr(0, result.err.find(' ')), expected->second) << key << "\n" << result.err;
        EXPECT_FALSE(std::filesystem::exists(output)) << key;
      }
    }
  }
  EXPECT_EQ(seen, kOutcomes.size());
}

}  // namespace
}  // namespace zeltra::test

// The picture libraries' own test pictures (libpng's PNG Suite, libjpeg-turbo's
// testimages, giflib's pictures, libwebp's test file), as scripts/test-pictures.sh takes
// them from Debian's source packages: the fitting program fits every one of them or ends
// in one of its own clean reports, never in a crash, a signal or a foreign message.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "process_support.h"

namespace zeltra::test {
namespace {

// The suites' folder (scripts/test-pictures.sh --dir), one link a source package.
std::filesystem::path SuitesDir() { return ZELTRA_PICTURE_SUITES_DIR; }

struct TSuite {
  const char* source;  // Debian's source package, the folder's name
  std::size_t least;   // at least this many pictures: a fetch that lost files shows
};

// gtest names a failing case's suite by it.
void PrintTo(const TSuite& suite, std::ostream* out) { *out << suite.source; }

const TSuite kSuites[] = {{"libpng1.6", 60}, {"libjpeg-turbo", 8}, {"giflib", 9}, {"libwebp", 1}};

// The files of a suite that are pictures by their names (the folders also hold the
// libraries' reference dumps and notes): every kind the program may be given.
std::vector<std::filesystem::path> PicturesOf(const std::string& source) {
  static const std::set<std::string> kExtensions = {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"};
  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SuitesDir() / source)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (entry.is_regular_file() && kExtensions.contains(extension)) {
      pictures.push_back(entry.path());
    }
  }
  std::sort(pictures.begin(), pictures.end());
  return pictures;
}

// The program's own error classes, as src/base/errors.h declares them.
std::string ErrorClassPattern() {
  std::ifstream header(std::filesystem::path(ZELTRA_SOURCE_DIR) / "src/base/errors.h");
  std::stringstream text;
  text << header.rdbuf();
  const std::string source = text.str();
  static const std::regex kDeclared(R"(ZELTRA_ERROR_CLASS_NAME\((E[A-Za-z]+)\))");
  std::string pattern = "(";
  for (auto match = std::sregex_iterator(source.begin(), source.end(), kDeclared); match != std::sregex_iterator();
       ++match) {
    pattern.append(pattern.size() == 1 ? "" : "|").append((*match)[1].str());
  }
  return pattern.append(")");
}

// A report as the program writes one (base/messages.h kReportTemplate, UTF-8): the class,
// the module and address, the message's lines, the blank line after them.
bool IsOwnReport(const std::string& err) {
  static const std::regex kReport(
      ErrorClassPattern().append(" がモジュール [^\r\n]+ の [0-9A-F]{8} で発生しました。\r\n([^\r\n]+\r\n)+\r\n"));
  return std::regex_match(err, kReport);
}

class PictureSuite : public testing::TestWithParam<TSuite> {};

TEST_P(PictureSuite, EveryPictureIsFittedOrRefusedCleanly) {
  const std::string source = GetParam().source;
  const std::vector<std::filesystem::path> pictures = PicturesOf(source);
  ASSERT_GE(pictures.size(), GetParam().least)
      << "too few pictures in " << SuitesDir() / source << " (scripts/test-pictures.sh fetches them)";
  const TTempDir dir;
  std::size_t fitted = 0;
  for (const std::filesystem::path& picture : pictures) {
    const std::string name = std::filesystem::relative(picture, SuitesDir() / source).string();
    const std::filesystem::path output = dir / "fitted.bmp";
    const TRunResult result = RunFit({"i=" + picture.string(), "o=" + output.string()}, kUtf8);
    EXPECT_EQ(result.signal, 0) << name;
    EXPECT_EQ(result.out, "") << name;
    if (result.status == 0) {
      EXPECT_EQ(result.err, "") << name;
      EXPECT_EQ(ReadFile(output).substr(0, 2), "BM") << name;
      ++fitted;
    } else {
      EXPECT_EQ(result.status, 1) << name << "\n" << result.err;
      EXPECT_TRUE(IsOwnReport(result.err)) << name << ": not a report of the program's own:\n" << result.err;
      EXPECT_FALSE(std::filesystem::exists(output)) << name;
    }
    std::filesystem::remove(output);
  }
  std::cout << source << ": " << fitted << " of " << pictures.size() << " pictures fitted, the rest refused\n";
}

INSTANTIATE_TEST_SUITE_P(Debian, PictureSuite, testing::ValuesIn(kSuites),
                         [](const testing::TestParamInfo<TSuite>& suite) {
                           std::string name = suite.param.source;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

}  // namespace
}  // namespace zeltra::test

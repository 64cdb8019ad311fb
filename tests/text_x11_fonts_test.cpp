// Every bitmap font of Debian's X11 font packages, read by the program's own readers:
// each is read (and then reaches some code points) or refused for its character set,
// the set named, and the sets refused are exactly the ones the program has no table
// for. Each JIS X 0201 font of them, given alone, draws both its halves. Needs the packages
// (ZELTRA_X11_FONT_PACKAGES): tests/CMakeLists.txt names the suite as not run where
// they are missing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "text/font_family.h"
#include "text_test_support.h"

namespace zeltra::text {
namespace {

std::vector<std::string> Packages() {
  std::vector<std::string> packages;
  std::istringstream list(ZELTRA_X11_FONT_PACKAGES);
  for (std::string package; std::getline(list, package, ',');) {
    packages.push_back(package);
  }
  return packages;
}

// The package's font files, as dpkg lists what it installed.
std::vector<std::filesystem::path> FontFiles(const std::string& package) {
  std::ifstream list("/var/lib/dpkg/info/" + package + ".list");
  std::vector<std::filesystem::path> files;
  for (std::string line; std::getline(list, line);) {
    if ((line.ends_with(".pcf.gz") || line.ends_with(".pcf") || line.ends_with(".bdf") || line.ends_with(".bdf.gz")) &&
        std::filesystem::is_regular_file(line)) {
      files.emplace_back(line);
    }
  }
  return files;
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The sets of these packages that no table of the program maps: CNS 11643, the Mule
// sets, vendors' glyphs and symbols, and the sets that Python has no codec for.
const std::set<std::string> kRefusedSets = {
    "CNS11643.1992-1", "CNS11643.1992-2", "CNS11643.1992-3",    "CNS11643.1992-4",   "CNS11643.1992-5",
    "CNS11643.1992-6", "CNS11643.1992-7", "FontSpecific-0",     "Misc-FontSpecific", "SunOLcursor-1",
    "SunOLglyph-1",    "MuleIndian-1",    "MuleIndian-2",       "MuleLao-1",         "MuleIPA-1",
    "VISCII1-1",       "VISCII1.1-1",     "is13194-devanagari", "OMRON_UDC_ZH-0",    "GOST19768.74-1",
    "JISC6226.1978-0",
};

// The set that a refusal names, or the whole message where it is another error.
std::string RefusedSet(const std::string& error) {
  const std::string prefix = "フォントの文字集合 \"";
  if (!error.starts_with(prefix) || error.find('"', prefix.size()) == std::string::npos ||
      test::RegistryError(error.substr(prefix.size(), error.find('"', prefix.size()) - prefix.size())) != error) {
    return "not a refusal of the set: " + error;
  }
  return error.substr(prefix.size(), error.find('"', prefix.size()) - prefix.size());
}

TEST(X11Fonts, ReadsEveryFontOrRefusesItsSetNamingIt) {
  std::size_t read = 0;
  std::size_t jisX0201 = 0;
  std::map<std::string, std::size_t> refused;
  for (const std::string& package : Packages()) {
    const std::vector<std::filesystem::path> files = FontFiles(package);
    EXPECT_FALSE(files.empty()) << package << " installed no fonts";
    for (const std::filesystem::path& path : files) {
      SCOPED_TRACE(path.string());
      const std::vector<std::uint8_t> bytes = FileBytes(path);
      std::unique_ptr<TFileFont> font;
      const std::string error = test::FontErrorOf([&] { font = ReadFontFile(bytes); });
      if (!error.empty()) {
        const std::string set = RefusedSet(error);
        EXPECT_TRUE(kRefusedSets.contains(set)) << set;
        ++refused[set];
        continue;
      }
      ++read;
      bool reaches = false;
      for (char32_t point = 0; point <= 0xFFFF && !reaches; ++point) {
        reaches = font->Find(point).has_value();
      }
      EXPECT_TRUE(reaches) << "no code point of the Basic Multilingual Plane reaches a glyph";
      if (font->Charset() == fcJisX0201) {
        // As a user gives it, alone: both halves.
        std::vector<std::unique_ptr<TFileFont>> alone;
        alone.push_back(std::move(font));
        const TFontFiles given(std::move(alone));
        EXPECT_TRUE(given.Family().Find(U'A') && given.Family().Find(U'\uFF71'));
        ++jisX0201;
      }
    }
  }
  std::size_t refusals = 0;
  for (const auto& [set, count] : refused) {
    refusals += count;
  }
  EXPECT_GT(jisX0201, 0U);
  std::cout << read << " fonts read (" << jisX0201 << " of JIS X 0201), " << refusals << " refused for "
            << refused.size() << " sets\n";
  // Every set listed as refused is refused: none of them is read by chance.
  for (const std::string& set : kRefusedSets) {
    EXPECT_TRUE(refused.contains(set)) << set << " was not met";
  }
}

// Sony's 12x24rk (xfonts-base) alone, as a user gives it: ASCII and the katakana.
TEST(X11Fonts, DrawsBothHalvesOfAUsersJisX0201Font) {
  const std::filesystem::path path = "/usr/share/fonts/X11/misc/12x24rk.pcf.gz";
  ASSERT_TRUE(std::filesystem::is_regular_file(path));
  std::vector<std::unique_ptr<TFileFont>> fonts;
  fonts.push_back(ReadFontFile(FileBytes(path)));
  EXPECT_EQ(fonts.back()->Charset(), fcJisX0201);
  const TFontFiles files(std::move(fonts));
  for (const char32_t point : {U'A', U'z', U'~', U'\uFF71', U'\uFF9F'}) {
    EXPECT_TRUE(files.Family().Find(point)) << static_cast<std::uint32_t>(point);
  }
}

}  // namespace
}  // namespace zeltra::text

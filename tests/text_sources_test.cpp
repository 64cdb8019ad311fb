// Every built-in font against the file it was made of as Debian installs it, read by
// the program's own reader (a TrueType strike through FreeType, at the member's size):
// each glyph the built-in member has is the file's (box, advance and rows), and each
// glyph of the file that the family lets the member draw is built in. The fonts' list is
// src/text/builtin/FONTS.txt; scripts/import_fonts.py's own reading of the TrueType
// strike is compared there too (ctest text_sources_import_check). And an outline font
// drawn in dots (fonts-dotgothic16) as FreeType itself draws it. Needs the font
// packages: tests/CMakeLists.txt names the suite as not run where they are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text/builtin_fonts.h"
#include "text/font_family.h"
#include "text/jis.h"
#include "text_test_support.h"

namespace zeltra::text {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

// A member's role, as the program's members' table names it.
using TRole = builtin::TMemberRole;
using builtin::mrKana;
using builtin::mrLatin;
using builtin::mrMain;

// One line of FONTS.txt.
struct TMember {
  std::int32_t size = 0;
  TRole role = mrMain;
  std::string charset;  // as the list names it: "ISO 8859-1", "JIS X 0201", ...
  std::string file;
  std::string package;
};

std::vector<TMember> ListedMembers() {
  std::ifstream list(std::filesystem::path(ZELTRA_SOURCE_DIR) / "src" / "text" / "builtin" / "FONTS.txt");
  std::vector<TMember> members;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::vector<std::string> fields;
    std::istringstream words(line);
    for (std::string field; std::getline(words, field, '\t');) {
      fields.push_back(field);
    }
    if (fields.size() < 4) {
      ADD_FAILURE() << "FONTS.txt: " << line;
      continue;
    }
    TMember member{.size = std::stoi(fields[0]), .charset = fields[1], .file = fields[2], .package = fields[3]};
    member.role = member.charset == "ISO 8859-1" ? mrLatin : member.charset == "JIS X 0201" ? mrKana : mrMain;
    members.push_back(member);
  }
  return members;
}

bool IsTrueType(const TMember& member) { return member.file.ends_with(".ttf"); }

std::vector<TMember> PcfMembers() {
  std::vector<TMember> pcf;
  for (const TMember& member : ListedMembers()) {
    if (member.file.ends_with(".pcf.gz") || member.file.ends_with(".pcf")) {
      pcf.push_back(member);
    }
  }
  return pcf;
}

// Where Debian installs the file: under /usr/share/fonts (X11/misc/ for the PCF files,
// truetype/ for the others).
std::optional<std::filesystem::path> InstalledFile(const std::string& name) {
  const std::filesystem::path root = ZELTRA_DEBIAN_FONTS_DIR;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename() == name) {
      return it->path();
    }
  }
  return std::nullopt;
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The code points that the JIS X 0208 tables reach: of an ISO 10646 font only those and
// U+0020-U+00FF are built in (scripts/import_fonts.py), the JIS-coded families' set.
const std::unordered_set<char32_t>& JisRepertoire() {
  static const std::unordered_set<char32_t> reached = [] {
    std::unordered_set<char32_t> points;
    for (std::uint16_t row = 0x21; row <= 0x7E; ++row) {
      for (std::uint16_t cell = 0x21; cell <= 0x7E; ++cell) {
        for (const char32_t point : UnicodeOfJisX0208(static_cast<std::uint16_t>((row << 8U) | cell))) {
          points.insert(point);
        }
      }
    }
    return points;
  }();
  return reached;
}

// Whether the family draws `point` with this member: the latin member U+0020-U+00FF,
// the kana member U+FF61-U+FF9F, the main member the rest (builtin_fonts.h).
bool Draws(const TFontFamily& family, const TMember& member, char32_t point) {
  const bool latin = point >= kFirstLatin && point <= kLastLatin;
  const bool kana = point >= kFirstKana && point <= kLastKana;
  switch (member.role) {
    case mrLatin:
      return latin;
    case mrKana:
      return kana;
    case mrMain:
      break;
  }
  if ((latin && family.Latin() != nullptr) || (kana && family.Kana() != nullptr)) {
    return false;
  }
  return member.charset != "ISO 10646" || latin || JisRepertoire().contains(point);
}

const TFont* MemberFont(const TFontFamily& family, TRole role) {
  return role == mrLatin ? family.Latin() : role == mrKana ? family.Kana() : family.Main();
}

std::string CodeText(char32_t point) {
  std::ostringstream text;
  text << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(point);
  return text.str();
}

std::vector<std::int32_t> BoxOf(const TGlyph& glyph) {
  return {glyph.width, glyph.height, glyph.xOffset, glyph.yOffset, glyph.advance};
}

// The rows the box promises, or none where the glyph holds fewer.
std::vector<std::uint8_t> RowsOf(const TGlyph& glyph) {
  const std::size_t bytes = glyph.RowBytes() * static_cast<std::size_t>(std::max(glyph.height, 0));
  if (glyph.rows.size() < bytes) {
    return {};
  }
  return {glyph.rows.begin(), glyph.rows.begin() + static_cast<std::ptrdiff_t>(bytes)};
}

class TextSources : public testing::TestWithParam<TMember> {};

TEST_P(TextSources, EveryGlyphIsTheDebianFilesAndEveryOneOfItsGlyphsIsBuiltIn) {
  const TMember& member = GetParam();
  const TFontFamily* family = BuiltinFont(member.size);
  ASSERT_NE(family, nullptr) << member.size;
  const TFont* builtIn = MemberFont(*family, member.role);
  ASSERT_NE(builtIn, nullptr) << member.charset;
  const std::optional<std::filesystem::path> path = InstalledFile(member.file);
  ASSERT_TRUE(path.has_value()) << member.file << " (" << member.package << ") is not under "
                                << ZELTRA_DEBIAN_FONTS_DIR;
  const std::unique_ptr<TFileFont> source =
      ReadFontFile(FileBytes(*path), IsTrueType(member) ? TFontLoadOptions{.dots = member.size} : TFontLoadOptions{});
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(builtIn->Ascent(), source->Ascent());
  EXPECT_EQ(builtIn->Descent(), source->Descent());

  std::size_t stored = 0;
  std::size_t differences = 0;
  for (char32_t point = 0; point <= kLastCodePoint && differences < 10; ++point) {
    const std::optional<TGlyph> ours = builtIn->Find(point);
    const std::optional<TGlyph> theirs = source->Find(point);
    const bool drawn = Draws(*family, member, point);
    stored += ours ? 1U : 0U;
    if (ours.has_value() != (drawn && theirs.has_value())) {
      ADD_FAILURE() << CodeText(point) << (ours ? " built in" : " not built in") << ", " << (theirs ? "in " : "not in ")
                    << path->string() << (drawn ? "" : ", not the member's to draw");
      ++differences;
      continue;
    }
    if (!ours) {
      continue;
    }
    if (BoxOf(*ours) != BoxOf(*theirs) || RowsOf(*ours) != RowsOf(*theirs)) {
      ADD_FAILURE() << CodeText(point) << " differs from " << path->string();
      ++differences;
    }
  }
  EXPECT_EQ(differences, 0U);
  // Every stored glyph is reached by its code point: none is kept twice or for nothing.
  if (const auto* storage = dynamic_cast<const TBuiltinFont*>(builtIn)) {
    EXPECT_EQ(stored, storage->GlyphCount());
  }
  EXPECT_GT(stored, 60U);  // the kana members' 63 are the fewest
}

std::string ParamName(const testing::TestParamInfo<TMember>& info) {
  std::string name = "size" + std::to_string(info.param.size) + "_";
  for (const char c : info.param.file.substr(0, info.param.file.find('.'))) {
    name += (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? c : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(PcfMembers, TextSources, testing::ValuesIn(PcfMembers()), ParamName);

// The TrueType member, its strike read through FreeType at its size: every glyph built
// in is the strike's, box, advance and rows. (Which of the strike's glyphs are built in
// is the import script's rule, checked by text_sources_import_check.)
TEST(TextSourcesTrueType, EveryGlyphOfTheTrueTypeMemberIsItsStrikesThroughFreeType) {
  for (const TMember& member : ListedMembers()) {
    if (!IsTrueType(member)) {
      continue;
    }
    const TFont* builtIn = MemberFont(*BuiltinFont(member.size), member.role);
    ASSERT_NE(builtIn, nullptr);
    const std::optional<std::filesystem::path> path = InstalledFile(member.file);
    ASSERT_TRUE(path.has_value()) << member.file << " (" << member.package << ") is not under "
                                  << ZELTRA_DEBIAN_FONTS_DIR;
    const std::unique_ptr<TFileFont> strike = ReadFontFile(FileBytes(*path), {.dots = member.size});
    EXPECT_EQ(builtIn->Ascent(), strike->Ascent());
    EXPECT_EQ(builtIn->Descent(), strike->Descent());
    std::size_t compared = 0;
    std::size_t differences = 0;
    for (char32_t point = 0; point <= kLastCodePoint && differences < 10; ++point) {
      const std::optional<TGlyph> ours = builtIn->Find(point);
      if (!ours) {
        continue;
      }
      const std::optional<TGlyph> theirs = strike->Find(point);
      if (!theirs || BoxOf(*ours) != BoxOf(*theirs) || RowsOf(*ours) != RowsOf(*theirs)) {
        ADD_FAILURE() << CodeText(point) << " differs from " << path->string();
        ++differences;
      }
      ++compared;
    }
    EXPECT_GT(compared, 6000U) << member.file;  // JIS X 0208's some 6,900 characters
  }
}

TEST(TextSourcesList, NamesAPcfFileForEveryMemberButTheTrueTypeStrike) {
  std::size_t truetype = 0;
  for (const TMember& member : ListedMembers()) {
    truetype += IsTrueType(member) ? 1U : 0U;
  }
  EXPECT_EQ(truetype, 1U);
  EXPECT_EQ(PcfMembers().size() + truetype, ListedMembers().size());
  EXPECT_EQ(PcfMembers().size(), kBuiltinMemberCount - truetype);
}

// FONTS.txt and the members' table the program is built with come from the one list of
// the import script: the same members in the same order.
TEST(TextSourcesList, ListsTheMembersThatTheProgramHas) {
  const std::vector<TMember> listed = ListedMembers();
  ASSERT_EQ(listed.size(), builtin::kMembers.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].size, builtin::kMembers[i].size) << i;
    EXPECT_EQ(listed[i].role, builtin::kMembers[i].role) << i;
  }
}

// DotGothic16, an outline font on a grid of 16 dots, at 16 dots: every glyph of the
// first planes' kana, ASCII and the JIS kanji rows as FreeType draws it one bit a dot,
// placed by its bearings and moved by its advance in whole dots, and the line as
// FreeType's size metrics give it.
TEST(TextSourcesTrueType, DotGothic16IsDrawnAsFreeTypeDrawsIt) {
  const std::optional<std::filesystem::path> path = InstalledFile("DotGothic16-Regular.ttf");
  ASSERT_TRUE(path.has_value()) << "fonts-dotgothic16 is not installed";
  const std::vector<std::uint8_t> bytes = FileBytes(*path);
  const std::unique_ptr<TFileFont> font = ReadFontFile(bytes, {.dots = 16});

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 16), 0);
  EXPECT_EQ(font->Ascent(), face->size->metrics.ascender / 64);
  EXPECT_EQ(font->Descent(), -face->size->metrics.descender / 64);

  std::size_t compared = 0;
  std::size_t differences = 0;
  for (const auto& [first, last] :
       {std::pair{U' ', U'~'}, std::pair{U'\u3041', U'\u30FF'}, std::pair{U'\u4E00', U'\u4FFF'}}) {
    for (char32_t point = first; point <= last && differences < 10; ++point) {
      const std::optional<TGlyph> ours = font->Find(point);
      if (FT_Get_Char_Index(face, point) == 0) {
        EXPECT_FALSE(ours.has_value()) << CodeText(point);
        continue;
      }
      ASSERT_EQ(FT_Load_Char(face, point, FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      ASSERT_TRUE(ours.has_value()) << CodeText(point);
      std::vector<std::string> theirs;
      std::int32_t inked = 0;
      for (unsigned y = 0; y < bitmap.rows; ++y) {
        std::string row;
        for (unsigned x = 0; x < bitmap.width; ++x) {
          const bool ink = ((bitmap.buffer[y * static_cast<unsigned>(bitmap.pitch) + x / 8] >> (7 - x % 8)) & 1) != 0;
          row += ink ? '#' : '.';
          inked += ink ? 1 : 0;
        }
        theirs.push_back(row);
      }
      const bool blank = inked == 0;
      const bool same =
          test::Drawn(*ours) == (blank ? std::vector<std::string>{} : theirs) &&
          ours->xOffset == (blank ? 0 : face->glyph->bitmap_left) &&
          ours->yOffset == (blank ? 0 : face->glyph->bitmap_top - static_cast<std::int32_t>(bitmap.rows)) &&
          ours->advance == (face->glyph->advance.x + 32) / 64;
      if (!same) {
        ADD_FAILURE() << CodeText(point) << " is not drawn as FreeType draws it";
        ++differences;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 400U);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace zeltra::text

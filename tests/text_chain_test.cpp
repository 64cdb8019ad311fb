// Fonts made of fonts and what is drawn around them: a chain of fonts (its shared
// baseline, the first font that has a character drawing it, the missing characters and
// their boxes), scaled fonts (metrics and dots), outlines (at the edges of the picture
// and of the bands it is drawn in, beside other colours) and the automatic font scaled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/builtin_fonts.h"
#include "text/font_chain.h"
#include "text/layout.h"
#include "text/markup.h"
#include "text/message.h"
#include "text_test_fonts.h"
#include "text_test_support.h"

namespace zeltra::text::test {
namespace {

using TRows = std::vector<std::string>;

// Ascent 2, descent 1; a full-width box of 4.
const TTestFont& Short() {
  static const auto* font = [] {
    auto* made = new TTestFont(2, 1);
    made->Add(U'a', {"#", "#"}, 2);  // on the baseline, up to the ascent
    made->Add(U'c', {"#."}, 2);      // drawn here, though Tall has it too
    made->AddBlank(0x3000, 4);       // the width of a missing character's box
    return made;
  }();
  return *font;
}

// Ascent 4, descent 2: the larger line on both sides.
const TTestFont& Tall() {
  static const auto* font = [] {
    auto* made = new TTestFont(4, 2);
    made->Add(U'b', {"#", "#", "#"}, 2, 0, -1);  // from one dot below the baseline
    made->Add(U'c', {".#"}, 2);
    made->AddBlank(0x3000, 7);
    return made;
  }();
  return *font;
}

TTextOptions Options(std::int32_t width, std::int32_t height, TTextVerticalAlign verticalAlign = tvTop) {
  TTextOptions options;
  options.width = width;
  options.height = height;
  options.align = taLeft;
  options.verticalAlign = verticalAlign;
  return options;
}

TTextLayout Laid(std::string_view text, const TFont& font, const TTextOptions& options) {
  return LayOutText(ParseMarkup(U32(text), scWhite), font, options);
}

TRows Drawn(std::string_view text, const TFont& font, const TTextOptions& options) {
  return Rows(Laid(text, font, options).picture);
}

TEST(TextChain, TheLineIsTheLargestAscentAndTheLargestDescent) {
  const TFontChain chain({&Short(), &Tall()});
  EXPECT_EQ(chain.Ascent(), 4);
  EXPECT_EQ(chain.Descent(), 2);
  // Each side on its own: the descent need not come from the font of the larger ascent.
  TTestFont deep(1, 5);
  const TFontChain mixed({&Tall(), &deep});
  EXPECT_EQ(mixed.Ascent(), 4);
  EXPECT_EQ(mixed.Descent(), 5);
}

TEST(TextChain, EveryFontSitsOnOneBaseline) {
  const TFontChain chain({&Short(), &Tall()});
  // The baseline 4 rows down: Short's a above it, Tall's b one row past it.
  EXPECT_EQ(Drawn("ab", chain, Options(0, 8)), (TRows{
                                                   "....",
                                                   "....",
                                                   "7.7.",
                                                   "7.7.",
                                                   "..7.",
                                                   "....",
                                                   "....",
                                                   "....",
                                               }));
  // A message of the first font's characters alone has the chain's line all the same, so
  // that a character of a later font moves nothing: the line of 6 at the bottom, its
  // baseline 2 rows above the picture's bottom, not 1.
  EXPECT_EQ(Drawn("a", chain, Options(0, 8, tvBottom)), (TRows{"..", "..", "..", "..", "7.", "7.", "..", ".."}));
}

TEST(TextChain, TheFirstFontThatHasACharacterDrawsIt) {
  EXPECT_EQ(Drawn("c", TFontChain({&Short(), &Tall()}), Options(0, 6))[3], "7.");
  EXPECT_EQ(Drawn("c", TFontChain({&Tall(), &Short()}), Options(0, 6))[3], ".7");
}

TEST(TextChain, ACharacterIsMissingOnlyWhereNoFontHasIt) {
  const TFontChain chain({&Short(), &Tall()});
  EXPECT_EQ(TextErrorOf([&] { (void)Laid("ab漢", chain, Options(0, 8)); }), "フォントにない文字があります: U+6F22 漢");
  TTextOptions boxed = Options(0, 8);
  boxed.missing = mgBox;
  const TTextLayout layout = Laid("漢", chain, boxed);
  EXPECT_EQ(layout.missing, std::vector<char32_t>{U'漢'});
  // The first font's box (its U+3000 is 4 wide, Tall's 7), the chain's line high.
  EXPECT_EQ(Rows(layout.picture), (TRows{
                                      "....",
                                      ".77.",
                                      ".77.",
                                      ".77.",
                                      ".77.",
                                      "....",
                                      "....",
                                      "....",
                                  }));
}

TEST(TextScale, MultipliesEveryMetricAndEveryDot) {
  TTestFont font(2, 1);
  font.Add(U'a', {"#.", ".#"}, 3, 1, -1);
  for (const std::int32_t scale : {2, 3}) {
    SCOPED_TRACE(scale);
    const TScaledFont scaled(font, scale);
    EXPECT_EQ(scaled.Ascent(), 2 * scale);
    EXPECT_EQ(scaled.Descent(), scale);
    const std::optional<TGlyph> glyph = scaled.Find(U'a');
    ASSERT_TRUE(glyph.has_value());
    EXPECT_EQ(glyph->width, 2 * scale);
    EXPECT_EQ(glyph->height, 2 * scale);
    EXPECT_EQ(glyph->xOffset, scale);
    EXPECT_EQ(glyph->yOffset, -scale);
    EXPECT_EQ(glyph->advance, 3 * scale);
    const auto side = static_cast<std::size_t>(scale);
    TRows expected;
    for (std::size_t row = 0; row < 2 * side; ++row) {
      expected.push_back(row < side ? std::string(side, '#') + std::string(side, '.')
                                    : std::string(side, '.') + std::string(side, '#'));
    }
    EXPECT_EQ(test::Drawn(*glyph), expected);
    EXPECT_FALSE(scaled.Find(U'b').has_value());
  }
}

TEST(TextScale, EachCharacterIsScaledOnceAndItsRowsStay) {
  TTestFont font(2, 0);
  for (char32_t c = U'a'; c <= U'z'; ++c) {
    font.AddSolid(c, 3, 2, 4);
  }
  const TScaledFont scaled(font, 4);
  const std::optional<TGlyph> first = scaled.Find(U'a');
  for (char32_t c = U'a'; c <= U'z'; ++c) {
    (void)scaled.Find(c);  // the cache grows past its first buckets
  }
  const std::optional<TGlyph> again = scaled.Find(U'a');
  ASSERT_TRUE(first && again);
  EXPECT_EQ(first->rows.data(), again->rows.data());
  EXPECT_EQ(font.Finds(), 26);
  EXPECT_EQ(test::Drawn(*first), TRows(8, std::string(12, '#')));
}

TEST(TextScale, SpacingAndLeadingStayInThePicturesDots) {
  TTestFont font(1, 0);
  font.Add(U'a', {"#"}, 1);
  const TScaledFont scaled(font, 2);
  TTextOptions options = Options(0, 8);
  options.spacing = 1;
  options.leading = 1;
  EXPECT_EQ(Drawn("aa\naa", scaled, options), (TRows{
                                                  "77.77",
                                                  "77.77",
                                                  ".....",
                                                  "77.77",
                                                  "77.77",
                                                  ".....",
                                                  ".....",
                                                  ".....",
                                              }));
}

TEST(TextScale, AMissingCharactersBoxIsTheUnscaledBoxWithBiggerDots) {
  struct TCase {
    std::string_view text;
    std::int32_t scale;
    bool halfWidthAdvance;  // the font has '0' (3 wide), else the box is half the line
  };
  for (const TCase& c : {TCase{"x", 2, true}, TCase{"x", 3, true}, TCase{"x", 4, true}, TCase{"漢", 2, true},
                         TCase{"x", 2, false}, TCase{"x漢", 3, false}}) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.scale << (c.halfWidthAdvance ? "" : ", no '0'"));
    TTestFont font(4, 1);  // a line of 5: full-width boxes 5 wide, half-width 3
    if (c.halfWidthAdvance) {
      font.AddBlank(U'0', 3);
    }
    const TScaledFont scaled(font, c.scale);
    TTextOptions options = Options(0, 5);
    options.missing = mgBox;
    const TRows unscaled = Drawn(c.text, font, options);
    TRows expected;
    const auto side = static_cast<std::size_t>(c.scale);
    for (const std::string& row : unscaled) {
      std::string wide;
      for (const char dot : row) {
        wide.append(side, dot);
      }
      expected.insert(expected.end(), side, wide);
    }
    options.height = 5 * c.scale;
    EXPECT_EQ(Drawn(c.text, scaled, options), expected);
  }
}

// A single dot as a glyph, its outline the eight dots around it.
const TTestFont& Dots() {
  static const auto* font = [] {
    auto* made = new TTestFont(1, 0);
    made->Add(U'o', {"#"}, 2);
    made->Add(U'I', {"#", "#"}, 1);
    made->AddBlank(U' ', 1);
    return made;
  }();
  return *font;
}

TTextLayout Outlined(std::string_view text, const TFont& font, TTextOptions options, TSignColour outline = scBlue) {
  options.outline = outline;
  return LayOutText(ParseMarkup(U32(text), scWhite), font, options);
}

TEST(TextOutline, SurroundsTheInkAndIsCutAtThePicturesEdges) {
  // A dot at the top left corner: its outline's left column and top row are cut.
  TTextOptions options = Options(3, 8);
  EXPECT_EQ(Rows(Outlined("o", Dots(), options).picture),
            (TRows{"74.", "44.", "...", "...", "...", "...", "...", "..."}));
  // Away from the edges, all eight around it; the layout is the one without an outline.
  options.leading = 1;
  const TTextLayout plain = Laid("\n o\n\n o", Dots(), options);
  const TTextLayout outlined = Outlined("\n o\n\n o", Dots(), options);
  EXPECT_EQ(Rows(outlined.picture), (TRows{
                                        "...",
                                        "444",
                                        "474",
                                        "444",
                                        "...",
                                        "444",
                                        "474",
                                        "444",
                                    }));
  for (std::size_t i = 0; i < plain.picture.dots.size(); ++i) {
    if (plain.picture.dots[i] != scBlack) {
      EXPECT_EQ(outlined.picture.dots[i], plain.picture.dots[i]) << i;
    }
  }
}

TEST(TextOutline, NeverCoversInkOfAnyColour) {
  // Two dots side by side, red then green: each outline is drawn before either's ink, so
  // neither covers the other glyph's dot, whichever comes first; the outline in the
  // background's colour too.
  TTextOptions options = Options(4, 8, tvMiddle);
  options.align = taCentre;
  options.background = scWhite;
  TTestFont pair(1, 0);
  pair.Add(U'o', {"#"}, 1);
  EXPECT_EQ(Rows(Outlined("{red}o{green}o", pair, options, scBlack).picture), (TRows{
                                                                                  "7777",
                                                                                  "7777",
                                                                                  "....",
                                                                                  ".12.",
                                                                                  "....",
                                                                                  "7777",
                                                                                  "7777",
                                                                                  "7777",
                                                                              }));
}

TEST(TextOutline, BoxesAreOutlinedAsInk) {
  // A half-width box of 4 x 5: its lines 2 x 3 dots inside the cell, all ink.
  TTestFont font(5, 0);
  font.AddBlank(U'0', 4);
  TTextOptions options = Options(6, 8, tvMiddle);
  options.missing = mgBox;
  options.align = taCentre;
  EXPECT_EQ(Rows(Outlined("x", font, options).picture), (TRows{
                                                            "......",
                                                            ".4444.",
                                                            ".4774.",
                                                            ".4774.",
                                                            ".4774.",
                                                            ".4444.",
                                                            "......",
                                                            "......",
                                                        }));
}

TEST(TextOutline, AScaledBoxIsOutlinedAsItsInk) {
  // A box of 3 x 3 dots at scale 2: lines two dots thick, the hole between them outline.
  TTestFont font(5, 0);
  font.AddBlank(U'0', 5);
  TTextOptions options = Options(12, 12, tvMiddle);
  options.missing = mgBox;
  options.align = taCentre;
  EXPECT_EQ(Rows(Outlined("x", TScaledFont(font, 2), options).picture), (TRows{
                                                                            "............",
                                                                            "............",
                                                                            "..44444444..",
                                                                            "..47777774..",
                                                                            "..47777774..",
                                                                            "..47744774..",
                                                                            "..47744774..",
                                                                            "..47777774..",
                                                                            "..47777774..",
                                                                            "..44444444..",
                                                                            "............",
                                                                            "............",
                                                                        }));
}

TEST(TextOutline, EveryBandDrawsWhatTheWholePictureHas) {
  // Lines whose ink and outline cross the edges of the bands of eight rows (rows 7 to
  // 10 and 15 to 18 the second and fourth lines' 'I' and its outline) and of any other
  // band, in colours of the markup, the widest line's outline cut at the picture's sides.
  TTextOptions options = Options(0, 24, tvMiddle);
  options.align = taCentre;
  options.leading = 3;
  const TMarkedText text = ParseMarkup(U32("I{red}oIo\n{green}IIo{/}o\noI {blue}I\nIoo"), scYellow);
  options.outline = scCyan;
  const TTextPlan plan = PlanText(text, Dots(), options);
  const TTextLayout whole = plan.Layout();
  std::int32_t outlineDots = 0;
  for (const std::uint8_t dot : whole.picture.dots) {
    outlineDots += dot == scCyan ? 1 : 0;
  }
  EXPECT_GT(outlineDots, 20);
  for (std::int32_t first = 0; first < plan.Height(); ++first) {
    for (std::int32_t count = 1; count <= plan.Height() - first; ++count) {
      std::vector<std::uint8_t> band(static_cast<std::size_t>(count) * static_cast<std::size_t>(plan.Width()));
      plan.DrawRows(first, count, band);
      const auto from = whole.picture.dots.begin() + static_cast<std::ptrdiff_t>(first) * plan.Width();
      ASSERT_TRUE(std::equal(band.begin(), band.end(), from)) << first << " + " << count;
    }
  }
}

TEST(TextScale, TheAutomaticFontChoosesAmongTheScaledSizes) {
  const TMarkedText text = ParseMarkup(U32("営業中"), scWhite);
  const std::span<const std::int32_t> sizes = BuiltinFontSizes();
  struct TCase {
    std::int32_t scale;
    std::int32_t size;  // the largest whose scaled line fits 24 rows
  };
  for (const TCase& c : {TCase{1, 24}, TCase{2, 12}, TCase{3, 8}}) {
    SCOPED_TRACE(c.scale);
    const TFontRequest request{.source = fsAuto, .size = 0, .file = {}, .fallback = {}, .scale = c.scale};
    const TTextLayout layout = LayOutMessage(text, request, Options(256, 24, tvMiddle));
    ASSERT_LT(layout.fontIndex, sizes.size());
    EXPECT_EQ(sizes[layout.fontIndex], c.size);
    const TScaledFont scaled(*BuiltinFont(c.size), c.scale);
    EXPECT_EQ(layout.picture.dots, LayOutText(text, scaled, Options(256, 24, tvMiddle)).picture.dots);
  }
  // At 4 even the 8-dot font is 32 rows.
  const TFontRequest four{.source = fsAuto, .size = 0, .file = {}, .fallback = {}, .scale = 4};
  EXPECT_NE(TextErrorOf([&] { (void)LayOutMessage(text, four, Options(256, 24)); }), "");
}

TEST(TextChain, TheMessagesChainOfBuiltinSizes) {
  // font=8 fallback=12 (as fallback= gives them): 8's own characters in 8, the rest in 12,
  // one baseline for both, 12's line.
  const TMarkedText text = ParseMarkup(U32("A"), scWhite);
  const std::vector<TFallbackFont> fallback{{.size = 12, .file = {}}};
  const TFontRequest request{.source = fsBuiltin, .size = 8, .file = {}, .fallback = fallback, .scale = 1};
  const TFontChain chain({BuiltinFont(8), BuiltinFont(12)});
  EXPECT_EQ(chain.Ascent(), std::max(BuiltinFont(8)->Ascent(), BuiltinFont(12)->Ascent()));
  EXPECT_EQ(LayOutMessage(text, request, Options(0, 24)).picture.dots,
            LayOutText(text, chain, Options(0, 24)).picture.dots);
  const std::optional<TGlyph> own = BuiltinFont(8)->Find(U'A');
  const std::optional<TGlyph> drawn = chain.Find(U'A');
  ASSERT_TRUE(own && drawn);
  EXPECT_EQ(drawn->rows.data(), own->rows.data());
}

}  // namespace
}  // namespace zeltra::text::test

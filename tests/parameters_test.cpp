// The parameter table: the look-up, the known names, every kind's value check with its
// message, the defaults, where the values go and the usage lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/name_value.h"
#include "test_support.h"
#include "tool/csv2bmp.h"
#include "tool/fit_program.h"
#include "tool/parameters.h"

namespace zeltra::test {
namespace {

// A table with every kind, declared as a third program would declare its own.
constexpr std::array<std::u16string_view, 4> kFits{u"contain", u"cover", u"stretch", u"none"};
// A word is stored as its index in this list, which is how Shown turns it back into text, and with
// no defaultText the first word is the default.
constexpr std::array<std::u16string_view, 3> kColours{u"threshold", u"diffuse", u"ordered"};
// The range's defaultValue is the value used when threshold is absent, and it appears in the usage
// line as "(1-255, default 128)".
constexpr std::array<TIntegerRange, 1> kThreshold{{{.min = 1, .max = 255, .defaultValue = 128}}};
// Width's range, then height's; neither has a default value, so the size's default comes from the
// spec's defaultText.
constexpr std::array<TIntegerRange, 2> kSize{{{.min = 1, .max = 65535}, {.min = 1, .max = 65535}}};
// The specs for i and o set no kind, and Shown gives their text back, so they are the path kind.
// With heightStep 8, 1x8 and 65535x65528 pass but 8x20 fails, because 65528 is the largest
// multiple of 8 not past 65535. Each message's %s is the whole item as given.
constexpr std::array<TParameterSpec, 7> kSpecs{{
    {.name = u"i", .missingMessage = u"no i", .placeholder = u"input", .note = u"BMP"},
    {.name = u"o", .placeholder = u"output"},
    {.name = u"size",
     .kind = pkSize,
     .ranges = kSize,
     .heightStep = 8,
     .defaultText = u"256x24",
     .badValueMessage = u"bad size %s",
     .placeholder = u"WxH"},
    {.name = u"fit", .kind = pkWord, .words = kFits, .badValueMessage = u"bad fit %s"},
    {.name = u"colours", .kind = pkWord, .words = kColours, .badValueMessage = u"bad colours %s"},
    {.name = u"threshold", .kind = pkInteger, .ranges = kThreshold, .badValueMessage = u"bad %s, %d to %d"},
    {.name = u"background",
     .kind = pkColour,
     .defaultText = u"000000",
     .badValueMessage = u"bad colour %s",
     .placeholder = u"RRGGBB"},
}};
// The second %s of the unknown message is every name in the table's order, joined by ", ". Usage
// text pads "name=placeholder" out to 20 characters before the note: "i=input" is 7 characters, so
// 13 spaces follow it, and a longer one gets a single space.
constexpr TParameterTable kTable{.specs = kSpecs, .unknownMessage = u"unknown %s; known: %s", .usageColumn = 20};

// What the run's raised error says, or "" when the parameters pass.
std::string ErrorOf(const TParameterTable& table, const TParameters& parameters) {
  // Values raises on the first bad or unknown parameter, and ParameterErrorOf turns that into its
  // message; the values themselves are dropped.
  return ParameterErrorOf([&] { static_cast<void>(table.Values(parameters)); });
}

// A value in one line of text, by the kind of its parameter.
std::string Shown(const std::vector<TParameterValue>& values, std::u16string_view name) {
  // Always kSpecs, whatever table produced the values, since a value's position is its spec's
  // position in that array.
  for (std::size_t index = 0; index < kSpecs.size(); ++index) {
    const TParameterSpec& spec = kSpecs[index];
    if (spec.name != name) continue;
    const TParameterValue& value = values.at(index);
    // A value not given is the default, whether the name was absent or its value was empty.
    const std::string text = value.given ? "" : "default ";
    switch (spec.kind) {
      case pkPath:
        return text + Narrow(value.text);
      case pkWord:
        return text + Narrow(spec.words[static_cast<std::size_t>(value.number)]);
      case pkInteger:
      case pkSignColour:
        return text + std::to_string(value.number);
      case pkSize:
        return text + std::to_string(value.width) + "x" + std::to_string(value.height);
      case pkColour: {
        char hex[8] = {};
        // The colour is held as 0xRRGGBB, printed as six upper-case digits, so "fF80a0" shows as
        // "FF80A0".
        std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(value.colour));
        return text + hex;
      }
    }
  }
  // Reached when no spec has the name, giving text no case expects.
  return "not in the table";
}

TEST(ParameterTable, GoodValuesOfEveryKind) {
  struct TCase {
    TParameters parameters;
    std::u16string_view name;
    std::string shown;
  };
  // An empty value counts as not given, so o gets its default. A later "fit=bogus" is never
  // checked because the first fit is the one used. Leading zeros ("0255") and an upper-case X in a
  // size are accepted.
  const TCase cases[] = {
      {{u"i=a.bmp"}, u"i", "a.bmp"},
      {{u"I=a=b.bmp"}, u"i", "a=b.bmp"},
      {{u"i=first", u"i=second"}, u"i", "first"},
      {{u"i=a"}, u"o", "default "},
      {{u"i=a", u"o="}, u"o", "default "},
      {{u"i=a", u"O=out.bmp"}, u"o", "out.bmp"},
      {{u"i=a"}, u"size", "default 256x24"},
      {{u"i=a", u"size=1x8"}, u"size", "1x8"},
      {{u"i=a", u"Size=320X48"}, u"size", "320x48"},
      {{u"i=a", u"size=65535x65528"}, u"size", "65535x65528"},
      {{u"i=a"}, u"fit", "default contain"},
      {{u"i=a", u"fit=NONE"}, u"fit", "none"},
      {{u"i=a", u"FIT=cover", u"fit=bogus"}, u"fit", "cover"},
      {{u"i=a", u"colours=diffuse"}, u"colours", "diffuse"},
      {{u"i=a"}, u"threshold", "default 128"},
      {{u"i=a", u"threshold=1"}, u"threshold", "1"},
      {{u"i=a", u"threshold=0255"}, u"threshold", "255"},
      {{u"i=a"}, u"background", "default 000000"},
      {{u"i=a", u"background=fF80a0"}, u"background", "FF80A0"},
  };
  for (const TCase& c : cases) {
    // A failure names the last parameter of its case.
    EXPECT_EQ(Shown(kTable.Values(c.parameters), c.name), c.shown) << Narrow(c.parameters.back());
  }
}

TEST(ParameterTable, BadValuesAndUnknownNamesAreParameterErrors) {
  struct TCase {
    TParameters parameters;
    std::string message;
  };
  // A bare "i" is an unknown name, not a missing value, and "i=" counts as missing. Sizes fail
  // when empty, a single number, zero, negative, with a leading space, past 65535, in three parts,
  // or with a height not a multiple of 8. A sign, an overflowing number or an empty value fails a
  // threshold, and a colour needs exactly six hex digits without '#'.
  const TCase cases[] = {
      {{u"o=x"}, "no i"},
      {{u"i="}, "no i"},
      {{u"i"}, "unknown i; known: i, o, size, fit, colours, threshold, background"},
      {{u"i=a", u"-v"}, "unknown -v; known: i, o, size, fit, colours, threshold, background"},
      // Unknown names are found first, whatever else is wrong.
      {{u"size=0x0", u"x=1"}, "unknown x=1; known: i, o, size, fit, colours, threshold, background"},
      {{u"i=a", u"size="}, "bad size size="},
      {{u"i=a", u"size=256"}, "bad size size=256"},
      {{u"i=a", u"size=0x8"}, "bad size size=0x8"},
      {{u"i=a", u"size=8x0"}, "bad size size=8x0"},
      {{u"i=a", u"size=8x20"}, "bad size size=8x20"},
      {{u"i=a", u"size=8x-8"}, "bad size size=8x-8"},
      {{u"i=a", u"size= 8x8"}, "bad size size= 8x8"},
      {{u"i=a", u"size=65536x8"}, "bad size size=65536x8"},
      {{u"i=a", u"size=8x8x8"}, "bad size size=8x8x8"},
      {{u"i=a", u"Fit=fill"}, "bad fit Fit=fill"},
      {{u"i=a", u"fit="}, "bad fit fit="},
      {{u"i=a", u"colours=contain"}, "bad colours colours=contain"},
      {{u"i=a", u"threshold=0"}, "bad threshold=0, 1 to 255"},
      {{u"i=a", u"threshold=256"}, "bad threshold=256, 1 to 255"},
      {{u"i=a", u"threshold=+5"}, "bad threshold=+5, 1 to 255"},
      {{u"i=a", u"threshold=99999999999999999999"}, "bad threshold=99999999999999999999, 1 to 255"},
      {{u"i=a", u"threshold="}, "bad threshold=, 1 to 255"},
      {{u"i=a", u"background=FFF"}, "bad colour background=FFF"},
      {{u"i=a", u"background=#FFFFFF"}, "bad colour background=#FFFFFF"},
      {{u"i=a", u"background=GGGGGG"}, "bad colour background=GGGGGG"},
      // The first of a name is the one checked, and the table's order is the order of checks.
      {{u"i=a", u"threshold=x", u"threshold=5", u"fit=x"}, "bad fit fit=x"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ErrorOf(kTable, c.parameters), c.message) << Narrow(c.parameters.back());
  }
}

// Two sign colours, one of which may be none.
constexpr std::array<TParameterSpec, 2> kSignColourSpecs{{
    {.name = u"edge", .kind = pkSignColour, .noneWord = u"none", .defaultText = u"none"},
    {.name = u"ink", .kind = pkSignColour, .defaultText = u"white"},
}};
// This table gives no messages, so the ones the checks raise are the built-in Japanese ones,
// listing the allowed words.
constexpr TParameterTable kSignColours{.specs = kSignColourSpecs};

// A sign colour's number adds 1 for red, 2 for green and 4 for blue: black is 0, red 1, 0000FF 4.
// The none word, matched without regard to case, gives kNoSignColour, which is also edge's
// default.
TEST(ParameterTable, ASignColourMayTakeAWordForNoColour) {
  struct TCase {
    TParameters parameters;
    std::int32_t edge;
  };
  for (const TCase& c : {TCase{{}, kNoSignColour}, TCase{{u"edge=NONE"}, kNoSignColour}, TCase{{u"edge=red"}, 1},
                         TCase{{u"edge=0000FF"}, 4}, TCase{{u"edge=black"}, 0}}) {
    EXPECT_EQ(kSignColours.Values(c.parameters).at(0).number, c.edge);
  }
  // The none word heads the list of allowed values only in the message for the spec that declares
  // it.
  EXPECT_EQ(
      ErrorOf(kSignColours, {u"edge=nothing"}),
      "パラメータ \"edge=nothing\" の値が正しくありません。edge は none, black, red, green, yellow, blue, magenta, "
      "cyan, white か RRGGBB (各 2 桁は 00 か FF) です");
  // Only where the parameter's declaration names the word.
  EXPECT_EQ(ErrorOf(kSignColours, {u"ink=none"}),
            "パラメータ \"ink=none\" の値が正しくありません。ink は black, red, green, yellow, blue, magenta, cyan, "
            "white か RRGGBB (各 2 桁は 00 か FF) です");
}

// A request of every kind of member a value goes into.
struct TSides {
  // Fields that are set away from their zero values, so the defaults test shows that Parse wrote
  // each member: background's 1 becomes 0 and colour's -1 becomes 1.
  std::int32_t width = 0;
  std::int32_t height = 0;
};
enum TFitWord : std::uint8_t { fwContain, fwCover, fwStretch, fwNone };
// Reached through a two-member path, which tests that a target can point into a nested struct.
struct TInner {
  TFitWord fit = fwNone;
  std::uint8_t threshold = 0;
};
struct TBoundRequest {
  std::u16string input;
  std::u16string output;
  TSides size;
  TInner inner;
  bool diffuse = false;
  std::uint32_t background = 1;
  std::int32_t colour = -1;
  std::u16string upper;
};

// A Through target calls this with the request and the value instead of storing it. It appends,
// turning ASCII lower case to upper, so the default "anon" becomes "ANON".
void StoreUpper(TBoundRequest& request, const TParameterValue& value) {
  for (const char16_t c : value.text) {
    request.upper.push_back(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c);
  }
}

// Bound to a bool: index 0, "no", gives false and index 1, "yes", gives true.
constexpr std::array<std::u16string_view, 2> kYesNo{u"no", u"yes"};
// o's default is i's value with its extension changed to ".out" ("pic.bmp" to "pic.out"), or
// "none.out" when i is absent. Fit's default is stretch, not the first word, and threshold falls
// back to its range's 128.
constexpr std::array<TParameterSpec, 9> kBoundSpecs{{
    {.name = u"i", .target = Into<&TBoundRequest::input>()},
    {.name = u"o",
     .target = Into<&TBoundRequest::output>(),
     .defaultPath = {.from = u"i", .extension = u".out", .otherwise = u"none.out"}},
    {.name = u"size", .target = Into<&TBoundRequest::size>(), .kind = pkSize, .ranges = kSize, .defaultText = u"8x8"},
    {.name = u"fit",
     .target = Into<&TBoundRequest::inner, &TInner::fit>(),
     .kind = pkWord,
     .words = kFits,
     .defaultText = u"stretch"},
    {.name = u"threshold",
     .target = Into<&TBoundRequest::inner, &TInner::threshold>(),
     .kind = pkInteger,
     .ranges = kThreshold},
    {.name = u"diffuse", .target = Into<&TBoundRequest::diffuse>(), .kind = pkWord, .words = kYesNo},
    {.name = u"background", .target = Into<&TBoundRequest::background>(), .kind = pkColour},
    {.name = u"colour", .target = Into<&TBoundRequest::colour>(), .kind = pkSignColour, .defaultText = u"red"},
    {.name = u"name", .target = Through<TBoundRequest, StoreUpper>(), .defaultText = u"anon"},
}};
constexpr TParameterTable kBound{.specs = kBoundSpecs, .usageColumn = 20};
// Checked at compile time: the table's targets are TBoundRequest members.
static_assert(kBound.BindsTo<TBoundRequest>());

TEST(ParameterTable, EveryValueGoesIntoItsMember) {
  // At run time: GCC's sanitizers make the addresses of two objects no constants to compare.
  EXPECT_FALSE(kBound.BindsTo<TSides>());
  EXPECT_FALSE(kTable.BindsTo<TBoundRequest>());  // bound nowhere
  // With no parameters every member takes its default, and i stays empty without an error because
  // this table gives no missing message.
  const TBoundRequest defaults = kBound.Parse<TBoundRequest>({});
  EXPECT_EQ(Narrow(defaults.input), "");
  EXPECT_EQ(Narrow(defaults.output), "none.out");
  EXPECT_EQ(defaults.size.width, 8);
  EXPECT_EQ(defaults.size.height, 8);
  EXPECT_EQ(defaults.inner.fit, fwStretch);
  EXPECT_EQ(defaults.inner.threshold, 128);
  EXPECT_FALSE(defaults.diffuse);
  // No defaultText and nothing given leaves the colour at 0.
  EXPECT_EQ(defaults.background, 0U);
  EXPECT_EQ(defaults.colour, 1);  // red
  EXPECT_EQ(Narrow(defaults.upper), "ANON");

  const TBoundRequest given =
      kBound.Parse<TBoundRequest>({u"i=pic.bmp", u"size=16x24", u"fit=cover", u"threshold=7", u"diffuse=YES",
                                   u"background=0080ff", u"colour=Cyan", u"name=abc"});
  EXPECT_EQ(Narrow(given.input), "pic.bmp");
  EXPECT_EQ(Narrow(given.output), "pic.out");
  EXPECT_EQ(given.size.width, 16);
  EXPECT_EQ(given.size.height, 24);
  EXPECT_EQ(given.inner.fit, fwCover);
  EXPECT_EQ(given.inner.threshold, 7);
  EXPECT_TRUE(given.diffuse);
  EXPECT_EQ(given.background, 0x0080FFU);
  EXPECT_EQ(given.colour, 6);  // cyan
  EXPECT_EQ(Narrow(given.upper), "ABC");
  // The first o is the empty one, so the default from i is used and the later "o=x" is ignored.
  EXPECT_EQ(Narrow(kBound.Parse<TBoundRequest>({u"i=pic.bmp", u"o=", u"o=x"}).output), "pic.out");
  EXPECT_EQ(Narrow(kBound.Parse<TBoundRequest>({u"i=pic.bmp", u"O=x"}).output), "x");
  // 00FF and ff give green plus blue, 2 + 4 = 6, the same as the word cyan.
  EXPECT_EQ(kBound.Parse<TBoundRequest>({u"colour=00FFff"}).colour, 6);
}

// The default word moves to the front of the word list. A spec with no placeholder shows just
// "name=", and only specs with a default get a note, padded to column 20.
TEST(ParameterTable, TheDefaultWordComesFirstAndTheDefaultsAreNoted) {
  std::vector<std::string> lines;
  for (const std::u16string& line : kBound.UsageLines()) {
    lines.push_back(Narrow(line));
  }
  const std::vector<std::string> expected{
      "\ti=",
      "\to=                  (default: none.out)",
      "\tsize=               (default: 8x8)",
      "\tfit=stretch|contain|cover|none (default: stretch)",
      "\tthreshold=N         (1-255, default 128)",
      "\tdiffuse=no|yes      (default: no)",
      "\tbackground=",
      "\tcolour=             (default: red)",
      "\tname=               (default: anon)",
  };
  EXPECT_EQ(lines, expected);
}

// With no unknown message, "-v", "x=1" and "=" are skipped and "I=pic.bmp" is still found as i.
TEST(ParameterTable, WithoutAnUnknownMessageOtherNamesArePassedOver) {
  static constexpr std::array<TParameterSpec, 1> kOnly{{{.name = u"i", .target = Into<&TBoundRequest::input>()}}};
  constexpr TParameterTable kLenient{.specs = kOnly};
  EXPECT_EQ(Narrow(kLenient.Parse<TBoundRequest>({u"-v", u"x=1", u"=", u"I=pic.bmp"}).input), "pic.bmp");
  // A parameter with nowhere to go, or bound to another request, is a slip in the program.
  EXPECT_THROW(static_cast<void>(kLenient.Parse<TSides>({u"i=a"})), std::logic_error);
  EXPECT_THROW(static_cast<void>(kTable.Parse<TBoundRequest>({u"i=a"})), std::logic_error);
}

// A placeholder follows the name. The note sits at column 20, and a word list's default is its
// first word when no defaultText is given.
TEST(ParameterTable, UsageLines) {
  std::vector<std::string> lines;
  for (const std::u16string& line : kTable.UsageLines()) {
    lines.push_back(Narrow(line));
  }
  const std::vector<std::string> expected{
      "\ti=input             BMP",
      "\to=output",
      "\tsize=WxH            (default: 256x24)",
      "\tfit=contain|cover|stretch|none (default: contain)",
      "\tcolours=threshold|diffuse|ordered (default: threshold)",
      "\tthreshold=N         (1-255, default 128)",
      "\tbackground=RRGGBB   (default: 000000)",
  };
  EXPECT_EQ(lines, expected);
}

// Given is the whole item, name the part before the first '=' as written, and value everything
// after it.
TEST(FindParameter, TheFirstOfTheNameAsGivenWithItsValue) {
  const std::vector<std::u16string> parameters{u"x", u"=1", u"Scale=2", u"scale=3", u"o=a=b"};
  const auto scale = FindParameter(parameters, u"SCALE");
  ASSERT_TRUE(scale.has_value());
  EXPECT_EQ(Narrow(scale->given), "Scale=2");
  EXPECT_EQ(Narrow(scale->name), "Scale");
  EXPECT_EQ(Narrow(scale->value), "2");
  EXPECT_EQ(Narrow(FindParameter(parameters, u"o")->value), "a=b");
  // An empty name matches the item that starts with '='.
  EXPECT_EQ(Narrow(FindParameter(parameters, u"")->value), "1");
  // "x" has no '=', so no name is found in it, not even "x".
  EXPECT_FALSE(FindParameter(parameters, u"x").has_value());
}

// The preview program's table: its messages exactly, its defaults, the scale's range
// that follows the style. No file is looked at.
TEST(PreviewParameters, TheTableOfThePreviewProgram) {
  // With no o, the output name is the input with its extension replaced: "none.csv" gives
  // "none.preview.bmp".
  const csv2bmp::TRequest led = csv2bmp::ParseParameters({u"i=none.csv"});
  EXPECT_EQ(Narrow(led.outputFileName), "none.preview.bmp");
  EXPECT_EQ(led.options.style, psLed);
  EXPECT_EQ(led.options.scale, kDefaultLedScale);
  // The style word matches without regard to case, the first o wins, and the default scale follows
  // the chosen style.
  const csv2bmp::TRequest pixel = csv2bmp::ParseParameters({u"i=a.csv", u"Style=PIXEL", u"o=b.bmp", u"o=c.bmp"});
  EXPECT_EQ(Narrow(pixel.outputFileName), "b.bmp");
  EXPECT_EQ(pixel.options.style, psPixel);
  EXPECT_EQ(pixel.options.scale, kDefaultPixelScale);
  // 256 is accepted for pixel and is the largest scale either style allows.
  EXPECT_EQ(csv2bmp::ParseParameters({u"i=a.csv", u"style=pixel", u"scale=256"}).options.scale, kMaxScale);

  const auto messageOf = [](const TParameters& parameters) {
    return ParameterErrorOf([&] { static_cast<void>(csv2bmp::ParseParameters(parameters)); });
  };
  // The messages show the scale's range following the style: 3 to 256 for led, 1 to 256 for pixel.
  EXPECT_EQ(messageOf({u"i=a.csv", u"colour=red"}),
            "パラメータ \"colour=red\" は使えません。使えるのは i, o, style, scale です");
  EXPECT_EQ(messageOf({u"o=a.bmp"}), "パラメータ i がありません。i=表示データファイル を指定してください");
  EXPECT_EQ(messageOf({u"i=a.csv", u"style=dot"}),
            "パラメータ \"style=dot\" の値が正しくありません。style は led か pixel です");
  EXPECT_EQ(messageOf({u"i=a.csv", u"scale=2"}),
            "パラメータ \"scale=2\" の値が正しくありません。scale は 3 から 256 までの整数です");
  EXPECT_EQ(messageOf({u"i=a.csv", u"style=pixel", u"scale=257"}),
            "パラメータ \"scale=257\" の値が正しくありません。scale は 1 から 256 までの整数です");
  // Where the preview itself once refused them: every scale is checked here only.
  EXPECT_EQ(messageOf({u"i=a.csv", u"style=led", u"scale=2"}),
            "パラメータ \"scale=2\" の値が正しくありません。scale は 3 から 256 までの整数です");
  EXPECT_EQ(messageOf({u"i=a.csv", u"style=pixel", u"scale=0"}),
            "パラメータ \"scale=0\" の値が正しくありません。scale は 1 から 256 までの整数です");
  EXPECT_EQ(messageOf({u"i=a.csv", u"style=led", u"scale=257"}),
            "パラメータ \"scale=257\" の値が正しくありません。scale は 3 から 256 までの整数です");
}

// The fitting program's table: each word to its option, the numbers as given, the
// defaults of TFitOptions. The messages are the process tests' concern.
TEST(FitRequest, EveryValueReachesItsOption) {
  // The output default replaces the input's extension with ".fit.bmp", and the other options keep
  // TFitOptions' own defaults.
  const fit_program::TRequest defaults = fit_program::ParseParameters({u"i=logo.bmp"});
  const TFitOptions nominal;
  EXPECT_EQ(Narrow(defaults.outputFileName), "logo.fit.bmp");
  EXPECT_EQ(Narrow(defaults.csvFileName), "");  // no display data unless asked for
  EXPECT_EQ(defaults.options.width, nominal.width);
  EXPECT_EQ(defaults.options.height, nominal.height);
  EXPECT_EQ(defaults.options.mode, nominal.mode);
  EXPECT_EQ(defaults.options.colours, nominal.colours);
  EXPECT_EQ(defaults.options.threshold, nominal.threshold);
  EXPECT_EQ(defaults.options.background, nominal.background);

  // Words match without regard to case, each to its own mode.
  const std::pair<std::u16string, TFitMode> modes[] = {
      {u"contain", fmContain}, {u"Cover", fmCover}, {u"STRETCH", fmStretch}, {u"none", fmNone}};
  for (const auto& [word, mode] : modes) {
    EXPECT_EQ(fit_program::ParseParameters({u"i=a", u"fit=" + word}).options.mode, mode) << Narrow(word);
  }
  const std::pair<std::u16string, TFitColours> colours[] = {
      {u"threshold", fcThreshold}, {u"Diffuse", fcDiffuse}, {u"ORDERED", fcOrdered}};
  for (const auto& [word, colour] : colours) {
    EXPECT_EQ(fit_program::ParseParameters({u"i=a", u"colours=" + word}).options.colours, colour) << Narrow(word);
  }

  const fit_program::TRequest given = fit_program::ParseParameters(
      {u"i=a.bmp", u"o=b", u"csv=c", u"size=89478482X8", u"threshold=1", u"background=80fF01"});
  EXPECT_EQ(Narrow(given.outputFileName), "b");
  EXPECT_EQ(Narrow(given.csvFileName), "c");
  EXPECT_EQ(given.options.width, 89478482);  // the widest picture of 8 rows a BMP file holds
  EXPECT_EQ(given.options.height, 8);
  EXPECT_EQ(given.options.threshold, 1);
  EXPECT_EQ(given.options.background, 0x80FF01U);
  // One column past the widest accepted width for 8 rows is a parameter error.
  EXPECT_THROW(static_cast<void>(fit_program::ParseParameters({u"i=a.bmp", u"size=89478483x8"})), EParameterError);
}

}  // namespace
}  // namespace zeltra::test

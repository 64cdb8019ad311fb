/*
 * Turns a message, given by text= or read from a text file, into a sign picture. The parameters
 * are parsed into a TRequest through a spec table, which also supplies the usage lines. Store
 * functions handle the values that set several fields. Run checks that the input files exist, then
 * decodes and parses the markup, reads the embedded pictures, loads the fonts and lays out a plan.
 * Only then does it write a PNG or BMP and, with csv=, the display data. The font bytes in
 * TFontFileBytes must outlive the plan built from them.
 */
#include "tool/text_program.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "convert/bit_planes.h"
#include "convert/bitmap.h"
#include "convert/bmp_format.h"
#include "convert/column_encoder.h"
#include "io/files.h"
#include "platform/platform.h"
#include "text/builtin_fonts.h"
#include "text/font_file.h"
#include "text/markup.h"
#include "text/message.h"
#include "text/quoted_text.h"
#include "text/utf8_text.h"
#include "tool/picture_file.h"

namespace zeltra::text_program {

namespace {
// Any width a number holds, 0 included (as wide as the widest line): a picture too
// large has the layout's message, which names its size.
constexpr std::int32_t kMaxSide = std::numeric_limits<std::int32_t>::max();
constexpr std::array<TIntegerRange, 2> kSides{{{.min = 0, .max = kMaxSide}, {.min = 1, .max = kMaxSide}}};
// The sign shows rows in groups of eight.
constexpr std::int32_t kHeightStep = TBitPlanes::kRowsPerGroup;
// spacing= and leading= share this range, counted in the picture's dots, with a default of 0.
constexpr std::array<TIntegerRange, 1> kGap{{{.min = 0, .max = text::kMaxTextGap, .defaultValue = 0}}};

// In the order of text::TTextAlign, TTextVerticalAlign, the wrap flag, TMissingGlyphs and
// TTextEncoding, so that a word's index is its value.
constexpr std::array<std::u16string_view, 3> kAlignNames{u"left", u"centre", u"right"};
constexpr std::array<std::u16string_view, 3> kValignNames{u"top", u"middle", u"bottom"};
constexpr std::array<std::u16string_view, 2> kWrapNames{u"no", u"yes"};
constexpr std::array<std::u16string_view, 2> kMissingNames{u"error", u"box"};
constexpr std::array<std::u16string_view, 4> kEncodingNames{u"auto", u"utf-8", u"utf-16", u"cp932"};
// These checks tie each word's index to its enum value. Reordering a word array or an enum stops
// compilation instead of silently storing the wrong value.
static_assert(text::taLeft == 0 && text::taCentre == 1 && text::taRight == 2);
static_assert(text::tvTop == 0 && text::tvMiddle == 1 && text::tvBottom == 2);
static_assert(text::mgError == 0 && text::mgBox == 1);
static_assert(text::teAuto == 0 && text::teUtf8 == 1 && text::teUtf16 == 2 && text::teCp932 == 3);

// One entry per word of kAlignNames, in the same order. The about text describes the word, and
// pageLabel is the label its documents show.
constexpr std::array<TWordDoc, 3> kAlignDocs{{
    {.about = u"each line at the left edge", .pageLabel = u"左"},
    {.about = u"each line in the middle of the picture", .pageLabel = u"中央"},
    {.about = u"each line at the right edge", .pageLabel = u"右"},
}};
constexpr std::array<TWordDoc, 3> kValignDocs{{
    {.about = u"the lines at the top edge", .pageLabel = u"上"},
    {.about = u"the lines in the middle of the picture", .pageLabel = u"中央"},
    {.about = u"the lines at the bottom edge", .pageLabel = u"下"},
}};
constexpr std::array<TWordDoc, 2> kWrapDocs{{
    {.about = u"a line wider than the picture is an error", .pageLabel = u"折り返さない"},
    {.about = u"a line wider than the picture is broken at spaces and between Japanese characters",
     .pageLabel = u"折り返す"},
}};
constexpr std::array<TWordDoc, 2> kMissingDocs{{
    {.about = u"a character the font lacks is an error that lists them; nothing is written", .pageLabel = u"エラー"},
    {.about = u"a character the font lacks is drawn as a box, and a warning lists them", .pageLabel = u"四角"},
}};
// No page labels: the page's text is typed, not read from a file (and "utf-8" is no
// name that the page's tables could key a label by).
constexpr std::array<TWordDoc, 4> kEncodingDocs{{
    {.about = u"a byte-order mark's encoding; without one UTF-8 where the whole file is UTF-8, else cp932 where it "
              u"is cp932"},
    {.about = u"UTF-8, a byte-order mark skipped"},
    {.about = u"UTF-16, little- or big-endian by its byte-order mark; without one little-endian, as Windows writes it"},
    {.about = u"Windows-31J, the Shift_JIS of Japanese Windows with its NEC and IBM characters (\"ANSI\" text)"},
}};

// The default of font= and the word that IsAuto matches in both font= and fallback=.
constexpr std::u16string_view kAutoFont = u"auto";

// "auto|8|12|16|20|24|PATH": the words font= takes, the sizes from the built-in list.
constexpr std::u16string_view kFontPathWord = u"PATH";
// With the list that the comment above shows, the length is 4 + 1 + 13 + 1 + 4 = 23 code units,
// the length of "auto|8|12|16|20|24|PATH".
constexpr std::size_t kFontPlaceholderLength =
    kAutoFont.size() + 1 + text::kBuiltinFontSizeWords.size() + 1 + kFontPathWord.size();
// Filled at compile time by an immediately invoked lambda. If the length were miscounted, at()
// would go out of range during constant evaluation, and the constant would not compile.
constexpr std::array<char16_t, kFontPlaceholderLength> kFontPlaceholderChars = [] {
  std::array<char16_t, kFontPlaceholderLength> chars{};
  std::size_t end = 0;
  for (const std::u16string_view part :
       {kAutoFont, std::u16string_view(u"|"), text::kBuiltinFontSizeWords, std::u16string_view(u"|"), kFontPathWord}) {
    for (const char16_t c : part) {
      chars.at(end++) = c;
    }
  }
  return chars;
}();
constexpr std::u16string_view kFontPlaceholder{kFontPlaceholderChars.data(), kFontPlaceholderChars.size()};

// The match ignores ASCII case, so "AUTO" and "Auto" both mean auto.
bool IsAuto(std::u16string_view text) { return SameTextAscii(text, kAutoFont); }

// The built-in size that `text` names exactly, if any.
std::optional<std::int32_t> BuiltinSizeOf(std::u16string_view text) {
  // The value is compared as text against each size's decimal form. So "08" or " 8" names no
  // built-in size, and StoreFont then treats it as a file path.
  for (const std::int32_t size : text::BuiltinFontSizes()) {
    if (text == DecimalText(size)) {
      return size;
    }
  }
  return std::nullopt;
}

// encoding=: the word, and that it was given (text= takes none).
void StoreEncoding(TRequest& request, const TParameterValue& value) {
  // For a word parameter, number holds the word's index, which the static_asserts make equal to
  // the enum value.
  request.encoding = static_cast<text::TTextEncoding>(value.number);
  // Recording whether encoding= was given lets ParseParameters refuse it alongside text=, even
  // when the default word is named.
  request.encodingGiven = value.given;
}

// font=: auto, a built-in size or a font file.
void StoreFont(TRequest& request, const TParameterValue& value) {
  // The order decides the meaning. auto is checked first, then a built-in size, and any other text
  // is a font file's path. So a value that names a built-in size never reaches the file branch.
  if (IsAuto(value.text)) {
    request.font = text::fsAuto;
  } else if (const std::optional<std::int32_t> size = BuiltinSizeOf(value.text)) {
    request.font = text::fsBuiltin;
    request.fontSize = *size;
  } else {
    request.font = text::fsFile;
    request.fontFileName = value.text;
  }
}

// fallback=: the fonts after font=, each a built-in size or a file's path.
constexpr char16_t kFallbackSeparator = u',';

std::u16string BuiltinSizesText() {
  std::u16string sizes;
  for (const std::int32_t size : text::BuiltinFontSizes()) {
    // A separator is added only before the second and later sizes. For example, "8", then "8, 12",
    // then "8, 12, 16".
    sizes.append(sizes.empty() ? u"" : u", ").append(DecimalText(size));
  }
  return sizes;
}

// An empty item or `auto` is no font of a chain.
void StoreFallback(TRequest& request, const TParameterValue& value) {
  // Cleared first, so that a fallback= that was not given leaves no chain from an earlier value.
  request.fallback.clear();
  if (!value.given) {
    return;
  }
  const std::u16string_view list = value.text;
  // The loop runs while begin <= size, so the item after the last comma is visited; find returns
  // npos there, and min clamps it to the size. For example, "12,f.bdf" yields "12" (comma at 2),
  // then "f.bdf" (begin 3, comma 8); begin becomes 9 and the loop ends.
  for (std::size_t begin = 0; begin <= list.size();) {
    const std::size_t comma = std::min(list.find(kFallbackSeparator, begin), list.size());
    const std::u16string_view item = list.substr(begin, comma - begin);
    // An empty item comes from ",,", a leading comma or a trailing comma, as in "12,". Such an
    // item, or auto, raises an error that quotes the whole value and lists the built-in sizes.
    if (item.empty() || IsAuto(item)) {
      Raise(EParameterError(FillTemplate(
          messages::kBadValueTemplate,
          {u"fallback=" + value.text, FillTemplate(messages::kTextFallbackRuleTemplate, {BuiltinSizesText()})})));
    }
    // Only the built-in branch sets size. Run and Plan read a size of 0 as an entry that names a
    // file.
    TRequest::TFallback& fallback = request.fallback.emplace_back();
    if (const std::optional<std::int32_t> size = BuiltinSizeOf(item)) {
      fallback.size = *size;
    } else {
      fallback.fileName = item;
    }
    begin = comma + 1;
  }
}

// outline=: none, or a sign colour.
void StoreOutline(TRequest& request, const TParameterValue& value) {
  // Reset first, so that kNoSignColour, the value of the word none, leaves no outline.
  request.options.outline.reset();
  if (value.number != kNoSignColour) {
    request.options.outline = static_cast<text::TSignColour>(value.number);
  }
}

// scale= multiplies the font dots by N, from 1 to kMaxFontScale, with a default of 1.
constexpr std::array<TIntegerRange, 1> kScales{{{.min = 1, .max = text::kMaxFontScale, .defaultValue = 1}}};

// face=: a face of a collection; dots=: the em in dots (text/font_file.h has why).
constexpr std::array<TIntegerRange, 1> kFaces{{{.min = 0, .max = text::kMaxFontFace, .defaultValue = 0}}};
// noDefault leaves dots= unset when it is absent, and StoreDots then skips it.
constexpr std::array<TIntegerRange, 1> kDots{{{.min = 1, .max = text::kMaxFontDots, .noDefault = true}}};

// dots=: not given is no size at all (a bitmap font's largest strike that fits).
void StoreDots(TRequest& request, const TParameterValue& value) {
  // When dots= is absent, fontLoad.dots keeps its own value, which means no size is requested.
  if (value.given) {
    request.fontLoad.dots = value.number;
  }
}

// Each entry names a parameter and its target. Into writes the parsed value straight into a
// TRequest member; two pointers reach a nested member. Through passes the value to a Store
// function when one value sets several fields or needs its own checks. The texts feed the usage
// lines and the documents.
constexpr std::array<TParameterSpec, 20> kSpecs{{
    {.name = u"text",
     .target = Into<&TRequest::text>(),
     .placeholder = u"message",
     .note = u"UTF-8 (or file=)",
     .about = u"the message: `\\n` breaks a line, `\\\\` is one backslash; `{red}` and the other colour names, or "
              u"`{FF0000}`, switch the colour of what follows, `{/}` returns to `colour=`, `{img=PATH}` places a "
              u"picture, `{{` is a `{`",
     .details = u"Exactly one of `text=` and `file=` is given. A picture's relative *PATH* is taken from the "
                u"directory of `file=`, or from the current one for `text=`.",
     .docPlaceholder = u"MESSAGE",
     .synopsisValue = u"message",
     .orNext = true},
    {.name = u"file",
     .target = Into<&TRequest::textFileName>(),
     .placeholder = u"text_filename",
     .note = u"UTF-8, UTF-16, cp932 (or text=)",
     .about = u"a text file that holds the message (UTF-8, UTF-16 or cp932: `encoding=`), its lines apart by LF or "
              u"CR LF, with the markup of `text=`",
     .details = u"A byte-order mark at its start is skipped, and a line break at its end dropped.",
     .synopsisValue = u"message.txt"},
    {.name = u"o",
     .target = Into<&TRequest::outputFileName>(),
     .defaultPath = {.from = u"file", .extension = u".bmp", .otherwise = u"text.bmp"},
     .placeholder = u"output_filename",
     .note = u"BMP",
     .about = u"the picture to write: a PNG when the name ends in `.png` (in any case), else a BMP; without it (or "
              u"with `o=` alone) `text.bmp`, or with `file=` the text file's "
              u"path with its extension replaced by `.bmp`",
     .details = u"The path is used exactly as given: no `.bmp` is added to it. A PNG is 8-bit RGB of the same "
                u"pixels as the BMP.",
     .synopsisValue = u"sign.bmp"},
    {.name = u"csv",
     .target = Into<&TRequest::csvFileName>(),
     .placeholder = u"csv_filename",
     .note = u"CSV",
     .about = u"also the display data of the picture, the same bytes as `img_zeltra_bmp2csv` makes of it",
     .details = u"Without it no display data are written.",
     .synopsisValue = u"sign.csv"},
    {.name = u"size",
     .target = Into<&TRequest::options>(),
     .kind = pkSize,
     .ranges = kSides,
     .heightStep = kHeightStep,
     .defaultText = u"256x24",
     .badValueMessage = messages::kTextSizeTemplate,
     .placeholder = u"WxH",
     .about = u"the size of the picture, in pixels; a width of 0 makes it as wide as the widest line",
     .details = u"The height is a multiple of 8: the sign shows rows in groups of eight. `X` works as well as "
                u"`x`."},
    {.name = u"font",
     .target = Through<TRequest, StoreFont>(),
     .defaultText = kAutoFont,
     .placeholder = kFontPlaceholder,
     .about = u"the font: `auto` the largest built-in one that has every character and holds the message, a "
              u"number one built-in size (dots a line), anything else a BDF, PCF (`.pcf.gz` too), TrueType or OpenType "
              u"font file",
     .details = u"With `auto` the sizes are tried from the largest down; where none has every character, the "
                u"largest that holds the message is taken and `missing=` decides.",
     .docPlaceholder = u"FONT"},
    {.name = u"face",
     .target = Into<&TRequest::fontLoad, &text::TFontLoadOptions::face>(),
     .kind = pkInteger,
     .ranges = kFaces,
     .about = u"the face of a TrueType or OpenType collection (`.ttc`, `.otc`) to draw in, from 0",
     .details = u"A single font has face 0 alone; BDF and PCF fonts take neither `face=` nor `dots=`."},
    {.name = u"dots",
     .target = Through<TRequest, StoreDots>(),
     .kind = pkInteger,
     .ranges = kDots,
     .about = u"the size of a TrueType or OpenType font: its em in dots (never points)",
     .details = u"A font with bitmap strikes draws the strike of that size as it is, else its outlines one bit a "
                u"dot; without `dots=` its largest strike whose line fits the picture's height. An outline font "
                u"needs `dots=`."},
    {.name = u"fallback",
     .target = Through<TRequest, StoreFallback>(),
     .placeholder = u"FONT,...",
     .note = u"not with font=auto",
     .about = u"further fonts, apart by commas, each a built-in size or a font file: a character that `font=` "
              u"lacks is drawn in the first of them that has it; not with `font=auto`",
     .details = u"The fonts share one baseline: a line's ascent is the largest ascent of `font=` and these, its "
                u"descent the largest descent, whichever of them the message uses. A character is missing only "
                u"where none of them has it; its box is sized by `font=`.",
     .docPlaceholder = u"FONT,..."},
    {.name = u"colour",
     .target = Into<&TRequest::options, &text::TTextOptions::colour>(),
     .kind = pkSignColour,
     .defaultText = u"white",
     .placeholder = u"COLOUR",
     .about = u"the text's colour where its markup names none"},
    {.name = u"background",
     .target = Into<&TRequest::options, &text::TTextOptions::background>(),
     .kind = pkSignColour,
     .defaultText = u"black",
     .placeholder = u"COLOUR",
     .about = u"the colour of every dot the text does not ink"},
    {.name = u"outline",
     .target = Through<TRequest, StoreOutline>(),
     .kind = pkSignColour,
     .noneWord = u"none",
     .defaultText = u"none",
     .placeholder = u"COLOUR",
     .about = u"the colour of every dot the text does not ink but that touches its ink (any of its eight "
              u"neighbours)",
     .details = u"The outline is drawn under the text's dots and cut at the picture's edges; it does not move the "
                u"text."},
    {.name = u"align",
     .target = Into<&TRequest::options, &text::TTextOptions::align>(),
     .kind = pkWord,
     .words = kAlignNames,
     .defaultText = u"centre",
     .about = u"where each line goes across the picture",
     .wordDocs = kAlignDocs},
    {.name = u"valign",
     .target = Into<&TRequest::options, &text::TTextOptions::verticalAlign>(),
     .kind = pkWord,
     .words = kValignNames,
     .defaultText = u"middle",
     .about = u"where the lines go up and down the picture",
     .wordDocs = kValignDocs},
    {.name = u"spacing",
     .target = Into<&TRequest::options, &text::TTextOptions::spacing>(),
     .kind = pkInteger,
     .ranges = kGap,
     .about = u"dots between two characters of a line"},
    {.name = u"leading",
     .target = Into<&TRequest::options, &text::TTextOptions::leading>(),
     .kind = pkInteger,
     .ranges = kGap,
     .about = u"dots between two lines"},
    {.name = u"scale",
     .target = Into<&TRequest::scale>(),
     .kind = pkInteger,
     .ranges = kScales,
     .about = u"every dot of the fonts drawn as *N* x *N* dots, their lines, glyphs' boxes and advances *N* times "
              u"as large; `spacing=` and `leading=` stay in the picture's dots",
     .details = u"With `font=auto` the built-in sizes are tried at this scale."},
    {.name = u"wrap",
     .target = Into<&TRequest::options, &text::TTextOptions::wrap>(),
     .kind = pkWord,
     .words = kWrapNames,
     .about = u"whether a line wider than the picture is broken; not with a width of 0",
     .wordDocs = kWrapDocs},
    {.name = u"missing",
     .target = Into<&TRequest::options, &text::TTextOptions::missing>(),
     .kind = pkWord,
     .words = kMissingNames,
     .about = u"what becomes of characters the font lacks",
     .wordDocs = kMissingDocs},
    {.name = u"encoding",
     .target = Through<TRequest, StoreEncoding>(),
     .kind = pkWord,
     .words = kEncodingNames,
     .note = u"of file=",
     .about = u"how the bytes of `file=` are read; not with `text=`",
     .details = u"Text files as Windows programs write them: UTF-8 (Notepad's default), UTF-16 (Notepad's "
                u"\"Unicode\") or the code page of Japanese Windows (\"ANSI\"). `auto` reads a UTF-8 file that is "
                u"also valid cp932 as UTF-8; a file valid in neither is an error naming the first byte that is "
                u"not UTF-8 and the first that is not cp932.",
     .wordDocs = kEncodingDocs},
}};

// The table parses the parameters and supplies the usage lines that PrintUsageScreen prints.
constexpr TParameterTable kTable{
    .specs = kSpecs, .unknownMessage = messages::kUnknownParameterTemplate, .usageColumn = 18};

// A compile-time check that every spec's target can be written into a TRequest.
static_assert(kTable.BindsTo<TRequest>());

// A view of the same bytes as chars, for the decoders. It is valid only as long as the span it was
// made from.
std::string_view CharsOf(std::span<const std::uint8_t> bytes) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the file's bytes as text
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The message's characters, from text= or the file.
std::u32string MessageText(const TRequest& request) {
  // An empty textFileName means text= was used. Its command-line characters are turned into UTF-8
  // and decoded with the command line's rules.
  if (request.textFileName.empty()) {
    return text::DecodeMessageText(platform::ParameterUtf8(request.text), text::toCommandLine);
  }
  // A larger file has more than kMaxMessageChars characters whatever it holds: refused unread.
  const TFileBytes bytes = ReadWholeInputFile(request.textFileName, text::MaxTextFileBytes(request.encoding), [] {
    Raise(ETextError(FillTemplate(messages::kTextTooLongTemplate, {DecimalText(text::kMaxMessageChars)})));
  });
  return text::DecodeTextFile(CharsOf(bytes.Bytes()), request.encoding);
}

TFileBytes FontFileBytes(const std::u16string& fileName) {
  // A font file larger than kMaxFontFileBytes is refused through FailFontFileTooLarge.
  return ReadWholeInputFile(fileName, text::kMaxFontFileBytes, [] { text::FailFontFileTooLarge(); });
}

// The message's pictures, each read once: a relative path from the directory of file=,
// or from the current one for text=. The reader's complaint about a picture is named
// after its markup and its file.
void ReadPictures(const TRequest& request, text::TMarkedText& marked) {
  text::ReadMessagePictures(marked,
                            {.pathOf =
                                 [&request](const text::TMessagePicture& picture) {
                                   // The picture's markup path is converted to UTF-16 and resolved
                                   // beside textFileName.
                                   return platform::PathBeside(request.textFileName, text::Utf16Of(picture.path));
                                 },
                             .present = [](const text::TMessagePicture& /*picture*/,
                                           const std::u16string& path) { return platform::InputFilePresent(path); },
                             .open = [](const text::TMessagePicture& /*picture*/, const std::u16string& path,
                                        const text::TPictureFiles::TRead& read) { ReadInputFile(path, read); }});
}

// The font files' bytes, kept as long as the fonts read from them: a TrueType font reads
// its file as its glyphs are drawn, and need not copy bytes that stay.
struct TFontFileBytes {
  TFileBytes font;
  // Entries are index-aligned with request.fallback, and an entry for a built-in size stays empty.
  std::vector<TFileBytes> fallback;
};

// Copies the request's font choices into a TFontRequest. It reads each named font file into
// `bytes` and points the request's file spans into those bytes. The caller must keep `bytes` alive
// as long as the returned plan.
text::TMessagePlan Plan(const TRequest& request, const text::TMarkedText& marked, TFontFileBytes& bytes) {
  text::TFontRequest font{.source = request.font,
                          .size = request.fontSize,
                          .file = {},
                          .fallback = {},
                          .scale = request.scale,
                          .load = request.fontLoad};
  // kept is set to true because `bytes` stays alive for the plan's whole life.
  font.load.kept = true;
  if (request.font == text::fsFile) {
    bytes.font = FontFileBytes(request.fontFileName);
    font.file = bytes.font.Bytes();
  }
  // Sized once up front, so that each index holds the bytes of the fallback at the same index.
  bytes.fallback.resize(request.fallback.size());
  std::vector<text::TFallbackFont> fallback(request.fallback.size());
  for (std::size_t i = 0; i < request.fallback.size(); ++i) {
    fallback[i].size = request.fallback[i].size;
    // A size of 0 marks a file entry, so only those entries are read from disk.
    if (request.fallback[i].size == 0) {
      bytes.fallback[i] = FontFileBytes(request.fallback[i].fileName);
      fallback[i].file = bytes.fallback[i].Bytes();
    }
  }
  font.fallback = fallback;
  // The layout uses the marked text, the font request and the drawing options.
  return text::PlanMessage(marked, font, request.options);
}

void Run(const TParameters& parameters) {
  const TRequest request = ParseParameters(parameters);
  // Files are checked in order: the text file, then the font file, then each fallback file. Only
  // the first one missing is reported.
  if (!request.textFileName.empty()) {
    RequireInputFile(u"file", request.textFileName);
  }
  if (request.font == text::fsFile) {
    RequireInputFile(u"font", request.fontFileName);
  }
  for (const TRequest::TFallback& fallback : request.fallback) {
    if (fallback.size == 0) {
      RequireInputFile(u"fallback", fallback.fileName);
    }
  }
  // The whole message is laid out, and the memory to draw it in had, before any output
  // file is touched: a failure leaves old files of those names as they were. The
  // picture is drawn as the BMP is written, and the display data's planes painted then.
  text::TMarkedText marked = text::ParseMarkup(MessageText(request), request.options.colour);
  ReadPictures(request, marked);
  TFontFileBytes fontBytes;  // before the plan, whose fonts may read them
  const text::TMessagePlan message = Plan(request, marked, fontBytes);
  const text::TTextPlan& plan = message.Plan();
  // TPlanBmp draws rows from the plan on demand, so the picture is never held whole.
  text::TPlanBmp bmp(plan);
  // Planes exist only with csv=, and a null pointer tells Rows not to paint any.
  std::optional<TBitPlanes> planes;
  if (!request.csvFileName.empty()) {
    planes.emplace(plan.Width(), plan.Height());
  }
  // The picture must be written before the CSV, because its rows fill the planes that the display
  // data are made from.
  WritePictureFile(request.outputFileName, plan.Width(), plan.Height(), bmp.Rows(planes ? &*planes : nullptr));
  if (planes) {
    TDisplayData lines;
    lines.Assign(*planes);
    // TextBytes gives the CSV's size before WriteText streams it out.
    WriteOutputFile(request.csvFileName, lines.TextBytes(), [&lines](const TByteSink& sink, TChunkBuffers buffers) {
      lines.WriteText(sink, std::move(buffers));
    });
  }
  // The warning is written only after both files, so it never stops them from being written.
  if (!plan.Missing().empty()) {
    platform::WriteStandardError(text::MissingWarning(plan.Missing()) + u"\r\n");
  }
}

// No printUsage is set, so the usage screen is PrintUsageScreen's, built from kTable's lines.
constexpr TProgram kProgram{
    .name = u"img_zeltra_text", .description = messages::kTextDescription, .table = kTable, .run = Run};
}  // namespace

// Parses through the table, then checks the rules that join parameters: exactly one of text= and
// file=, no encoding= with text=, and no fallback= with font=auto.
TRequest ParseParameters(const TParameters& parameters) {
  const TRequest request = kTable.Parse<TRequest>(parameters);
  // An empty text= counts as not given, so "text=" alone with no file= is refused here.
  if (request.text.empty() && request.textFileName.empty()) {
    Raise(EParameterError(std::u16string(messages::kTextNoTextParameter)));
  }
  if (!request.text.empty() && !request.textFileName.empty()) {
    Raise(EParameterError(std::u16string(messages::kTextBothParameters)));
  }
  // The command line's text arrives as characters (the system decoded it), which no
  // encoding is to be applied to again: a word there would be passed over in silence.
  if (!request.text.empty() && request.encodingGiven) {
    Raise(EParameterError(std::u16string(messages::kTextEncodingWithText)));
  }
  // fallback= is refused whenever font= resolves to auto, including when font= is absent, because
  // auto is its default.
  if (!request.fallback.empty() && request.font == text::fsAuto) {
    Raise(EParameterError(std::u16string(messages::kTextFallbackWithAuto)));
  }
  return request;
}

// Returns the constexpr descriptor, so the reference stays valid for the whole run.
const TProgram& Program() { return kProgram; }

}  // namespace zeltra::text_program

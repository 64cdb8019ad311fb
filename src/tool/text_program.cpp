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
#include "text/markup.h"
#include "text/message.h"
#include "text/utf8_text.h"

namespace zeltra::text_program {

namespace {
// A text file larger than this has more than kMaxMessageChars characters whatever it
// holds (at most four bytes a character, two for CR LF), so it is refused unread: the
// byte-order mark and a last CR LF on top.
constexpr std::size_t kMaxTextFileBytes = 4 * text::kMaxMessageChars + 8;
// The bytes a file is read in at a time.
constexpr std::size_t kReadPieceBytes = 64 * 1024;

// Any width a number holds, 0 included (as wide as the widest line): a picture too
// large has the layout's message, which names its size.
constexpr std::int32_t kMaxSide = std::numeric_limits<std::int32_t>::max();
constexpr std::array<TIntegerRange, 2> kSides{{{.min = 0, .max = kMaxSide}, {.min = 1, .max = kMaxSide}}};
// The sign shows rows in groups of eight.
constexpr std::int32_t kHeightStep = TBitPlanes::kRowsPerGroup;
constexpr std::array<TIntegerRange, 1> kGap{{{.min = 0, .max = text::kMaxTextGap, .defaultValue = 0}}};

// In the order of text::TTextAlign, TTextVerticalAlign, the wrap flag and TMissingGlyphs.
constexpr std::array<std::u16string_view, 3> kAlignNames{u"left", u"centre", u"right"};
constexpr std::array<std::u16string_view, 3> kValignNames{u"top", u"middle", u"bottom"};
constexpr std::array<std::u16string_view, 2> kWrapNames{u"no", u"yes"};
constexpr std::array<std::u16string_view, 2> kMissingNames{u"error", u"box"};
// The defaults are the layout's: the first word is a word parameter's default.
constexpr std::array<std::u16string_view, 3> kAlignWords{kAlignNames[1], kAlignNames[0], kAlignNames[2]};
constexpr std::array<std::u16string_view, 3> kValignWords{kValignNames[1], kValignNames[0], kValignNames[2]};
constexpr std::array<text::TTextAlign, 3> kAlignOfWord{text::taCentre, text::taLeft, text::taRight};
constexpr std::array<text::TTextVerticalAlign, 3> kValignOfWord{text::tvMiddle, text::tvTop, text::tvBottom};

constexpr std::array<TWordDoc, 3> kAlignDocs{{
    {.about = u"each line in the middle of the picture", .pageLabel = u"中央"},
    {.about = u"each line at the left edge", .pageLabel = u"左"},
    {.about = u"each line at the right edge", .pageLabel = u"右"},
}};
constexpr std::array<TWordDoc, 3> kValignDocs{{
    {.about = u"the lines in the middle of the picture", .pageLabel = u"中央"},
    {.about = u"the lines at the top edge", .pageLabel = u"上"},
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

constexpr std::array<TParameterSpec, 14> kSpecs{{
    {.name = u"text",
     .placeholder = u"message",
     .note = u"UTF-8 (or file=)",
     .about = u"the message: `\\n` breaks a line, `\\\\` is one backslash; `{red}` and the other colour names, or "
              u"`{FF0000}`, switch the colour of what follows, `{/}` returns to `colour=`, `{{` is a `{`",
     .details = u"Exactly one of `text=` and `file=` is given.",
     .docPlaceholder = u"MESSAGE"},
    {.name = u"file",
     .placeholder = u"text_filename",
     .note = u"UTF-8 (or text=)",
     .about = u"a UTF-8 file that holds the message, its lines apart by LF or CR LF, with the markup of `text=`",
     .details = u"A byte-order mark at its start is skipped, and a line break at its end dropped."},
    {.name = u"o",
     .placeholder = u"output_filename",
     .note = u"BMP (default: text.bmp)",
     .about = u"the picture to write; without it (or with `o=` alone) `text.bmp`, or with `file=` the text file's "
              u"path with its extension replaced by `.bmp`",
     .details = u"The path is used exactly as given: no `.bmp` is added to it."},
    {.name = u"csv",
     .placeholder = u"csv_filename",
     .note = u"CSV",
     .about = u"also the display data of the picture, the same bytes as `img_zeltra_bmp2csv` makes of it",
     .details = u"Without it no display data are written."},
    {.name = u"size",
     .kind = pkSize,
     .ranges = kSides,
     .heightStep = kHeightStep,
     .defaultText = u"256x24",
     .badValueMessage = messages::kTextSizeTemplate,
     .placeholder = u"WxH",
     .note = u"(default: 256x24)",
     .about = u"the size of the picture, in pixels; a width of 0 makes it as wide as the widest line",
     .details = u"The height is a multiple of 8: the sign shows rows in groups of eight. `X` works as well as "
                u"`x`."},
    {.name = u"font",
     .placeholder = u"auto|8|12|16|20|24|PATH",
     .note = u"(default: auto)",
     .about = u"the font: `auto` the largest built-in one that has every character and holds the message, a "
              u"number one built-in size (dots a line), anything else a BDF or PCF font file (`.pcf.gz` too)",
     .details = u"With `auto` the sizes are tried from the largest down; where none has every character, the "
                u"largest that holds the message is taken and `missing=` decides.",
     .docPlaceholder = u"FONT"},
    {.name = u"colour",
     .placeholder = u"COLOUR",
     .note = u"(default: white)",
     .about = u"the text's colour where its markup names none: black, red, green, yellow, blue, magenta, cyan, "
              u"white, or RRGGBB with every channel 00 or FF",
     .docPlaceholder = u"COLOUR"},
    {.name = u"background",
     .placeholder = u"COLOUR",
     .note = u"(default: black)",
     .about = u"the colour of every dot the text does not ink, named as for `colour=`",
     .docPlaceholder = u"COLOUR"},
    {.name = u"align",
     .kind = pkWord,
     .words = kAlignWords,
     .badValueMessage = messages::kTextAlignTemplate,
     .about = u"where each line goes across the picture",
     .wordDocs = kAlignDocs},
    {.name = u"valign",
     .kind = pkWord,
     .words = kValignWords,
     .badValueMessage = messages::kTextValignTemplate,
     .about = u"where the lines go up and down the picture",
     .wordDocs = kValignDocs},
    {.name = u"spacing",
     .kind = pkInteger,
     .ranges = kGap,
     .badValueMessage = messages::kTextSpacingTemplate,
     .about = u"dots between two characters of a line"},
    {.name = u"leading",
     .kind = pkInteger,
     .ranges = kGap,
     .badValueMessage = messages::kTextLeadingTemplate,
     .about = u"dots between two lines"},
    {.name = u"wrap",
     .kind = pkWord,
     .words = kWrapNames,
     .badValueMessage = messages::kTextWrapTemplate,
     .about = u"whether a line wider than the picture is broken; not with a width of 0",
     .wordDocs = kWrapDocs},
    {.name = u"missing",
     .kind = pkWord,
     .words = kMissingNames,
     .badValueMessage = messages::kTextMissingParameterTemplate,
     .about = u"what becomes of characters the font lacks",
     .wordDocs = kMissingDocs},
}};

constexpr TParameterTable kTable{
    .specs = kSpecs, .unknownMessage = messages::kUnknownParameterTemplate, .usageColumn = 18};

// colour= or background=: the default where not given.
text::TSignColour ColourOf(const TParameterValue& value, text::TSignColour defaultColour, std::u16string_view name,
                           std::u16string_view message) {
  if (!value.given) {
    return defaultColour;
  }
  const std::optional<text::TSignColour> colour = text::ParseSignColour(value.text);
  if (!colour) {
    Raise(EParameterError(FillTemplate(message, {std::u16string(name) + u"=" + value.text})));
  }
  return *colour;
}

bool IsAuto(std::u16string_view text) {
  constexpr std::u16string_view kAuto = u"auto";
  return text.size() == kAuto.size() && std::equal(text.begin(), text.end(), kAuto.begin(), [](char16_t a, char16_t b) {
           return (a >= u'A' && a <= u'Z' ? static_cast<char16_t>(a - u'A' + u'a') : a) == b;
         });
}

// The built-in size that `text` names exactly, if any.
std::optional<std::int32_t> BuiltinSizeOf(std::u16string_view text) {
  for (const std::int32_t size : text::BuiltinFontSizes()) {
    if (text == DecimalText(size)) {
      return size;
    }
  }
  return std::nullopt;
}

void RequireFile(std::u16string_view parameter, const std::u16string& path) {
  if (!platform::InputFilePresent(path)) {
    Raise(EParameterError(FillTemplate(messages::kTextNoFileTemplate, {parameter, path})));
  }
}

// The whole file's bytes; `tooLarge` raises for a file of more than `limit` bytes.
template <class TRaise>
std::vector<std::uint8_t> ReadWholeFile(const std::u16string& path, std::size_t limit, TRaise tooLarge) {
  std::vector<std::uint8_t> bytes;
  ReadInputFile(path, [&](TByteReader& reader) {
    for (;;) {
      const std::size_t had = bytes.size();
      bytes.resize(had + kReadPieceBytes);
      const std::size_t got = reader.ReadUpTo(std::span<std::uint8_t>(bytes).subspan(had));
      bytes.resize(had + got);
      if (bytes.size() > limit) {
        tooLarge();
      }
      if (got == 0) {
        break;
      }
    }
  });
  return bytes;
}

std::string_view CharsOf(const std::vector<std::uint8_t>& bytes) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the file's bytes as UTF-8 text
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The message's characters, from text= or the file.
std::u32string MessageText(const TRequest& request) {
  if (request.textFileName.empty()) {
    return text::DecodeMessageText(platform::ParameterUtf8(request.text), text::toCommandLine);
  }
  const std::vector<std::uint8_t> bytes = ReadWholeFile(request.textFileName, kMaxTextFileBytes, [] {
    Raise(ETextError(FillTemplate(messages::kTextTooLongTemplate, {DecimalText(text::kMaxMessageChars)})));
  });
  return text::DecodeMessageText(CharsOf(bytes), text::toFile);
}

text::TMessagePlan Plan(const TRequest& request, const text::TMarkedText& marked) {
  text::TFontRequest font{.source = request.font, .size = request.fontSize, .file = {}};
  std::vector<std::uint8_t> bytes;
  if (request.font == text::fsFile) {
    bytes = ReadWholeFile(request.fontFileName, text::kMaxFontFileBytes, [] {
      Raise(EFontError(FillTemplate(messages::kFontTooLargeTemplate, {DecimalText(text::kMaxFontFileBytes)})));
    });
    font.file = bytes;
  }
  return text::PlanMessage(marked, font, request.options);
}
}  // namespace

const TParameterTable& ParameterTable() { return kTable; }

void PrintUsage() { PrintUsageScreen(kProgramName, messages::kTextDescription, kTable); }

std::u16string DefaultOutputPath(std::u16string_view textFileName) {
  return textFileName.empty() ? std::u16string(u"text.bmp") : ReplaceExtension(textFileName, u".bmp");
}

TRequest ParseParameters(const TParameters& parameters) {
  const TParsedParameters parsed = kTable.Parse(parameters);
  TRequest request;
  const TParameterValue& message = parsed[u"text"];
  const TParameterValue& file = parsed[u"file"];
  request.options.colour =
      ColourOf(parsed[u"colour"], request.options.colour, u"colour", messages::kTextColourTemplate);
  request.options.background =
      ColourOf(parsed[u"background"], request.options.background, u"background", messages::kTextBackgroundTemplate);
  if (!message.given && !file.given) {
    Raise(EParameterError(std::u16string(messages::kTextNoTextParameter)));
  }
  if (message.given && file.given) {
    Raise(EParameterError(std::u16string(messages::kTextBothParameters)));
  }
  request.text = message.text;
  request.textFileName = file.text;
  const TParameterValue& output = parsed[u"o"];
  request.outputFileName = output.given ? output.text : DefaultOutputPath(request.textFileName);
  request.csvFileName = parsed[u"csv"].text;
  const TParameterValue& font = parsed[u"font"];
  if (!font.given || IsAuto(font.text)) {
    request.font = text::fsAuto;
  } else if (const std::optional<std::int32_t> size = BuiltinSizeOf(font.text)) {
    request.font = text::fsBuiltin;
    request.fontSize = *size;
  } else {
    request.font = text::fsFile;
    request.fontFileName = font.text;
  }
  const TParameterValue& size = parsed[u"size"];
  request.options.width = size.width;
  request.options.height = size.height;
  request.options.align = kAlignOfWord.at(static_cast<std::size_t>(parsed[u"align"].number));
  request.options.verticalAlign = kValignOfWord.at(static_cast<std::size_t>(parsed[u"valign"].number));
  request.options.spacing = parsed[u"spacing"].number;
  request.options.leading = parsed[u"leading"].number;
  request.options.wrap = parsed[u"wrap"].number == 1;
  request.options.missing = static_cast<text::TMissingGlyphs>(parsed[u"missing"].number);
  return request;
}

void Run(const TParameters& parameters) {
  if (parameters.empty()) {
    PrintUsage();
    return;
  }
  const TRequest request = ParseParameters(parameters);
  if (!request.textFileName.empty()) {
    RequireFile(u"file", request.textFileName);
  }
  if (request.font == text::fsFile) {
    RequireFile(u"font", request.fontFileName);
  }
  // The whole message is laid out, and the memory to draw it in had, before any output
  // file is touched: a failure leaves old files of those names as they were. The
  // picture is drawn as the BMP is written, and the display data's planes painted then.
  const text::TMarkedText marked = text::ParseMarkup(MessageText(request), request.options.colour);
  const text::TMessagePlan message = Plan(request, marked);
  const text::TTextPlan& plan = message.Plan();
  text::TPlanBmp bmp(plan);
  std::optional<TBitPlanes> planes;
  if (!request.csvFileName.empty()) {
    planes.emplace(plan.Width(), plan.Height());
  }
  WriteOutputFile(request.outputFileName,
                  Bmp24FileBytes(static_cast<std::uint64_t>(plan.Width()), static_cast<std::uint64_t>(plan.Height())),
                  [&bmp, &planes](const TByteSink& sink, TChunkBuffers buffers) {
                    bmp.Write(planes ? &*planes : nullptr, sink, std::move(buffers));
                  });
  if (planes) {
    TDisplayData lines;
    lines.Assign(*planes);
    WriteOutputFile(request.csvFileName, lines.TextBytes(), [&lines](const TByteSink& sink, TChunkBuffers buffers) {
      lines.WriteText(sink, std::move(buffers));
    });
  }
  if (!plan.Missing().empty()) {
    platform::WriteStandardError(text::MissingWarning(plan.Missing()) + u"\r\n");
  }
}

}  // namespace zeltra::text_program

// The page's text panel: the message laid out by the text program's own library
// (text/message.h), kept as a picture for the preview and the two downloads, which are
// the bytes img_zeltra_text writes for the same text and parameters. The built-in fonts
// come from the page once (RegisterFonts); the user's font files stay, and the fonts made
// of them stay read while the settings that choose them stay. These are
// the page's text module (with page_io.cpp and page_preview.cpp), which the page starts
// on the panel's first use: the other modules, started at load, stay as small.
#include <emscripten/bind.h>
#include <emscripten/heap.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_source.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "convert/bitmap.h"
#include "convert/byte_reader.h"
#include "convert/column_encoder.h"
#include "text/builtin_fonts.h"
#include "text/font_chain.h"
#include "text/font_file.h"
#include "text/layout.h"
#include "text/markup.h"
#include "text/message.h"
#include "text/quoted_text.h"
#include "text/utf8_text.h"
#include "web/page_io.h"
#include "web/page_pictures.h"

namespace zeltra::page {
namespace {

// The user's font files as the page handed them over, by the panel's slot: kMainSlot for
// font=, the others for fallback= files. A file's fonts are read from these again when
// the settings that choose them (face, dots, the height, the scale, the chain) change.
std::map<std::int32_t, std::vector<std::uint8_t>> gFontFiles;
constexpr std::int32_t kMainSlot = 0;
// The fonts the last message was laid out in, and what chose them: the panel lays the
// message out again at every keystroke, in the same fonts mostly.
struct TFontKey {
  text::TFontSource source = text::fsAuto;
  std::int32_t size = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> fallback;  // each a built-in size, or 0 and a slot
  std::int32_t scale = 1;
  std::int32_t face = 0;
  std::optional<std::int32_t> dots;
  std::int32_t rows = 0;
  bool operator==(const TFontKey&) const = default;
};
std::optional<TFontKey> gFontKey;
std::unique_ptr<const text::TMessageFonts> gFonts;
// The last message's picture, for the downloads.
std::optional<text::TTextPicture> gTextPicture;
// The pictures the user put into messages ({img=NAME}), by NAME: the page has no folder
// beside the message, so each picture file is handed over and kept by the name it stands
// under in the markup.
std::map<std::u32string, std::vector<std::uint8_t>> gPictureFiles;

// The whole of the page's input (Module.zeltraInput), `size` bytes.
std::vector<std::uint8_t> ReadInput(double size) {
  TScriptSource source(size);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.Size().value_or(0)));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t got = source.Read(std::span(bytes).subspan(done));
    if (got == 0) {
      break;
    }
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

val RegisterFonts(double size) {
  return Guarded([size] {
    text::RegisterBuiltinFonts(ReadInput(size));
    val result = val::object();
    result.set("ok", true);
    return result;
  });
}

// What the panel's controls ask, as the program's parameters would: `settings` holds
// font ("auto", a built-in size, or "file"), face, dots (null: none), fallback (an
// array of { size } built-in sizes and { file } slots), scale, colour, background and
// outline (sign colour codes; outline null: none), align and valign (the layout's
// codes), spacing, leading, wrap, missingBox, width and height.
struct TTextRequest {
  TFontKey font;
  text::TTextOptions options;
};

TTextRequest RequestOf(const val& settings) {
  TTextRequest request;
  const auto number = [&settings](const char* name, std::int32_t low, std::int32_t high) {
    const auto value = settings[name].as<std::int32_t>();
    if (value < low || value > high) {
      throw Exception(u"a setting out of range");
    }
    return value;
  };
  const auto builtinSize = [](std::int32_t size) {
    const auto sizes = text::BuiltinFontSizes();
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
      throw Exception(u"no such font size");
    }
    return size;
  };
  const auto colour = [&settings](const char* name) {
    const auto code = settings[name].as<std::int32_t>();
    if (code < text::scBlack || code > text::scWhite) {
      throw Exception(u"no such colour");
    }
    return static_cast<text::TSignColour>(code);
  };
  TFontKey& font = request.font;
  const val fontName = settings["font"];
  if (fontName.isString()) {
    font.source = fontName.as<std::string>() == "file" ? text::fsFile : text::fsAuto;
  } else {
    font.source = text::fsBuiltin;
    font.size = builtinSize(fontName.as<std::int32_t>());
  }
  const val fallback = settings["fallback"];
  const auto fallbackCount = fallback["length"].as<std::int32_t>();
  for (std::int32_t i = 0; i < fallbackCount; ++i) {
    const val item = fallback[i];
    font.fallback.emplace_back(item["size"].isUndefined() ? 0 : builtinSize(item["size"].as<std::int32_t>()),
                               item["size"].isUndefined() ? item["file"].as<std::int32_t>() : 0);
  }
  // As the program's command line: a chain needs a first font that is not chosen for it.
  if (!font.fallback.empty() && font.source == text::fsAuto) {
    Raise(EParameterError(std::u16string(messages::kTextFallbackWithAuto)));
  }
  font.scale = number("scale", 1, text::kMaxFontScale);
  font.face = number("face", 0, text::kMaxFontFace);
  if (!settings["dots"].isNull()) {
    font.dots = number("dots", 1, text::kMaxFontDots);
  }
  text::TTextOptions& options = request.options;
  options.colour = colour("colour");
  options.background = colour("background");
  if (!settings["outline"].isNull()) {
    options.outline = colour("outline");
  }
  options.align = static_cast<text::TTextAlign>(number("align", text::taLeft, text::taRight));
  options.verticalAlign = static_cast<text::TTextVerticalAlign>(number("valign", text::tvTop, text::tvBottom));
  options.spacing = number("spacing", 0, text::kMaxTextGap);
  options.leading = number("leading", 0, text::kMaxTextGap);
  options.wrap = settings["wrap"].as<bool>();
  options.missing = settings["missingBox"].as<bool>() ? text::mgBox : text::mgError;
  options.width = number("width", 0, 1 << 30);
  options.height = number("height", TBitPlanes::kRowsPerGroup, 1 << 30);
  // Only a font file reads the height (its strike, where dots= is not given).
  const bool anyFile = font.source == text::fsFile || std::any_of(font.fallback.begin(), font.fallback.end(),
                                                                  [](const auto& f) { return f.first == 0; });
  font.rows = anyFile ? options.height : 0;
  return request;
}

std::span<const std::uint8_t> FontFile(std::int32_t slot) {
  const auto file = gFontFiles.find(slot);
  if (file == gFontFiles.end()) {
    throw Exception(std::u16string(messages::kNoFontFileLoaded));
  }
  return file->second;
}

// The fonts `key` asks for: those of the last message where it asked the same, else made
// as the program makes them (text::MakeMessageFonts), the files read again.
const text::TMessageFonts& FontsOf(const TFontKey& key) {
  if (gFonts && gFontKey == key) {
    return *gFonts;
  }
  gFonts.reset();
  gFontKey.reset();
  if (!text::BuiltinFontsRegistered()) {
    throw Exception(std::u16string(messages::kBuiltinFontsNotYet));
  }
  std::vector<text::TFallbackFont> fallback;
  for (const auto& [size, slot] : key.fallback) {
    fallback.push_back({.size = size, .file = size != 0 ? std::span<const std::uint8_t>() : FontFile(slot)});
  }
  const text::TFontRequest request{
      .source = key.source,
      .size = key.size,
      .file = key.source == text::fsFile ? FontFile(kMainSlot) : std::span<const std::uint8_t>(),
      .fallback = fallback,
      .scale = key.scale,
      .load = {.face = key.face, .dots = key.dots}};
  gFonts = text::MakeMessageFonts(request, key.rows);
  gFontKey = key;
  return *gFonts;
}

// A user's font file (a .pcf.gz the page has unpacked) kept in `slot`, for font= (slot
// 0) or fallback=. A file too large, or of no format the program reads, is refused and
// not kept; otherwise it is read at once for the panel's `settings` (null: not yet
// right), whose error it gives, the file kept all the same: another face or size may
// read it.
val KeepFontFile(std::int32_t slot, double size, const val& settings) {
  gFontFiles.erase(slot);
  gFonts.reset();
  gFontKey.reset();
  val result = Guarded([slot, size] {
    if (size > static_cast<double>(text::kMaxFontFileBytes)) {
      text::FailFontFileTooLarge();
    }
    std::vector<std::uint8_t> bytes = ReadInput(size);
    // The table's last row takes the files of no format, and refuses them.
    const text::TFontFormat& format = text::FontFormatOf(bytes, true);
    if (&format == &text::FontFormats().back()) {
      static_cast<void>(format.read(bytes, {}));
    }
    gFontFiles[slot] = std::move(bytes);
    val kept = val::object();
    kept.set("ok", true);
    return kept;
  });
  if (!result["ok"].as<bool>()) {
    return result;
  }
  result = Guarded([&settings] {
    if (!settings.isNull()) {
      static_cast<void>(FontsOf(RequestOf(settings).font));
    }
    val read = val::object();
    read.set("ok", true);
    return read;
  });
  result.set("kept", true);
  return result;
}

// A fallback= file no longer in the chain.
void ForgetFontFile(std::int32_t slot) {
  gFontFiles.erase(slot);
  gFonts.reset();
  gFontKey.reset();
}

// A picture file kept as `name` (UTF-8), in place of one kept so before.
void KeepPictureFile(const std::string& name, double size) {
  gPictureFiles[text::DecodeMessageText(name, text::toFile)] = ReadInput(size);
}

// The message's pictures read from the kept files as img_zeltra_text reads them from the
// files beside the message (text_program.cpp ReadPictures), with its reports: the name
// stands for the path there.
void ReadPictures(text::TMarkedText& marked) {
  text::ReadMessagePictures(
      marked, {.pathOf = [](const text::TMessagePicture& picture) { return text::Utf16Of(picture.path); },
               .present = [](const text::TMessagePicture& picture,
                             const std::u16string& /*name*/) { return gPictureFiles.contains(picture.path); },
               .open =
                   [](const text::TMessagePicture& picture, const std::u16string& /*name*/,
                      const text::TPictureFiles::TRead& read) {
                     TMemorySource source(gPictureFiles.at(picture.path));
                     TByteReader reader(source);
                     read(reader);
                   }});
}

text::TTextLayout LayOut(const std::string& message, const TTextRequest& request) {
  text::TMarkedText marked = text::ParseMarkup(text::DecodeMessageText(message, text::toFile), request.options.colour);
  ReadPictures(marked);
  return text::PlanInFonts(marked, FontsOf(request.font), request.options).Layout();
}

void PutMissing(val& result, const text::TTextLayout& layout) {
  result.set("missingText", Utf8Text(text::MissingListText(layout.missing)));
  result.set("missingChars", Utf8Text(text::Utf16Of(std::u32string(layout.missing.begin(), layout.missing.end()))));
}

// The message `message` (the text box's content: real line breaks, no escapes) laid
// out as img_zeltra_text lays it out, its picture kept in the text slot. A refusal for
// characters the font lacks still lists them (from a layout that draws them as boxes).
val LayOutTextMessage(const std::string& message, const val& settings) {
  gTextPicture.reset();
  Picture(slText).reset();
  val result = Guarded([&message, &settings] {
    const TTextRequest request = RequestOf(settings);
    text::TTextLayout layout = LayOut(message, request);
    const TBitmap bitmap = text::PictureBitmap(layout.picture);
    Picture(slText) = bitmap.Planes();

    val done = val::object();
    done.set("ok", true);
    done.set("width", layout.picture.width);
    done.set("height", layout.picture.height);
    if (request.font.source == text::fsAuto) {
      done.set("fontSize", text::BuiltinFontSizes()[layout.fontIndex]);
    }
    PutMissing(done, layout);
    gTextPicture = std::move(layout.picture);
    return done;
  });
  if (!result["ok"].as<bool>() && settings["missingBox"].isFalse()) {
    val settingsWithBoxes = val::global("Object").call<val>("assign", val::object(), settings);
    settingsWithBoxes.set("missingBox", true);
    const val boxes = Guarded([&message, &settingsWithBoxes] {
      const text::TTextLayout layout = LayOut(message, RequestOf(settingsWithBoxes));
      val found = val::object();
      found.set("ok", true);
      PutMissing(found, layout);
      return found;
    });
    if (boxes["ok"].as<bool>()) {
      result.set("missingText", boxes["missingText"]);
      result.set("missingChars", boxes["missingChars"]);
    }
  }
  return result;
}

// The last message's BMP file (Module.zeltraBytes), as img_zeltra_text writes it.
val TextBmp() {
  return Guarded([] {
    if (!gTextPicture) {
      throw Exception(u"no message laid out");
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(text::PictureBmpBytes(*gTextPicture)));
    text::WritePictureBmp(*gTextPicture, [&bytes](std::span<const std::uint8_t> piece) {
      bytes.insert(bytes.end(), piece.begin(), piece.end());
    });
    PutBytes(bytes);
    val result = val::object();
    result.set("ok", true);
    return result;
  });
}

// Its display data (Module.zeltraText), as img_zeltra_text writes them with csv=.
val TextCsv() {
  return Guarded([] {
    if (!gTextPicture) {
      throw Exception(u"no message laid out");
    }
    TDisplayData lines;
    EncodeColumns(lines, text::PictureBitmap(*gTextPicture));
    EmitText(lines);
    val result = val::object();
    result.set("ok", true);
    return result;
  });
}

// No message laid out: after the worker's warm-up the panel starts as empty as it was.
void ForgetText() {
  gTextPicture.reset();
  Picture(slText).reset();
}

}  // namespace
}  // namespace zeltra::page

EMSCRIPTEN_BINDINGS(zeltra_page_text) {
  emscripten::function("registerFonts", &zeltra::page::RegisterFonts);
  emscripten::function("keepFontFile", &zeltra::page::KeepFontFile);
  emscripten::function("forgetFontFile", &zeltra::page::ForgetFontFile);
  emscripten::function("keepPictureFile", &zeltra::page::KeepPictureFile);
  emscripten::function("layOutText", &zeltra::page::LayOutTextMessage);
  emscripten::function("textBmp", &zeltra::page::TextBmp);
  emscripten::function("textCsv", &zeltra::page::TextCsv);
  emscripten::function("forgetText", &zeltra::page::ForgetText);
}

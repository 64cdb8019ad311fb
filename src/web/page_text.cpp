// The page's text panel: the message laid out by the text program's own library
// (text/message.h), kept as a picture for the preview and the two downloads, which are
// the bytes img_zeltra_text writes for the same text and parameters. The built-in fonts
// come from the page once (RegisterFonts); the user's font file stays read. These are
// the page's text module (with page_io.cpp and page_preview.cpp), which the page starts
// on the panel's first use: the other modules, started at load, stay as small.
#include <emscripten/bind.h>
#include <emscripten/heap.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "convert/bitmap.h"
#include "convert/column_encoder.h"
#include "text/builtin_fonts.h"
#include "text/font_family.h"
#include "text/font_file.h"
#include "text/layout.h"
#include "text/markup.h"
#include "text/message.h"
#include "text/utf8_text.h"
#include "web/page_io.h"
#include "web/page_pictures.h"

namespace zeltra::page {
namespace {

// The user's font, read once: the panel lays the message out again at every keystroke.
std::unique_ptr<text::TFontFiles> gUserFont;
// The last message's picture, for the downloads.
std::optional<text::TTextPicture> gTextPicture;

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

// The user's BDF or PCF file (a .pcf.gz the page has unpacked), as the program reads it.
val LoadTextFont(double size) {
  gUserFont.reset();
  return Guarded([size] {
    if (size > static_cast<double>(text::kMaxFontFileBytes)) {
      text::FailFontFileTooLarge();
    }
    std::vector<std::unique_ptr<text::TFileFont>> fonts;
    fonts.push_back(text::ReadFontFile(ReadInput(size)));
    gUserFont = std::make_unique<text::TFontFiles>(std::move(fonts));
    val result = val::object();
    result.set("ok", true);
    result.set("ascent", gUserFont->Family().Ascent());
    result.set("descent", gUserFont->Family().Descent());
    return result;
  });
}

// What the panel's controls ask, as the program's parameters would: `settings` holds
// font ("auto", a built-in size, or "file"), colour and background (sign colour
// codes), align and valign (the layout's codes), spacing, leading, wrap, missingBox,
// width and height.
struct TTextRequest {
  text::TFontRequest font;
  text::TTextOptions options;
  bool userFont = false;
};

TTextRequest RequestOf(const val& settings) {
  TTextRequest request;
  const val font = settings["font"];
  if (font.isString()) {
    request.userFont = font.as<std::string>() == "file";
  } else {
    request.font.source = text::fsBuiltin;
    request.font.size = font.as<std::int32_t>();
    const auto sizes = text::BuiltinFontSizes();
    if (std::find(sizes.begin(), sizes.end(), request.font.size) == sizes.end()) {
      throw Exception(u"no such font size");
    }
  }
  const auto colour = [&settings](const char* name) {
    const auto code = settings[name].as<std::int32_t>();
    if (code < text::scBlack || code > text::scWhite) {
      throw Exception(u"no such colour");
    }
    return static_cast<text::TSignColour>(code);
  };
  const auto number = [&settings](const char* name, std::int32_t low, std::int32_t high) {
    const auto value = settings[name].as<std::int32_t>();
    if (value < low || value > high) {
      throw Exception(u"a setting out of range");
    }
    return value;
  };
  text::TTextOptions& options = request.options;
  options.colour = colour("colour");
  options.background = colour("background");
  options.align = static_cast<text::TTextAlign>(number("align", text::taLeft, text::taRight));
  options.verticalAlign = static_cast<text::TTextVerticalAlign>(number("valign", text::tvTop, text::tvBottom));
  options.spacing = number("spacing", 0, text::kMaxTextGap);
  options.leading = number("leading", 0, text::kMaxTextGap);
  options.wrap = settings["wrap"].as<bool>();
  options.missing = settings["missingBox"].as<bool>() ? text::mgBox : text::mgError;
  options.width = number("width", 0, 1 << 30);
  options.height = number("height", TBitPlanes::kRowsPerGroup, 1 << 30);
  return request;
}

text::TTextLayout LayOut(const std::string& message, const TTextRequest& request) {
  const text::TMarkedText marked =
      text::ParseMarkup(text::DecodeMessageText(message, text::toFile), request.options.colour);
  if (request.userFont) {
    if (!gUserFont) {
      throw Exception(std::u16string(messages::kNoFontFileLoaded));
    }
    return text::LayOutText(marked, gUserFont->Family(), request.options);
  }
  if (!text::BuiltinFontsRegistered()) {
    throw Exception(std::u16string(messages::kBuiltinFontsNotYet));
  }
  return text::LayOutMessage(marked, request.font, request.options);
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
    if (request.font.source == text::fsAuto && !request.userFont) {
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
  emscripten::function("loadTextFont", &zeltra::page::LoadTextFont);
  emscripten::function("layOutText", &zeltra::page::LayOutTextMessage);
  emscripten::function("textBmp", &zeltra::page::TextBmp);
  emscripten::function("textCsv", &zeltra::page::TextCsv);
  emscripten::function("forgetText", &zeltra::page::ForgetText);
}

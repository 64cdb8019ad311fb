#include "web/page_io.h"

#include <emscripten.h>
#include <emscripten/bind.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "base/text.h"
#include "platform/platform.h"

// The page's script keeps the file it read as a Uint8Array (Module.zeltraInput) and
// passes its length; the readers copy it from there into their own buffers, piece by
// piece. The file never takes room in the module's memory, which, once grown, would
// stay that size. Offsets are doubles: a script's array may be longer than 4 GiB.
// clang-format off
EM_JS(std::size_t, zeltra_read_input, (std::uint8_t* target, double offset, std::size_t count), {
  const input = Module.zeltraInput;
  const end = Math.min(input.length, offset + count);
  if (end <= offset) return 0;
  HEAPU8.set(input.subarray(offset, end), target);
  return end - offset;
});

// Display data text, copied piece by piece into one buffer of the page, made at the
// size the text will have: the whole text never sits in the module's memory, and the
// page allocates once. The module never emits more than it announced.
EM_JS(bool, zeltra_begin_text, (double size), {
  Module.zeltraTextSize = 0;
  try {
    Module.zeltraText = new Uint8Array(size);
    return true;
  } catch (failure) {
    Module.zeltraText = null;  // the browser would not give that much memory
    return false;
  }
});
EM_JS(void, zeltra_emit_text, (const std::uint8_t* text, std::size_t count), {
  Module.zeltraText.set(HEAPU8.subarray(text, text + count), Module.zeltraTextSize);
  Module.zeltraTextSize += count;
});

// The marks of the BMP panel: one RGBA row of the picture's size at a time, into the
// page's buffer, so that a large picture's marks never sit whole in the module.
EM_JS(bool, zeltra_begin_marks, (double size), {
  try {
    Module.zeltraMarks = new Uint8ClampedArray(size);
    return true;
  } catch (failure) {
    Module.zeltraMarks = null;
    return false;
  }
});
EM_JS(void, zeltra_emit_marks, (double offset, const std::uint8_t* row, std::size_t count), {
  Module.zeltraMarks.set(HEAPU8.subarray(row, row + count), offset);
});
// The fitted picture's file, small enough to be copied into the page whole.
EM_JS(void, zeltra_put_bytes, (const std::uint8_t* bytes, std::size_t count), {
  Module.zeltraBytes = HEAPU8.slice(bytes, bytes + count);
});
// clang-format on

namespace zeltra::page {

std::size_t TScriptSource::Read(std::span<std::uint8_t> buffer) {
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - offset_));
  const std::size_t count = zeltra_read_input(buffer.data(), static_cast<double>(offset_), wanted);
  offset_ += count;
  return count;
}

void EmitText(const TDisplayData& lines) {
  const std::uint64_t textSize = lines.TextBytes();
  if (!zeltra_begin_text(static_cast<double>(textSize))) {
    throw std::bad_alloc();
  }
  // The page's buffer cannot grow: text past the announced size, were there any, is
  // held back, and the length is checked once the text is out.
  std::uint64_t written = 0;
  lines.WriteText([&written, textSize](std::span<const std::uint8_t> piece) {
    written += piece.size();
    if (written <= textSize) {
      zeltra_emit_text(piece.data(), piece.size());
    }
  });
  if (written != textSize) {
    throw std::logic_error("display data text of an unforeseen length");
  }
}

bool BeginMarks(double size) { return zeltra_begin_marks(size); }

void EmitMarks(double offset, std::span<const std::uint8_t> row) { zeltra_emit_marks(offset, row.data(), row.size()); }

void PutBytes(std::span<const std::uint8_t> bytes) { zeltra_put_bytes(bytes.data(), bytes.size()); }

val Failure(const Exception& error) {
  val result = val::object();
  result.set("ok", false);
  result.set("errorClass", Utf8Text(error.ClassName()));
  result.set("errorMessage", Utf8Text(MessageWithFullStop(error)));
  return result;
}

namespace {
// The name the tools give an output made from the file `name`: its extension replaced by
// `extension`, by the tools' own rule.
std::u16string OutputName(const std::u16string& name, const std::u16string& extension) {
  return ReplaceExtension(name, extension, platform::kExtensionDelimiters);
}
}  // namespace

}  // namespace zeltra::page

EMSCRIPTEN_BINDINGS(zeltra_page_io) { emscripten::function("outputName", &zeltra::page::OutputName); }

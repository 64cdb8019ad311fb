#include "preview/display_data_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "convert/byte_reader.h"
#include "convert/display_data_format.h"
#include "preview/column_block.h"
#include "preview/line_decoder.h"

namespace zeltra {

namespace {
static_assert(kValuesPerGroup == TBitPlanes::kPlanes, "a group's values are its planes");
// Values per line the bit planes can hold: their rows, eight for every three values,
// are counted in 32 bits.
constexpr std::uint64_t kMaxValuesPerLine =
    static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max() / TBitPlanes::kRowsPerGroup) * kValuesPerGroup;
// Bytes of a bad value shown in the message; the rest is cut off.
constexpr std::size_t kShownBytes = 16;
// Bytes of a source of unknown size (a pipe) read at a time.
constexpr std::size_t kPipeChunk = 256 * 1024;

constexpr std::u16string_view kValueForm = messages::kValueForm;
constexpr std::u16string_view kAfterValue = messages::kAfterValue;
constexpr std::u16string_view kOtherCountTemplate = messages::kOtherCountTemplate;
constexpr std::u16string_view kMultipleOfThree = messages::kMultipleOfThree;
constexpr std::u16string_view kNoValues = messages::kNoValues;
constexpr std::u16string_view kNoLines = messages::kNoLines;
constexpr std::u16string_view kNoLineEnd = messages::kNoLineEnd;

// The comma as a delimiter found after a value.
constexpr std::string_view kCommaText(&kValueDelimiter, 1);

bool IsDelimiter(std::uint8_t byte) { return byte == kValueDelimiter || byte == kLineEnd[0] || byte == kLineEnd[1]; }

// Bytes as the message shows them: printable ASCII as it is, line ends and tabs as
// \r, \n and \t, anything else as \xHH, and "..." where the text was cut.
std::u16string Shown(std::string_view bytes, bool cut = false) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\r') {
      text += "\\r";
    } else if (byte == '\n') {
      text += "\\n";
    } else if (byte == '\t') {
      text += "\\t";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      text += {'\\', 'x', kHexDigits[byte >> 4U], kHexDigits[byte & 0xFU]};
    }
  }
  if (cut) {
    text += "...";
  }
  return Widen(text);
}

std::int64_t Number(std::uint64_t count) { return static_cast<std::int64_t>(count); }

// The bytes of a line: what has been read of it already, then the reader.
class TLineCursor {
 public:
  TLineCursor(TByteReader& reader, std::span<const std::uint8_t> taken) : reader_(reader), taken_(taken) {}

  // Bytes of what had been read already that are still to come.
  [[nodiscard]] std::size_t Left() const { return taken_.size(); }

  bool Next(std::uint8_t& byte) {
    if (!taken_.empty()) {
      byte = taken_.front();
      taken_ = taken_.subspan(1);
      return true;
    }
    return reader_.ReadByte(byte);
  }

 private:
  TByteReader& reader_;
  std::span<const std::uint8_t> taken_;
};

// One line read byte by byte, with the exact place of anything wrong: the first line,
// which sets the length of every line, and any line that the quick check turns down.
// `expected` is the first line's number of values, 0 while the first line is read.
// Returns false at the end of the data (no byte at the start of a line after the first).
bool ReadLineExactly(TLineCursor& cursor, std::uint64_t line, std::uint64_t expected,
                     std::vector<std::uint8_t>& values) {
  values.clear();
  for (std::uint64_t k = 1;; ++k) {
    std::string token;
    bool cut = false;
    std::uint8_t byte = 0;
    bool ended = true;  // no delimiter: the data ended
    while (cursor.Next(byte)) {
      if (IsDelimiter(byte)) {
        ended = false;
        break;
      }
      if (token.size() == kShownBytes) {
        cut = true;
        break;
      }
      token.push_back(static_cast<char>(byte));
    }
    std::string delimiter;
    if (!ended && !cut) {
      delimiter.push_back(static_cast<char>(byte));
      std::uint8_t next = 0;
      if (byte == kLineEnd[0] && cursor.Next(next)) {
        delimiter.push_back(static_cast<char>(next));
      }
    }

    const bool good =
        !cut && token.size() == kValueTextBytes && token.starts_with(kValuePrefix) &&
        (kDigitValues[static_cast<std::uint8_t>(token[2])] | kDigitValues[static_cast<std::uint8_t>(token[3])]) < 0x10;
    if (!good) {
      if (token.empty() && k == 1) {
        if (ended) {
          if (line > 1) {
            return false;
          }
          Raise(EDisplayDataError(1, 1, u"", kNoLines));
        }
        if (delimiter != kCommaText) {
          Raise(EDisplayDataError(Number(line), 1, Shown(delimiter), kNoValues));
        }
      }
      Raise(
          EDisplayDataError(Number(line), Number(k), token.empty() ? Shown(delimiter) : Shown(token, cut), kValueForm));
    }
    if (k > kMaxValuesPerLine) {
      Raise(EOutOfMemory());
    }
    values.push_back(static_cast<std::uint8_t>(kDigitValues[static_cast<std::uint8_t>(token[2])] << 4U |
                                               kDigitValues[static_cast<std::uint8_t>(token[3])]));
    if (expected != 0 && k > expected) {
      // Too many values: count the rest of the line for the message.
      std::uint64_t count = delimiter == kCommaText ? k + 1 : k;
      for (bool more = delimiter == kCommaText; more && cursor.Next(byte);) {
        count += byte == kValueDelimiter ? 1 : 0;
        more = byte != kLineEnd.back();
      }
      Raise(EDisplayDataError(
          Number(line), Number(k), Shown(token),
          FillTemplate(kOtherCountTemplate, {DecimalText(Number(count)), DecimalText(Number(expected))})));
    }
    if (delimiter == kCommaText) {
      continue;
    }
    if (ended) {
      Raise(EDisplayDataError(Number(line), Number(k), Shown(token), kNoLineEnd));
    }
    if (delimiter != kLineEnd) {
      Raise(EDisplayDataError(Number(line), Number(k), Shown(token + delimiter), kAfterValue));
    }
    if (expected == 0 && k % kValuesPerGroup != 0) {
      Raise(EDisplayDataError(Number(line), Number(k), Shown(token), kMultipleOfThree));
    }
    if (expected != 0 && k < expected) {
      Raise(EDisplayDataError(
          Number(line), Number(k + 1), Shown(delimiter),
          FillTemplate(kOtherCountTemplate, {DecimalText(Number(k)), DecimalText(Number(expected))})));
    }
    return true;
  }
}

// Reads the rest of a line byte by byte from `taken` on, then from the reader, after the
// quick check turned it down: raises the error that names its place. Returns how many
// bytes of `taken` are left, should the line be good after all.
std::size_t ReadLineAgain(TByteReader& reader, std::span<const std::uint8_t> taken, std::uint64_t line,
                          std::uint64_t expected, std::vector<std::uint8_t>& values) {
  TLineCursor cursor(reader, taken);
  ReadLineExactly(cursor, line, expected, values);
  return cursor.Left();
}

TBitPlanes ReadSized(TByteReader& reader, std::uint64_t size) {
  std::vector<std::uint8_t> exact;
  TLineCursor first(reader, {});
  ReadLineExactly(first, 1, 0, exact);

  // Every good line is as long as the first, so the size tells how many there are. A
  // size that is no multiple of it means a bad line somewhere, found below.
  const std::uint64_t expected = exact.size();
  const auto groups = static_cast<std::int32_t>(expected / kValuesPerGroup);
  const std::optional<std::uint64_t> lineBytes = LineBytes(static_cast<std::uint64_t>(groups));
  const std::uint64_t lines = lineBytes ? size / *lineBytes + (size % *lineBytes != 0 ? 1 : 0) : 0;
  if (!lineBytes || lines > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    Raise(EOutOfMemory());
  }
  if (lines == 0) {
    Raise(EReadError());  // a first line longer than the whole file: it grew while it was read
  }
  TBitPlanes planes(static_cast<std::int32_t>(lines), groups * TBitPlanes::kRowsPerGroup);
  const auto valueCount = static_cast<std::size_t>(expected);
  TColumnBlock block(planes, valueCount);
  const auto putExact = [&](std::int32_t x) {
    std::copy(exact.begin(), exact.end(), block.Row(x).begin());
    block.Done(x);
  };
  putExact(0);

  const TLineDecoder decode = ActiveLineDecoder();
  const auto lineSize = static_cast<std::size_t>(*lineBytes);
  // A line split between two pieces of the reader, put together.
  std::vector<std::uint8_t> joined;
  std::uint64_t line = 1;
  // The column of the next line; a file that grew while it was read has more lines than
  // the picture has columns.
  const auto next = [&]() {
    if (++line > lines) {
      Raise(EReadError());
    }
    return static_cast<std::int32_t>(line - 1);
  };
  while (true) {
    // The lines are checked where the reader holds them: in the source's own memory, or
    // in the reader's buffer.
    const std::span<const std::uint8_t> piece = reader.Borrow(std::numeric_limits<std::size_t>::max(), 1);
    if (piece.empty()) {
      break;
    }
    std::size_t at = 0;
    while (at < piece.size()) {
      const std::span<const std::uint8_t> rest = piece.subspan(at);
      if (rest.size() >= lineSize) {
        const std::int32_t x = next();
        if (decode(rest.first(lineSize), static_cast<std::size_t>(groups), block.Row(x))) {
          block.Done(x);
          at += lineSize;
        } else {
          at = piece.size() - ReadLineAgain(reader, rest, line, expected, exact);
          putExact(x);
        }
        continue;
      }
      // The line goes on in the next piece: what the reader gives next replaces this one.
      joined.assign(rest.begin(), rest.end());
      joined.resize(lineSize);
      const std::size_t got = rest.size() + reader.ReadUpTo(std::span(joined).subspan(rest.size()));
      const std::int32_t x = next();
      if (got == lineSize && decode(joined, static_cast<std::size_t>(groups), block.Row(x))) {
        block.Done(x);
      } else {
        ReadLineAgain(reader, std::span(joined).first(got), line, expected, exact);
        putExact(x);
      }
      break;
    }
  }
  if (line != lines) {
    Raise(EReadError());  // the file shrank while it was read
  }
  block.Flush();
  return planes;
}
}  // namespace

TBitPlanes ReadDisplayData(TByteReader& reader) {
  if (const std::optional<std::uint64_t> size = reader.SourceSize()) {
    return ReadSized(reader, *size);
  }
  // A pipe or a device: taken whole first, since the number of lines decides the
  // picture's layout before its first column can be stored.
  std::vector<std::uint8_t> bytes;
  std::size_t got = 0;
  do {
    const std::size_t start = bytes.size();
    bytes.resize(start + kPipeChunk);
    got = reader.ReadUpTo(std::span(bytes).subspan(start));
    bytes.resize(start + got);
  } while (got == kPipeChunk);
  TMemorySource memory(bytes);
  TByteReader again(memory);
  return ReadSized(again, bytes.size());
}

}  // namespace zeltra

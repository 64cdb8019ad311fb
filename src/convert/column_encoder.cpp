#include "convert/column_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "platform/platform.h"

namespace zeltra {

namespace {
// Columns transposed at a time: their lines lie side by side in memory, so that the
// picture's rows and the lines are both walked in order.
constexpr std::size_t kColumnBlock = 64;
// Text handed to the file at a time; the file still comes into being only once the
// whole picture has been encoded.
constexpr std::size_t kTextChunk = 256 * 1024;
// "0xNN," is the longest piece of text one value adds.
constexpr std::size_t kValueText = 5;

struct TValueTexts {
  std::array<std::array<char, kValueText>, 256> text{};
  TValueTexts() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t v = 0; v < text.size(); ++v) {
      text[v] = {'0', 'x', kDigits[v >> 4U], kDigits[v & 0xFU], ','};
    }
  }
};
const TValueTexts kValueTexts;
}  // namespace

std::span<const std::uint8_t> TDisplayData::Line(std::size_t index) const {
  return std::span(values_).subspan(index * valuesPerLine_, valuesPerLine_);
}

std::span<std::uint8_t> TDisplayData::AppendLines(std::size_t count, std::size_t valuesPerLine) {
  if (count_ > 0 && valuesPerLine != valuesPerLine_) {
    throw std::logic_error("display data lines of different lengths");
  }
  valuesPerLine_ = valuesPerLine;
  const std::size_t start = values_.size();
  values_.resize(start + count * valuesPerLine);
  count_ += count;
  return std::span(values_).subspan(start);
}

void TDisplayData::WriteText(const std::function<void(std::span<const char>)>& sink) const {
  std::vector<char> buffer(kTextChunk);
  std::size_t used = 0;
  const auto flush = [&] {
    sink(std::span(buffer).first(used));
    used = 0;
  };
  for (std::size_t line = 0; line < count_; ++line) {
    for (const std::uint8_t value : Line(line)) {
      if (buffer.size() - used < kValueText) {
        flush();
      }
      std::memcpy(&buffer[used], kValueTexts.text[value].data(), kValueText);
      used += kValueText;
    }
    if (valuesPerLine_ > 0) {
      --used;  // the comma after the last value
    }
    if (buffer.size() - used < 2) {
      flush();
    }
    buffer[used++] = '\r';
    buffer[used++] = '\n';
  }
  if (used > 0) {
    flush();
  }
}

void TDisplayData::SaveToFile(const std::u16string& fileName) const {
  platform::TOutputFile file(fileName);
  WriteText([&file](std::span<const char> text) { file.Write(text); });
}

void EncodeColumns(TDisplayData& lines, const TBitmap& bitmap) {
  const TBitPlanes& planes = bitmap.Planes();
  const auto width = static_cast<std::size_t>(std::max(planes.Width(), 0));
  const auto groups = static_cast<std::size_t>(planes.GroupCount());
  const std::size_t valuesPerLine = groups * TBitPlanes::kPlanes;
  const std::span<std::uint8_t> out = lines.AppendLines(width, valuesPerLine);
  for (std::size_t first = 0; first < width; first += kColumnBlock) {
    const std::size_t columns = std::min(kColumnBlock, width - first);
    for (std::size_t g = 0; g < groups; ++g) {
      const std::uint8_t* in = planes.Group(static_cast<std::int32_t>(g)).data() + first * TBitPlanes::kPlanes;
      std::uint8_t* line = out.data() + first * valuesPerLine + g * TBitPlanes::kPlanes;
      for (std::size_t c = 0; c < columns; ++c) {
        std::memcpy(line, in, TBitPlanes::kPlanes);
        in += TBitPlanes::kPlanes;
        line += valuesPerLine;
      }
    }
  }
}

std::string CommaText(std::span<const std::uint8_t> values) {
  std::string text;
  for (const std::uint8_t value : values) {
    text.append(kValueTexts.text[value].data(), kValueText);
  }
  if (!text.empty()) {
    text.pop_back();
  }
  return text;
}

}  // namespace zeltra

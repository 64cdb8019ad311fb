#include "convert/column_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace zeltra {

namespace {
// Text handed to the file at a time; the file still comes into being only once the
// whole picture has been encoded.
constexpr std::size_t kTextChunk = 256 * 1024;
// "0xNN," is the longest piece of text one value adds, and a group adds three.
constexpr std::size_t kValueText = 5;
constexpr std::size_t kGroupText = kValueText * TBitPlanes::kPlanes;
// A value's text is copied as eight bytes, the three after its comma being overwritten
// by what follows; the buffer has that much room beyond its end.
constexpr std::size_t kValueCopy = 8;

using TValueText = std::array<char, kValueCopy>;

constexpr std::array<TValueText, 256> kValueTexts = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<TValueText, 256> texts{};
  for (std::size_t v = 0; v < texts.size(); ++v) {
    texts[v] = {'0', 'x', kDigits[v >> 4U], kDigits[v & 0xFU], ',', 0, 0, 0};
  }
  return texts;
}();

char* PutValue(char* out, std::uint8_t value) {
  std::memcpy(out, kValueTexts[value].data(), kValueCopy);
  return out + kValueText;
}

// Collects text and hands it on in chunks.
class TTextBuffer {
 public:
  explicit TTextBuffer(const std::function<void(std::span<const char>)>& sink)
      : sink_(sink), buffer_(std::make_unique_for_overwrite<char[]>(kTextChunk + kValueCopy)) {}

  [[nodiscard]] std::size_t Room() const { return kTextChunk - used_; }
  [[nodiscard]] char* End() const { return buffer_.get() + used_; }
  void Advance(std::size_t count) { used_ += count; }
  void DropLast() { --used_; }
  void Flush() {
    if (used_ > 0) {
      sink_(std::span<const char>(buffer_.get(), used_));
      used_ = 0;
    }
  }

 private:
  const std::function<void(std::span<const char>)>& sink_;
  std::unique_ptr<char[]> buffer_;  // left uninitialised: only what is written is touched
  std::size_t used_ = 0;
};

void WriteLineEnd(TTextBuffer& text) {
  if (text.Room() < 2) {
    text.Flush();
  }
  std::memcpy(text.End(), "\r\n", 2);
  text.Advance(2);
}

// The lines of one picture. Tile by tile, so that the bytes of a tile's columns are
// read from cache after its first column has brought them in.
void WritePicture(const TBitPlanes& planes, TTextBuffer& text) {
  const auto groups = static_cast<std::size_t>(planes.GroupCount());
  if (groups == 0) {
    // Columns of fewer than eight rows: empty lines.
    for (std::int32_t x = 0; x < planes.Width(); ++x) {
      WriteLineEnd(text);
    }
    return;
  }
  for (std::int32_t t = 0; t < planes.TileCount(); ++t) {
    const std::uint8_t* tile = planes.Tile(t).data();
    const auto tileWidth = static_cast<std::size_t>(planes.TileWidth(t));
    const std::size_t groupStride = TBitPlanes::kPlanes * tileWidth;
    for (std::size_t column = 0; column < tileWidth; ++column) {
      std::size_t g = 0;
      while (g < groups) {
        const std::size_t batch = std::min(groups - g, text.Room() / kGroupText);
        if (batch == 0) {
          text.Flush();
          continue;
        }
        char* out = text.End();
        for (std::size_t i = g; i < g + batch; ++i) {
          const std::uint8_t* red = tile + i * groupStride + column;
          out = PutValue(out, red[0]);
          out = PutValue(out, red[tileWidth]);
          out = PutValue(out, red[2 * tileWidth]);
        }
        text.Advance(batch * kGroupText);
        g += batch;
      }
      text.DropLast();  // the comma after the last value
      WriteLineEnd(text);
    }
  }
}
}  // namespace

void TDisplayData::AppendColumns(const TBitPlanes& planes) {
  const auto valuesPerLine = static_cast<std::size_t>(planes.GroupCount()) * TBitPlanes::kPlanes;
  if (count_ > 0 && valuesPerLine != valuesPerLine_) {
    throw std::logic_error("display data lines of different lengths");
  }
  valuesPerLine_ = valuesPerLine;
  if (planes.Width() > 0) {
    pictures_.push_back(planes);
    count_ += static_cast<std::size_t>(planes.Width());
  }
}

void TDisplayData::WriteText(const std::function<void(std::span<const char>)>& sink) const {
  TTextBuffer text(sink);
  for (const TBitPlanes& planes : pictures_) {
    WritePicture(planes, text);
  }
  text.Flush();
}

void EncodeColumns(TDisplayData& lines, const TBitmap& bitmap) { lines.AppendColumns(bitmap.Planes()); }

}  // namespace zeltra

#include "convert/column_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "base/chunk_writer.h"
#include "convert/display_data_format.h"

namespace zeltra {

namespace {
static_assert(kValuesPerGroup == TBitPlanes::kPlanes, "a group's values are its planes");
// A value's text is copied as eight bytes, the three after its comma being overwritten
// by what follows or left in the chunk writer's slack.
constexpr std::size_t kValueCopy = 8;
static_assert(kValueCopy - kValueBytes <= TChunkWriter::kSlack);

using TValueCopy = std::array<std::uint8_t, kValueCopy>;

constexpr std::array<TValueCopy, 256> kValueCopies = [] {
  std::array<TValueCopy, 256> copies{};
  for (std::size_t v = 0; v < copies.size(); ++v) {
    const auto text = ValueText(static_cast<std::uint8_t>(v));
    std::copy(text.begin(), text.end(), copies[v].begin());
    copies[v][kValueTextBytes] = kValueDelimiter;
  }
  return copies;
}();

std::uint8_t* PutValue(std::uint8_t* out, std::uint8_t value) {
  std::memcpy(out, kValueCopies[value].data(), kValueCopy);
  return out + kValueBytes;
}

void WriteLineEnd(TChunkWriter& text) {
  std::copy(kLineEnd.begin(), kLineEnd.end(), text.Reserve(kLineEnd.size()));
  text.Commit(kLineEnd.size());
}

// The lines of the picture. Tile by tile, so that the bytes of a tile's columns are
// read from cache after its first column has brought them in.
void WritePicture(const TBitPlanes& planes, TChunkWriter& text) {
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
        const std::size_t batch = std::min(groups - g, text.Room() / kGroupBytes);
        if (batch == 0) {
          text.Flush();
          continue;
        }
        std::uint8_t* out = text.Reserve(batch * kGroupBytes);
        for (std::size_t i = g; i < g + batch; ++i) {
          const std::uint8_t* red = tile + i * groupStride + column;
          out = PutValue(out, red[0]);
          out = PutValue(out, red[tileWidth]);
          out = PutValue(out, red[2 * tileWidth]);
        }
        text.Commit(batch * kGroupBytes);
        g += batch;
      }
      text.Drop(sizeof kValueDelimiter);  // the comma after the last value
      WriteLineEnd(text);
    }
  }
}
}  // namespace

void TDisplayData::Assign(const TBitPlanes& planes) { planes_ = planes; }

void TDisplayData::WriteText(const TByteSink& sink, TChunkWriter::TBuffers buffers) const {
  TChunkWriter text(sink, std::move(buffers));
  WritePicture(planes_, text);
  text.Flush();
}

std::uint64_t TDisplayData::TextBytes() const {
  // A picture that can be decoded has lines far below 2^64 bytes.
  return static_cast<std::uint64_t>(Count()) * LineBytes(static_cast<std::uint64_t>(planes_.GroupCount())).value_or(0);
}

void EncodeColumns(TDisplayData& lines, const TBitmap& bitmap) { lines.Assign(bitmap.Planes()); }

}  // namespace zeltra

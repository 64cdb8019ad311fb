#include "io/bmp_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "convert/bmp_decoder.h"
#include "io/files.h"
#include "io/threads.h"
#include "io/thresholds.h"
#include "platform/platform.h"

namespace zeltra {

namespace {
// The buffer of the headers' reader where the pixel data are read again from their
// offset: the headers and colour table of almost every file, in one read.
constexpr std::size_t kHeaderBufferBytes = 4096;

// The rows in two halves, each read at its offset and decoded by a thread of its own:
// reading the file costs as much as decoding it, and both halves of both go at once.
// The halves meet on a boundary of groups, so that no byte of the planes is painted
// by both.
void DecodeRowsOnTwoThreads(platform::TInputFile& file, const TBmpFound& found, TBitPlanes& planes) {
  const std::int32_t height = planes.Height();
  const std::int32_t topRows =
      (height / 2 + TBitPlanes::kRowsPerGroup / 2) / TBitPlanes::kRowsPerGroup * TBitPlanes::kRowsPerGroup;
  const std::int32_t split = found.rows->bottomUp ? height - topRows : topRows;
  RunOnTwoThreads([&] { ReadStoredRows(file, found, 0, split, planes); },
                  [&] { ReadStoredRows(file, found, split, height, planes); });
}
}  // namespace

TBitmap LoadBmpFile(const std::u16string& path) {
  platform::TInputFile file(path);
  // A regular file's pixel data are read again from their offset by the reader that
  // suits them; a pipe's go on from the headers' reader.
  const bool readsAt = file.ReadsAt();
  TByteReader headers(file, readsAt ? kHeaderBufferBytes : TByteReader::kBufferSize);
  const std::optional<TBmpFound> found = DecodeBmp(headers);
  if (!found) {
    return {};
  }
  TBitPlanes planes(found->header.width, found->header.height);
  if (found->paintsAll && planes.ByteCount() >= thresholds::kPopulateFromBytes) {
    PopulatePagesOnTwoThreads(planes.Memory());
  }
  if (found->rows && readsAt && planes.ByteCount() >= thresholds::kTwoThreadDecodeFromBytes) {
    DecodeRowsOnTwoThreads(file, *found, planes);
  } else if (readsAt) {
    TReadAheadFile pixels(file, headers.Position());
    ReadThrough(pixels, [&](TByteReader& reader) {
      reader.SetLimit(headers.Allowance());
      ReadBmpPixels(reader, *found, planes);
    });
  } else {
    ReadBmpPixels(headers, *found, planes);
  }
  return {std::move(planes), found->header.bitCount, found->header.compression};
}

}  // namespace zeltra

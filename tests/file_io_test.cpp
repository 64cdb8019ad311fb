// Reading and writing files on a second thread: the reader over lent pieces gives what
// it gives over memory, the chunk writer keeps a handed piece while the next is filled,
// and the files read ahead and written behind hold exactly the bytes of plain ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/chunk_writer.h"
#include "base/errors.h"
#include "base/text.h"
#include "convert/bitmap.h"
#include "convert/byte_reader.h"
#include "convert/column_encoder.h"
#include "io/bmp_file.h"
#include "io/files.h"
#include "io/threads.h"
#include "io/thresholds.h"
#include "test_support.h"

namespace zeltra::test {
namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) {
    byte = static_cast<std::uint8_t>(random());
  }
  return bytes;
}

// Lends the bytes in pieces of the sizes given, in turn, each in a buffer of its own
// with the headroom before it; the last piece handed is overwritten with junk when the
// next is asked for, as a source reusing its buffers would.
class TLendingSource final : public TPieceSource {
 public:
  TLendingSource(std::span<const std::uint8_t> bytes, std::vector<std::size_t> sizes)
      : bytes_(bytes), sizes_(std::move(sizes)) {}
  std::span<std::uint8_t> LendPiece() override {
    std::fill(piece_.begin(), piece_.end(), std::uint8_t{0xEE});
    const std::size_t size = std::min(sizes_[next_++ % sizes_.size()], bytes_.size() - offset_);
    piece_.assign(kLendHeadroom + size, 0xEE);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_), size, piece_.begin() + kLendHeadroom);
    offset_ += size;
    return std::span(piece_).subspan(kLendHeadroom);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::vector<std::size_t> sizes_;
  std::size_t next_ = 0;
  std::size_t offset_ = 0;
  std::vector<std::uint8_t> piece_;
};

// Every kind of read the decoders make, in a fixed mix, with a limit set part way;
// what the reader gave, in order. After each read the reader's position must be the
// count of bytes taken (a skip's too), and right after the limit its allowance the limit.
std::vector<std::uint8_t> ReadMix(TByteReader& reader) {
  std::vector<std::uint8_t> got;
  // A skip puts its count into what was got: the bytes skipped and those counts.
  std::uint64_t skipped = 0;
  std::uint64_t counts = 0;
  std::uint8_t byte = 0;
  for (int round = 0; round < 400; ++round) {
    EXPECT_EQ(reader.Position(), got.size() - counts + skipped) << "round " << round;
    if (round == 300) {
      reader.SetLimit(5000);
      EXPECT_EQ(reader.Allowance(), 5000U);
    }
    switch (round % 5) {
      case 0:
        if (reader.ReadByte(byte)) {
          got.push_back(byte);
        }
        break;
      case 1: {
        // As the decoders take pixels: piece by piece until the count is had, each piece
        // whole units, at least one while the data allow.
        const auto unit = static_cast<std::size_t>(round % 4 + 1);
        std::size_t left = static_cast<std::size_t>(round % 13 + 1) * unit;
        while (left > 0) {
          const std::span<const std::uint8_t> piece = reader.Borrow(left, unit);
          if (piece.empty()) {
            break;
          }
          EXPECT_TRUE(piece.size() % unit == 0 || piece.size() < unit);
          got.insert(got.end(), piece.begin(), piece.end());
          left -= std::min(left, piece.size());
          if (piece.size() < unit) {
            break;
          }
        }
        break;
      }
      case 2: {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(round % 37));
        out.resize(reader.ReadUpTo(out));
        got.insert(got.end(), out.begin(), out.end());
        break;
      }
      case 3: {
        const std::uint64_t count = reader.SkipUpTo(static_cast<std::uint64_t>(round % 7));
        got.push_back(static_cast<std::uint8_t>(count));
        skipped += count;
        ++counts;
        break;
      }
      default: {
        std::vector<std::uint8_t> out(1000);
        out.resize(reader.ReadUpTo(out));
        got.insert(got.end(), out.begin(), out.end());
        break;
      }
    }
  }
  return got;
}

TEST(LentPieces, TheReaderGivesWhatItGivesOverMemoryForAnyPieceSizes) {
  const std::vector<std::uint8_t> bytes = RandomBytes(20000, 1);
  TMemorySource memory(bytes);
  TByteReader memoryReader(memory);
  const std::vector<std::uint8_t> expected = ReadMix(memoryReader);
  const std::vector<std::vector<std::size_t>> cases{{1}, {2}, {3}, {1, 2, 3, 5}, {7, 4096}, {20000}, {100000}};
  for (const std::vector<std::size_t>& sizes : cases) {
    TLendingSource source(bytes, sizes);
    TByteReader reader(source);
    EXPECT_EQ(ReadMix(reader), expected) << "first piece size " << sizes.front();
  }
}

TEST(ChunkWriter, HandedPiecesStayUnchangedUntilTheSinkHasReturnedFromCountLessOneMoreCalls) {
  const std::vector<std::uint8_t> bytes = RandomBytes(9 * TChunkWriter::kCapacity + 12345, 2);
  for (const std::size_t count : {std::size_t{2}, std::size_t{4}, TWriteBehindFile::kBuffers}) {
    std::vector<std::uint8_t> joined;
    // The pieces still held, with copies of what they said when handed.
    std::deque<std::pair<std::span<const std::uint8_t>, std::vector<std::uint8_t>>> held;
    TChunkWriter writer(
        [&](std::span<const std::uint8_t> piece) {
          for (const auto& [span, copy] : held) {
            EXPECT_TRUE(std::equal(span.begin(), span.end(), copy.begin(), copy.end())) << count;
          }
          joined.insert(joined.end(), piece.begin(), piece.end());
          held.emplace_back(piece, std::vector<std::uint8_t>(piece.begin(), piece.end()));
          if (held.size() == count) {
            held.pop_front();  // its buffer is filled next, after this call returns
          }
        },
        {.count = count});
    for (std::size_t at = 0; at < bytes.size(); at += 1000) {
      writer.Append(std::span(bytes).subspan(at, std::min<std::size_t>(1000, bytes.size() - at)));
    }
    writer.Flush();
    EXPECT_EQ(joined, bytes) << count;
  }
}

class FileThreads : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zeltra-file-io-" + std::to_string(std::random_device()()) + "-" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  [[nodiscard]] std::u16string Path(const std::string& name) const { return Widen((dir_ / name).string()); }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  [[nodiscard]] std::vector<std::uint8_t> Contents(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
};

TEST_F(FileThreads, AFileReadAheadGivesItsBytesWhateverItsSize) {
  constexpr std::size_t kPiece = TReadAheadFile::kPieceBytes;
  // Below the threshold, at whole pieces (an empty last piece), and beyond the pieces
  // held at once.
  const std::vector<std::size_t> sizes{0, 1000, 2 * kPiece - 1, 2 * kPiece, 3 * kPiece, 9 * kPiece + 77};
  for (const std::size_t size : sizes) {
    const std::vector<std::uint8_t> bytes = RandomBytes(size, static_cast<unsigned>(size));
    Write("in.bin", bytes);
    TReadAheadFile file(Path("in.bin"));
    EXPECT_EQ(file.LendsPieces(), size >= thresholds::kReadAheadFromBytes) << size;
    EXPECT_EQ(file.Size(), size);
    ReadThrough(file, [&](TByteReader& reader) {
      EXPECT_EQ(reader.Mode(), file.LendsPieces() ? TByteReader::rmLent : TByteReader::rmBuffered);
      std::vector<std::uint8_t> got(size + 10);
      got.resize(reader.ReadUpTo(got));
      EXPECT_EQ(got, bytes) << size;
    });
  }
}

TEST_F(FileThreads, AReaderLeftPartWayStopsTheThread) {
  Write("in.bin", RandomBytes(20 * TReadAheadFile::kPieceBytes, 3));
  TReadAheadFile file(Path("in.bin"));
  TByteReader reader(static_cast<TPieceSource&>(file));
  EXPECT_EQ(reader.SkipUpTo(TReadAheadFile::kPieceBytes + 5), TReadAheadFile::kPieceBytes + 5);
  // Destroyed here with most of the file unread: the thread must end, not wait.
}

// Enough pixels for the planes to pass a mebibyte, so that the file is read and decoded
// in two halves; 3203 rows split inside a group and leave three below the last one, and
// 1003 columns end inside a tile.
TEST_F(FileThreads, APictureOfStoredPixelsDecodedOnTwoThreadsIsThePictureStored) {
  const TPicture picture = SamplePicture(1003, 3203);
  const std::string expected = ExpectedDisplayData(picture);
  for (const TBmpVariant& variant : LosslessVariants()) {
    Write("in.bmp", EncodeBmp(picture, variant.options));
    const TBitmap bitmap = LoadBmpFile(Path("in.bmp"));
    TDisplayData lines;
    EncodeColumns(lines, bitmap);
    EXPECT_EQ(TextOf(lines), expected) << variant.name;
  }
}

// A file that does not hold all its rows is decoded on one thread, as from memory: the
// rows it lacks take the colour of zero bytes.
TEST_F(FileThreads, ALargeFileCutShortIsDecodedAsTheSameBytesInMemory) {
  const std::vector<std::uint8_t> file = EncodeBmp(SamplePicture(1003, 3203), {.storage = TStorage::bits24});
  for (const std::size_t cut : {std::size_t{1}, std::size_t{3010}, file.size() / 2}) {
    const std::vector<std::uint8_t> bytes(file.begin(), file.end() - static_cast<std::ptrdiff_t>(cut));
    Write("in.bmp", bytes);
    const TBitmap bitmap = LoadBmpFile(Path("in.bmp"));
    TDisplayData lines;
    EncodeColumns(lines, bitmap);
    EXPECT_EQ(TextOf(lines), DisplayDataOf(bytes)) << cut;
  }
}

// A file that holds all its rows but whose image-size field lets fewer through is
// decoded on one thread, as from memory: the limit ends the data where the field says.
// 1024 x 2800 passes a mebibyte of planes, so that only the limit stops the two threads.
TEST_F(FileThreads, ABitFieldPictureWithASmallImageSizeIsDecodedAsTheSameBytesInMemory) {
  const TPicture picture = SamplePicture(1024, 2800);
  ASSERT_GE(TBitPlanes(1024, 2800).ByteCount(), thresholds::kTwoThreadDecodeFromBytes);
  for (const TBmpVariant& variant : LosslessVariants()) {
    const TStorage storage = variant.options.storage;
    if (storage != TStorage::bits16BitFields && storage != TStorage::bits32BitFields) {
      continue;
    }
    std::vector<std::uint8_t> bytes = EncodeBmp(picture, variant.options);
    // The info header's image-size field: a third of the rows and part of the next.
    constexpr std::size_t kImageSizeField = 14 + 20;
    const std::uint32_t rowBytes = storage == TStorage::bits16BitFields ? 2 * 1024 : 4 * 1024;
    const std::uint32_t imageSize = rowBytes * 933 + 6;
    for (std::size_t i = 0; i < 4; ++i) {
      bytes[kImageSizeField + i] = static_cast<std::uint8_t>(imageSize >> (8 * i));
    }
    Write("in.bmp", bytes);
    TDisplayData lines;
    EncodeColumns(lines, LoadBmpFile(Path("in.bmp")));
    const std::string fromMemory = DisplayDataOf(bytes);
    EXPECT_NE(fromMemory, ExpectedDisplayData(picture)) << variant.name;
    EXPECT_EQ(TextOf(lines), fromMemory) << variant.name;
  }
}

// Every thread refused while the object lives: the work done in place instead.
class TThreadsRefused {
 public:
  TThreadsRefused() { TThread::SetThreadsRefused(true); }
  ~TThreadsRefused() { TThread::SetThreadsRefused(false); }
  TThreadsRefused(const TThreadsRefused&) = delete;
  TThreadsRefused& operator=(const TThreadsRefused&) = delete;
};

TEST_F(FileThreads, WithoutThreadsTheFilesAndPicturesAreTheSame) {
  const TThreadsRefused refused;
  const std::vector<std::uint8_t> bytes = RandomBytes(5 * TReadAheadFile::kPieceBytes + 3, 6);
  Write("in.bin", bytes);
  {
    TReadAheadFile file(Path("in.bin"));
    ASSERT_TRUE(file.LendsPieces());
    TByteReader reader(static_cast<TPieceSource&>(file));
    std::vector<std::uint8_t> got(bytes.size() + 10);
    got.resize(reader.ReadUpTo(got));
    EXPECT_EQ(got, bytes);
  }
  WriteOutputFile(Path("out.bin"), bytes.size(), [&bytes](const TByteSink& sink, TChunkBuffers buffers) {
    EXPECT_EQ(buffers.count, 1U);
    TChunkWriter writer(sink, std::move(buffers));
    writer.Append(bytes);
    writer.Flush();
  });
  EXPECT_EQ(Contents("out.bin"), bytes);

  const TPicture picture = SamplePicture(1003, 3203);
  Write("in.bmp", EncodeBmp(picture, {.storage = TStorage::bits24}));
  TDisplayData lines;
  EncodeColumns(lines, LoadBmpFile(Path("in.bmp")));
  EXPECT_EQ(TextOf(lines), ExpectedDisplayData(picture));
}

TEST(Threads, TwoThreadsRaiseTheFirstsErrorElseTheSeconds) {
  for (const bool refused : {false, true}) {
    TThread::SetThreadsRefused(refused);
    int done = 0;
    RunOnTwoThreads([&] { done += 1; }, [] {});
    EXPECT_EQ(done, 1);
    EXPECT_THROW(RunOnTwoThreads([] { Raise(EReadError()); }, [] { Raise(EInvalidGraphic()); }), EReadError);
    EXPECT_THROW(RunOnTwoThreads([] {}, [] { Raise(EInvalidGraphic()); }), EInvalidGraphic);
  }
  TThread::SetThreadsRefused(false);
}

// The bytes of an open file from an offset on, read ahead or as they come.
TEST_F(FileThreads, AFileReadAheadFromAnOffsetGivesTheBytesFromThere) {
  for (const std::size_t size : {std::size_t{5000}, 3 * TReadAheadFile::kPieceBytes + 11}) {
    const std::vector<std::uint8_t> bytes = RandomBytes(size, static_cast<unsigned>(size));
    Write("in.bin", bytes);
    platform::TInputFile file(Path("in.bin"));
    constexpr std::size_t kOffset = 1234;
    TReadAheadFile ahead(file, kOffset);
    EXPECT_EQ(ahead.Size(), size - kOffset);
    ReadThrough(ahead, [&](TByteReader& reader) {
      std::vector<std::uint8_t> got(size);
      got.resize(reader.ReadUpTo(got));
      EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + kOffset, bytes.end())) << size;
      EXPECT_EQ(got.size(), size - kOffset);
    });
  }
}

TEST_F(FileThreads, AMissingFileIsAnOpenError) { EXPECT_THROW(TReadAheadFile file(Path("missing.bin")), EFOpenError); }

TEST_F(FileThreads, AFileWrittenBehindHoldsEveryPieceInOrder) {
  for (const std::size_t size : {std::size_t{1000}, std::size_t{20 * TChunkWriter::kCapacity + 999}}) {
    const std::vector<std::uint8_t> bytes = RandomBytes(size, 4);
    {
      TWriteBehindFile file(Path("out.bin"), size);
      EXPECT_EQ(file.Buffers().count, size >= thresholds::kWriteBehindFromBytes ? TWriteBehindFile::kBuffers : 1U);
      TChunkWriter writer([&file](std::span<const std::uint8_t> piece) { file.Write(piece); }, file.Buffers());
      writer.Append(bytes);
      writer.Flush();
      file.Finish();
    }
    EXPECT_EQ(Contents("out.bin"), bytes) << size;
  }
}

#ifndef _WIN32
TEST_F(FileThreads, AFullDiskIsAWriteErrorFromTheWriteAfterOrTheFinish) {
  const std::vector<std::uint8_t> bytes = RandomBytes(6 * TChunkWriter::kCapacity, 5);
  TWriteBehindFile file(u"/dev/full", bytes.size());
  ASSERT_EQ(file.Buffers().count, TWriteBehindFile::kBuffers);
  EXPECT_THROW(
      {
        TChunkWriter writer([&file](std::span<const std::uint8_t> piece) { file.Write(piece); }, file.Buffers());
        writer.Append(bytes);
        writer.Flush();
        file.Finish();
      },
      EWriteError);
}
#endif

}  // namespace
}  // namespace zeltra::test

// Files read and written by a second thread while the program works on the bytes: the
// input read ahead while it is decoded, the output written while the next piece of it
// is made. Small files and pipes are read and written as they come, without a thread.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "base/byte_source.h"
#include "base/chunk_writer.h"
#include "platform/platform.h"

namespace zeltra {

// An input file whose pieces a second thread reads while the reader takes the ones
// before. Only a regular file of some size is read ahead: a pipe or a device might
// never end, and the thread could not be stopped. A read error reaches the reader where
// it takes the piece that failed, as EReadError, exactly as if it had read it itself.
class TReadAheadFile final : public TByteSource {
 public:
  // The pieces read ahead of the one being decoded, in one block of huge pages where the
  // system has them (a fault on each small page of fresh memory costs more than the
  // read). The thread, once the pieces are full, waits until half of them are free:
  // one wake-up per two pieces, not one per piece.
  static constexpr std::size_t kSlotBytes = 512 * 1024;
  static constexpr std::size_t kPieces = 4;
  static constexpr std::size_t kPieceBytes = kSlotBytes - kLendHeadroom;
  // Smaller files are read as they come: a thread costs more than it saves there.
  static constexpr std::uint64_t kMinFileBytes = 2 * kSlotBytes;

  // Raises EFOpenError as platform::TInputFile does.
  explicit TReadAheadFile(const std::u16string& path);
  ~TReadAheadFile() override;
  TReadAheadFile(const TReadAheadFile&) = delete;
  TReadAheadFile& operator=(const TReadAheadFile&) = delete;

  std::size_t Read(std::span<std::uint8_t> buffer) override;
  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }
  [[nodiscard]] bool LendsPieces() const override { return worker_.joinable(); }
  std::span<std::uint8_t> LendPiece() override;
  // While the thread reads ahead, it reads at offsets too, so that other readers may.
  [[nodiscard]] bool ReadsAt() const override { return LendsPieces(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    return file_.ReadAt(offset, buffer);
  }

 private:
  struct TPiece {
    std::size_t bytes = 0;
    std::exception_ptr error;
  };
  void ReadPieces();
  [[nodiscard]] std::uint8_t* PieceData(std::size_t index) const;

  platform::TInputFile file_;
  std::optional<std::uint64_t> size_;
  std::shared_ptr<std::uint8_t[]> memory_;
  std::array<TPiece, kPieces> pieces_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  // Pieces are filled and lent in turn: filled_ counts those read, taken_ those lent to
  // the reader, released_ those it is done with (all but the last lent).
  std::uint64_t filled_ = 0;
  std::uint64_t taken_ = 0;
  std::uint64_t released_ = 0;
  bool workerWaiting_ = false;
  bool readerWaiting_ = false;
  bool stop_ = false;
  bool ended_ = false;            // the reader has taken the last piece, or the error
  std::uint64_t readOffset_ = 0;  // the thread's own
  std::thread worker_;
};

// A sink that writes an output file on a second thread while the pieces after it are
// made: it keeps the pieces it is handed in a ring of buffers (those of the TChunkWriter
// that Buffers() describes), so that the maker fills one while others are written. As
// for reading, each side that has to wait waits until half the ring has moved.
// A write error comes out of the next call or Finish(), as EWriteError from the file.
class TWriteBehindFile {
 public:
  // As many of the chunk writer's buffers as one huge page holds.
  static constexpr std::size_t kBuffers = (std::size_t{2} << 20U) / TChunkWriter::kStride;
  static_assert(kBuffers >= 4);
  // Smaller outputs are written as they come.
  static constexpr std::uint64_t kMinOutputBytes = 1024 * 1024;

  // Creates the file (EFCreateError as platform::TOutputFile does); `bytes` is the size
  // that will be written, which decides whether a thread writes.
  TWriteBehindFile(const std::u16string& path, std::uint64_t bytes);
  ~TWriteBehindFile();
  TWriteBehindFile(const TWriteBehindFile&) = delete;
  TWriteBehindFile& operator=(const TWriteBehindFile&) = delete;

  // Writes the piece, or queues it for the thread.
  void Write(std::span<const std::uint8_t> bytes);
  // Waits until everything is written; raises the write's error, if one came.
  void Finish();
  // The buffers a TChunkWriter feeding this file must use.
  [[nodiscard]] TChunkWriter::TBuffers Buffers() const;

 private:
  void WritePieces();

  platform::TOutputFile file_;
  std::shared_ptr<std::uint8_t[]> memory_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<std::span<const std::uint8_t>, kBuffers> queue_{};
  std::size_t head_ = 0;   // the oldest piece not yet written
  std::size_t count_ = 0;  // the pieces queued, the one being written among them
  bool finishing_ = false;
  bool writerWaiting_ = false;
  bool makerWaiting_ = false;  // in Write() or Finish()
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread worker_;
};

}  // namespace zeltra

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
#include "platform/platform.h"

namespace zeltra {

// An input file whose pieces a second thread reads while the reader takes the ones
// before. Only a regular file of some size is read ahead: a pipe or a device might
// never end, and the thread could not be stopped. A read error reaches the reader where
// it takes the piece that failed, as EReadError, exactly as if it had read it itself.
class TReadAheadFile final : public TByteSource {
 public:
  // The pieces and how many are read ahead of the one being decoded; together they
  // take what the reader's own buffer would take four times.
  static constexpr std::size_t kPieceBytes = 256 * 1024;
  static constexpr std::size_t kPieces = 4;
  // Smaller files are read as they come: a thread costs more than it saves there.
  static constexpr std::uint64_t kMinFileBytes = 2 * kPieceBytes;

  // Raises EFOpenError as platform::TInputFile does.
  explicit TReadAheadFile(const std::u16string& path);
  ~TReadAheadFile() override;
  TReadAheadFile(const TReadAheadFile&) = delete;
  TReadAheadFile& operator=(const TReadAheadFile&) = delete;

  std::size_t Read(std::span<std::uint8_t> buffer) override;
  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }
  [[nodiscard]] bool LendsPieces() const override { return worker_.joinable(); }
  std::span<std::uint8_t> LendPiece() override;

 private:
  struct TPiece {
    std::size_t bytes = 0;
    std::exception_ptr error;
  };
  void ReadPieces();
  [[nodiscard]] std::uint8_t* PieceData(std::size_t index) const;

  platform::TInputFile file_;
  std::optional<std::uint64_t> size_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // left uninitialised, as the reader's own
  std::array<TPiece, kPieces> pieces_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  // Pieces are filled and lent in turn: filled_ counts those read, taken_ those lent to
  // the reader, released_ those it is done with (all but the last lent).
  std::uint64_t filled_ = 0;
  std::uint64_t taken_ = 0;
  std::uint64_t released_ = 0;
  bool stop_ = false;
  bool ended_ = false;  // the reader has taken the last piece, or the error
  std::thread worker_;
};

// A sink that writes an output file on a second thread while the pieces after it are
// made: it keeps the piece it is handed until the next call (a TChunkWriter of
// kBuffers buffers), so that the maker fills one buffer while the other is written.
// A write error comes out of the next call or Finish(), as EWriteError from the file.
class TWriteBehindFile {
 public:
  static constexpr std::size_t kBuffers = 2;
  // Smaller outputs are written as they come.
  static constexpr std::uint64_t kMinOutputBytes = 1024 * 1024;

  // Creates the file (EFCreateError as platform::TOutputFile does); `bytes` is the size
  // that will be written, which decides whether a thread writes.
  TWriteBehindFile(const std::u16string& path, std::uint64_t bytes);
  ~TWriteBehindFile();
  TWriteBehindFile(const TWriteBehindFile&) = delete;
  TWriteBehindFile& operator=(const TWriteBehindFile&) = delete;

  // Writes the piece, or hands it to the thread after the one before is written.
  void Write(std::span<const std::uint8_t> bytes);
  // Waits until everything is written; raises the write's error, if one came.
  void Finish();
  // The number of buffers a TChunkWriter feeding this file must have.
  [[nodiscard]] std::size_t Buffers() const { return worker_.joinable() ? kBuffers : 1; }

 private:
  void WritePieces();
  void WaitWritten(std::unique_lock<std::mutex>& lock);

  platform::TOutputFile file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::span<const std::uint8_t> pending_;
  bool busy_ = false;  // pending_ holds a piece not yet written
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread worker_;
};

}  // namespace zeltra

// The programs' only contact with files: every input is opened and read, every output
// created (or replaced) and written, through the few functions here. A large file is
// read ahead by a second thread while the program decodes it, a large output written
// behind while the next piece of it is made; small files and pipes as they come.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/byte_source.h"
#include "base/chunk_writer.h"
#include "convert/byte_reader.h"
#include "io/threads.h"
#include "platform/platform.h"

namespace zeltra {

class TReadAheadFile;

// Opens the input file (EFOpenError) and hands `read` a reader of it, read ahead where it
// is a regular file of some size. The file is open only during the call.
void ReadInputFile(const std::u16string& path, const std::function<void(TByteReader& reader)>& read);

// A whole file's bytes, in memory from platform::AllocateZeroed: a large file (a font of
// some megabytes) lies in huge pages, whose few faults cost less than reading it.
class TFileBytes {
 public:
  [[nodiscard]] std::span<const std::uint8_t> Bytes() const { return {block_.get(), size_}; }

 private:
  friend TFileBytes ReadWholeInputFile(const std::u16string& path, std::size_t limit,
                                       const std::function<void()>& tooLarge);
  // Room for `capacity` bytes, the `size_` read so far kept (EOutOfMemory where there is none).
  void Reserve(std::size_t capacity);

  std::shared_ptr<std::uint8_t[]> block_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// The whole input file's bytes (EFOpenError as ReadInputFile); `tooLarge` raises, once
// more than `limit` bytes have come, without the rest being read.
TFileBytes ReadWholeInputFile(const std::u16string& path, std::size_t limit, const std::function<void()>& tooLarge);

// Hands `read` a reader of the file: of its lent pieces, or of the file as it comes.
void ReadThrough(TReadAheadFile& file, const std::function<void(TByteReader& reader)>& read);

// What a maker of output hands its bytes to, with the buffers its TChunkWriter must use.
using TOutputMaker = std::function<void(const TByteSink& sink, TChunkBuffers buffers)>;

// Creates the output file, or truncates the one there (EFCreateError), and has `make`
// write it; returns once every byte is written (EWriteError where one was not).
// `bytes`, the size that will be written, decides whether a thread writes: 0 where it
// is not known.
void WriteOutputFile(const std::u16string& path, std::uint64_t bytes, const TOutputMaker& make);

// One output file as WriteOutputFile takes it.
struct TOutput {
  std::u16string path;
  std::uint64_t bytes = 0;
  TOutputMaker make;
};

// Several output files, each written as WriteOutputFile writes it, but every one of them
// created (or truncated) first, in order, before a byte of any is written: a file that
// cannot be created (EFCreateError) ends the run with the later ones untouched and the
// earlier ones empty, never with one file written and another not.
void WriteOutputFiles(std::span<const TOutput> outputs);

// An input file of which a second thread reads the pieces while the reader takes the
// ones before. Only a regular file of some size is read ahead: a pipe or a device might
// never end, and the thread could not be stopped. Where no thread can be had, the
// reader reads each piece itself as it takes it. A read error reaches the reader where
// it takes the piece that failed, as EReadError, exactly as if it had read it itself.
class TReadAheadFile final : public TByteSource, public TPieceSource {
 public:
  // The pieces read ahead of the one being decoded, in one block of huge pages where the
  // system has them (a fault on each small page of fresh memory costs more than the
  // read). The thread, once the pieces are full, waits until half of them are free:
  // one wake-up per two pieces, not one per piece.
  static constexpr std::size_t kSlotBytes = 512 * 1024;
  static constexpr std::size_t kPieces = 4;
  static constexpr std::size_t kPieceBytes = kSlotBytes - kLendHeadroom;

  // Opens the file: raises EFOpenError as platform::TInputFile does.
  explicit TReadAheadFile(const std::u16string& path);
  // The bytes of an open regular file (ReadsAt()) from `offset` on, read through
  // ReadAt() alone; the file must outlive this object.
  TReadAheadFile(platform::TInputFile& file, std::uint64_t offset);
  ~TReadAheadFile() override;
  TReadAheadFile(const TReadAheadFile&) = delete;
  TReadAheadFile& operator=(const TReadAheadFile&) = delete;

  std::size_t Read(std::span<std::uint8_t> buffer) override;
  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }
  // Whether the file is read ahead: it is then read through LendPiece(), else Read().
  [[nodiscard]] bool LendsPieces() const { return memory_ != nullptr; }
  std::span<std::uint8_t> LendPiece() override;

 private:
  struct TPiece {
    std::size_t bytes = 0;
    std::exception_ptr error;
  };
  void Start();
  // Reads the next piece into its slot.
  [[nodiscard]] TPiece ReadPiece(std::size_t index);
  void ReadPieces();
  [[nodiscard]] std::uint8_t* PieceData(std::size_t index) const;

  std::optional<platform::TInputFile> owned_;
  platform::TInputFile& file_;
  std::uint64_t offset_ = 0;  // the file's first byte of this source
  std::optional<std::uint64_t> size_;
  // Where the file is not read ahead but read from an offset: the bytes from there on.
  std::optional<TRangeSource> range_;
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
  std::uint64_t readOffset_ = 0;  // the thread's own, from offset_ on
  TThread worker_;                // the last member: it stops before the others go
};

// A sink that writes an output file on a second thread while the pieces after it are
// made: it keeps the pieces it is handed in a ring of buffers (those of the TChunkWriter
// that Buffers() describes), so that the maker fills one while others are written. As
// for reading, each side that has to wait waits until half the ring has moved. Where no
// thread can be had, each piece is written as it is handed.
// A write error comes out of the next call or Finish(), as EWriteError from the file.
class TWriteBehindFile {
 public:
  // As many of the chunk writer's buffers as one huge page holds.
  static constexpr std::size_t kBuffers = platform::kHugePageBytes / TChunkWriter::kStride;
  static_assert(kBuffers >= 4);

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
  TThread worker_;
};

}  // namespace zeltra

// The conversion's only contact with files: loading the picture and saving the display
// data. Everything else works on bytes in memory, which is what the browser page builds.
#include "convert/file_io.h"

#include <system_error>
#include <utility>

#include "base/assert.h"
#include "convert/bitmap.h"
#include "convert/bmp_decoder.h"
#include "convert/column_encoder.h"

namespace zeltra {

TReadAheadFile::TReadAheadFile(const std::u16string& path) : file_(path), size_(file_.Size()) {
  if (!size_ || *size_ < kMinFileBytes) {
    return;
  }
  memory_ = platform::AllocateZeroed(kPieces * kSlotBytes);
  if (!memory_) {
    return;  // read as it comes
  }
  try {
    worker_ = std::thread(&TReadAheadFile::ReadPieces, this);
  } catch (const std::system_error&) {
    memory_.reset();  // no thread to be had: read as it comes
  }
}

TReadAheadFile::~TReadAheadFile() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) {
    worker_.join();
  }
}

std::uint8_t* TReadAheadFile::PieceData(std::size_t index) const {
  return memory_.get() + index * kSlotBytes + kLendHeadroom;
}

std::size_t TReadAheadFile::Read(std::span<std::uint8_t> buffer) {
  ZELTRA_ASSERT(!LendsPieces());
  return file_.Read(buffer);
}

void TReadAheadFile::ReadPieces() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (filled_ - released_ == kPieces) {
      workerWaiting_ = true;
      changed_.wait(lock, [this] { return stop_ || filled_ - released_ <= kPieces / 2; });
      workerWaiting_ = false;
    }
    if (stop_) {
      return;
    }
    const auto index = static_cast<std::size_t>(filled_ % kPieces);
    lock.unlock();
    // The piece is free: the reader has given it back and waits for filled_ to pass it.
    TPiece piece;
    try {
      piece.bytes = file_.ReadAt(readOffset_, std::span(PieceData(index), kPieceBytes));
      readOffset_ += piece.bytes;
    } catch (...) {
      piece.error = std::current_exception();
    }
    const bool last = piece.error || piece.bytes < kPieceBytes;
    lock.lock();
    pieces_[index] = std::move(piece);
    ++filled_;
    if (readerWaiting_) {
      changed_.notify_all();
    }
    if (last) {
      return;
    }
  }
}

std::span<std::uint8_t> TReadAheadFile::LendPiece() {
  ZELTRA_ASSERT(LendsPieces());
  if (ended_) {
    return {};
  }
  std::unique_lock lock(mutex_);
  released_ = taken_;
  // Woken only when it may go on: a wake-up that finds nothing to do costs a switch.
  if (workerWaiting_ && filled_ - released_ <= kPieces / 2) {
    changed_.notify_all();
  }
  if (filled_ == taken_) {
    readerWaiting_ = true;
    changed_.wait(lock, [this] { return filled_ > taken_; });
    readerWaiting_ = false;
  }
  const auto index = static_cast<std::size_t>(taken_ % kPieces);
  ++taken_;
  const TPiece& piece = pieces_[index];
  if (piece.error) {
    ended_ = true;
    std::rethrow_exception(piece.error);
  }
  if (piece.bytes < kPieceBytes) {
    ended_ = true;  // the thread has stopped after this one
  }
  return {PieceData(index), piece.bytes};
}

TWriteBehindFile::TWriteBehindFile(const std::u16string& path, std::uint64_t bytes) : file_(path) {
  if (bytes < kMinOutputBytes) {
    return;
  }
  memory_ = platform::AllocateZeroed(kBuffers * TChunkWriter::kStride);
  if (!memory_) {
    return;  // written as it comes
  }
  try {
    worker_ = std::thread(&TWriteBehindFile::WritePieces, this);
  } catch (const std::system_error&) {
    memory_.reset();  // no thread to be had: written as it comes
  }
}

TWriteBehindFile::~TWriteBehindFile() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) {
    worker_.join();
  }
}

TChunkWriter::TBuffers TWriteBehindFile::Buffers() const {
  if (!worker_.joinable()) {
    return {};
  }
  return {.count = kBuffers, .memory = memory_};
}

void TWriteBehindFile::Write(std::span<const std::uint8_t> bytes) {
  if (!worker_.joinable()) {
    file_.Write(bytes);
    return;
  }
  std::unique_lock lock(mutex_);
  // On return the chunk writer fills the buffer of the oldest piece queued when all
  // but this one are: that piece must be written first.
  if (count_ + 2 > kBuffers) {
    makerWaiting_ = true;
    changed_.wait(lock, [this] { return count_ <= kBuffers / 2 || error_; });
    makerWaiting_ = false;
  }
  if (error_) {
    std::rethrow_exception(error_);
  }
  queue_[(head_ + count_) % kBuffers] = bytes;
  ++count_;
  if (writerWaiting_ && count_ >= kBuffers / 2) {
    changed_.notify_all();
  }
}

void TWriteBehindFile::Finish() {
  if (!worker_.joinable()) {
    return;
  }
  std::unique_lock lock(mutex_);
  finishing_ = true;
  changed_.notify_all();
  makerWaiting_ = true;
  changed_.wait(lock, [this] { return count_ == 0 || error_; });
  makerWaiting_ = false;
  if (error_) {
    std::rethrow_exception(error_);
  }
}

void TWriteBehindFile::WritePieces() {
  std::unique_lock lock(mutex_);
  for (;;) {
    writerWaiting_ = true;
    changed_.wait(lock, [this] { return stop_ || count_ >= kBuffers / 2 || (finishing_ && count_ > 0); });
    writerWaiting_ = false;
    if (stop_) {
      return;
    }
    while (count_ > 0) {
      const std::span<const std::uint8_t> bytes = queue_[head_];
      lock.unlock();
      try {
        file_.Write(bytes);
      } catch (...) {
        lock.lock();
        error_ = std::current_exception();
        changed_.notify_all();
        return;  // nothing after a failed piece is written
      }
      lock.lock();
      head_ = (head_ + 1) % kBuffers;
      --count_;
      if (makerWaiting_ && count_ <= kBuffers / 2) {
        changed_.notify_all();
      }
    }
  }
}

namespace {
// Runs first() here and second() on a second thread, or after first() where no thread
// can be had; once both are done, raises what first() raised, else what second() did.
template <typename TFirst, typename TSecond>
void OnTwoThreads(TFirst first, TSecond second) {
  std::exception_ptr secondError;
  const auto runSecond = [&]() noexcept {
    try {
      second();
    } catch (...) {
      secondError = std::current_exception();
    }
  };
  std::thread other;
  try {
    other = std::thread(runSecond);
  } catch (const std::system_error&) {
    // Run below, after the first.
  }
  std::exception_ptr firstError;
  try {
    first();
  } catch (...) {
    firstError = std::current_exception();
  }
  if (other.joinable()) {
    other.join();
  } else {
    runSecond();
  }
  if (firstError) {
    std::rethrow_exception(firstError);
  }
  if (secondError) {
    std::rethrow_exception(secondError);
  }
}

// The rows in two halves, each read at its offset and decoded by a thread of its own:
// reading the file costs as much as decoding it, and both halves of both go at once.
// The halves meet on a boundary of groups, so that no byte of the planes is painted
// by both.
void DecodeRowsOnTwoThreads(TByteSource& file, const TStoredRows& rows, const TPixelLayout& layout,
                            TBitPlanes& planes) {
  const std::int32_t height = planes.Height();
  const std::int32_t topRows =
      (height / 2 + TBitPlanes::kRowsPerGroup / 2) / TBitPlanes::kRowsPerGroup * TBitPlanes::kRowsPerGroup;
  const std::int32_t split = rows.bottomUp ? height - topRows : topRows;
  const auto decode = [&](std::int32_t first, std::int32_t end) {
    TRangeSource range(file, rows.offset + rows.rowBytes * static_cast<std::uint64_t>(first),
                       rows.rowBytes * static_cast<std::uint64_t>(end - first));
    TByteReader reader(range);
    TPlaneWriter writer(planes, rows.bottomUp, first, end);
    ReadStoredPixels(reader, layout, writer);
  };
  OnTwoThreads([&] { decode(0, split); }, [&] { decode(split, height); });
}
}  // namespace

// A large picture of stored pixels is read and decoded in two halves at once, others
// are read ahead while they are decoded (bench/README.md has the figures).
void TBitmap::LoadFromFile(const std::u16string& fileName) {
  TReadAheadFile file(fileName);
  TByteReader reader(file);
  *this = DecodeBmp(reader, &DecodeRowsOnTwoThreads);
}

void TDisplayData::SaveToFile(const std::u16string& fileName) const {
  TWriteBehindFile file(fileName, TextBytes());
  WriteText([&file](std::span<const std::uint8_t> text) { file.Write(text); }, file.Buffers());
  file.Finish();
}

}  // namespace zeltra

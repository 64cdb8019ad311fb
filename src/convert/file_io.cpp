// The conversion's only contact with files: loading the picture and saving the display
// data. Everything else works on bytes in memory, which is what the browser page builds.
#include "convert/file_io.h"

#include <system_error>
#include <utility>

#include "base/assert.h"
#include "convert/bitmap.h"
#include "convert/column_encoder.h"

namespace zeltra {

TReadAheadFile::TReadAheadFile(const std::u16string& path) : file_(path), size_(file_.Size()) {
  if (!size_ || *size_ < kMinFileBytes) {
    return;
  }
  buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kPieces * (kLendHeadroom + kPieceBytes));
  try {
    worker_ = std::thread(&TReadAheadFile::ReadPieces, this);
  } catch (const std::system_error&) {
    // No thread to be had: the file is read as it comes.
    buffer_.reset();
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
  return buffer_.get() + index * (kLendHeadroom + kPieceBytes) + kLendHeadroom;
}

std::size_t TReadAheadFile::Read(std::span<std::uint8_t> buffer) {
  ZELTRA_ASSERT(!LendsPieces());
  return file_.Read(buffer);
}

void TReadAheadFile::ReadPieces() {
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || filled_ - released_ < kPieces; });
      if (stop_) {
        return;
      }
      index = static_cast<std::size_t>(filled_ % kPieces);
    }
    // The piece is free: the reader has given it back and waits for filled_ to pass it.
    TPiece piece;
    try {
      piece.bytes = file_.Read(std::span(PieceData(index), kPieceBytes));
    } catch (...) {
      piece.error = std::current_exception();
    }
    const bool last = piece.error || piece.bytes < kPieceBytes;
    {
      const std::lock_guard lock(mutex_);
      pieces_[index] = std::move(piece);
      ++filled_;
    }
    changed_.notify_all();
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
  changed_.notify_all();
  changed_.wait(lock, [this] { return filled_ > taken_; });
  const auto index = static_cast<std::size_t>(taken_ % kPieces);
  ++taken_;
  TPiece& piece = pieces_[index];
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
  try {
    worker_ = std::thread(&TWriteBehindFile::WritePieces, this);
  } catch (const std::system_error&) {
    // No thread to be had: the pieces are written as they come.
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

void TWriteBehindFile::WaitWritten(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !busy_; });
  if (error_) {
    std::rethrow_exception(error_);
  }
}

void TWriteBehindFile::Write(std::span<const std::uint8_t> bytes) {
  if (!worker_.joinable()) {
    file_.Write(bytes);
    return;
  }
  {
    std::unique_lock lock(mutex_);
    WaitWritten(lock);
    pending_ = bytes;
    busy_ = true;
  }
  changed_.notify_all();
}

void TWriteBehindFile::Finish() {
  if (worker_.joinable()) {
    std::unique_lock lock(mutex_);
    WaitWritten(lock);
  }
}

void TWriteBehindFile::WritePieces() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stop_; });
    if (!busy_) {
      return;
    }
    const std::span<const std::uint8_t> bytes = pending_;
    lock.unlock();
    std::exception_ptr error;
    try {
      file_.Write(bytes);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    busy_ = false;
    error_ = error;
    changed_.notify_all();
    if (error) {
      return;  // nothing after a failed piece is written
    }
  }
}

void TBitmap::LoadFromFile(const std::u16string& fileName) {
  TReadAheadFile file(fileName);
  TByteReader reader(file);
  LoadFromReader(reader);
}

void TDisplayData::SaveToFile(const std::u16string& fileName) const {
  TWriteBehindFile file(fileName, TextBytes());
  WriteText([&file](std::span<const std::uint8_t> text) { file.Write(text); }, file.Buffers());
  file.Finish();
}

}  // namespace zeltra

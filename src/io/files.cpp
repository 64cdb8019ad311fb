#include "io/files.h"

#include <algorithm>
#include <utility>

#include "base/assert.h"
#include "base/errors.h"
#include "io/thresholds.h"

namespace zeltra {

void ReadInputFile(const std::u16string& path, const std::function<void(TByteReader& reader)>& read) {
  TReadAheadFile file(path);
  ReadThrough(file, read);
}

void TFileBytes::Reserve(std::size_t capacity) {
  std::shared_ptr<std::uint8_t[]> block = platform::AllocateZeroed(capacity);
  if (block == nullptr) {
    Raise(EOutOfMemory());
  }
  std::copy_n(block_.get(), size_, block.get());
  block_ = std::move(block);
  capacity_ = capacity;
}

TFileBytes ReadWholeInputFile(const std::u16string& path, std::size_t limit, const std::function<void()>& tooLarge) {
  // The room first made where the file's size is not known (a pipe), and the room past
  // a known size in which the read finds the end (or a file that has grown).
  constexpr std::size_t kReadPieceBytes = 64 * 1024;
  TFileBytes file;
  // Read straight into its room, on this thread: nothing is done beside the reading, so
  // a thread reading ahead would only add a copy.
  platform::TInputFile input(path);
  // Room for the whole of a file of known size at once: no copy as it comes in.
  const std::optional<std::uint64_t> size = input.Size();
  file.Reserve(size && *size <= limit ? static_cast<std::size_t>(*size) + kReadPieceBytes : kReadPieceBytes);
  for (;;) {
    if (file.size_ == file.capacity_) {
      // Doubled: the reading stops just past `limit`, far below an overflow.
      file.Reserve(file.capacity_ * 2);
    }
    const std::size_t got =
        input.Read(std::span<std::uint8_t>(file.block_.get() + file.size_, file.capacity_ - file.size_));
    file.size_ += got;
    if (file.size_ > limit) {
      tooLarge();
    }
    if (got == 0) {
      break;
    }
  }
  return file;
}

void ReadThrough(TReadAheadFile& file, const std::function<void(TByteReader& reader)>& read) {
  if (file.LendsPieces()) {
    TByteReader reader(static_cast<TPieceSource&>(file));
    read(reader);
  } else {
    TByteReader reader(static_cast<TByteSource&>(file));
    read(reader);
  }
}

void WriteOutputFile(const std::u16string& path, std::uint64_t bytes, const TOutputMaker& make) {
  TWriteBehindFile file(path, bytes);
  make([&file](std::span<const std::uint8_t> piece) { file.Write(piece); }, file.Buffers());
  file.Finish();
}

void WriteOutputFiles(std::span<const TOutput> outputs) {
  std::vector<std::unique_ptr<TWriteBehindFile>> files;
  files.reserve(outputs.size());
  for (const TOutput& output : outputs) {
    files.push_back(std::make_unique<TWriteBehindFile>(output.path, output.bytes));
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    TWriteBehindFile& file = *files[i];
    outputs[i].make([&file](std::span<const std::uint8_t> piece) { file.Write(piece); }, file.Buffers());
    file.Finish();
  }
}

TReadAheadFile::TReadAheadFile(const std::u16string& path) : owned_(std::in_place, path), file_(*owned_) { Start(); }

TReadAheadFile::TReadAheadFile(platform::TInputFile& file, std::uint64_t offset) : file_(file), offset_(offset) {
  ZELTRA_ASSERT(file.ReadsAt());
  Start();
}

void TReadAheadFile::Start() {
  const std::optional<std::uint64_t> fileSize = file_.Size();
  if (fileSize) {
    size_ = *fileSize - std::min(*fileSize, offset_);
  }
  if (!size_ || *size_ < thresholds::kReadAheadFromBytes) {
    // Read as it comes; a regular file from its offset on.
    if (offset_ != 0) {
      range_.emplace(file_, offset_, size_.value_or(0));
    }
    return;
  }
  // Without the memory, read as it comes. The thread starts with the first piece taken,
  // so that a file opened and then read otherwise costs no reading ahead.
  memory_ = platform::AllocateZeroed(kPieces * kSlotBytes);
  if (!memory_ && offset_ != 0) {
    range_.emplace(file_, offset_, *size_);
  }
}

TReadAheadFile::~TReadAheadFile() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.Join();
}

std::uint8_t* TReadAheadFile::PieceData(std::size_t index) const {
  return memory_.get() + index * kSlotBytes + kLendHeadroom;
}

std::size_t TReadAheadFile::Read(std::span<std::uint8_t> buffer) {
  ZELTRA_ASSERT(!LendsPieces());
  return range_ ? range_->Read(buffer) : file_.Read(buffer);
}

TReadAheadFile::TPiece TReadAheadFile::ReadPiece(std::size_t index) {
  TPiece piece;
  try {
    piece.bytes = file_.ReadAt(offset_ + readOffset_, std::span(PieceData(index), kPieceBytes));
    readOffset_ += piece.bytes;
  } catch (...) {
    piece.error = std::current_exception();
  }
  return piece;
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
    TPiece piece = ReadPiece(index);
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
  if (taken_ == 0) {
    worker_ = TThread::Start([this] { ReadPieces(); });
  }
  const auto index = static_cast<std::size_t>(taken_ % kPieces);
  if (!worker_.Running()) {
    // No thread: the piece is read here, into the slot the thread would have used.
    pieces_[index] = ReadPiece(index);
    ++filled_;
  } else {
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
  }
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
  if (bytes < thresholds::kWriteBehindFromBytes) {
    return;
  }
  memory_ = platform::AllocateZeroed(kBuffers * TChunkWriter::kStride);
  if (!memory_) {
    return;  // written as it comes
  }
  worker_ = TThread::Start([this] { WritePieces(); });
  if (!worker_.Running()) {
    memory_.reset();  // no thread to be had: written as it comes
  }
}

TWriteBehindFile::~TWriteBehindFile() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.Join();
}

TChunkWriter::TBuffers TWriteBehindFile::Buffers() const {
  if (!worker_.Running()) {
    return {};
  }
  return {.count = kBuffers, .memory = memory_};
}

void TWriteBehindFile::Write(std::span<const std::uint8_t> bytes) {
  if (!worker_.Running()) {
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
  if (!worker_.Running()) {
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

}  // namespace zeltra

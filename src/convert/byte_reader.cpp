/*
 * Reads bytes from three kinds of source through one window, data_[pos_, end_). Refill moves the
 * window on in the way the mode needs: it refills the reader's buffer, reads memory where it lies,
 * or joins the lent pieces. A limit is kept in two parts. sourceAllowance_ caps what may still be
 * taken from the source. Bytes already buffered past the limit are cut off end_ and counted in
 * cut_, so that Position(), which is taken_ less cut_ less the unread window, stays the source
 * offset. TFieldReader decodes little-endian fields of a block read whole, throwing
 * std::out_of_range for a field that would lie outside the block.
 */
#include "convert/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/assert.h"
#include "base/errors.h"

namespace zeltra {

// The buffer must hold more than the fewer-than-a-unit bytes that Borrow() can leave kept.
TByteReader::TByteReader(TByteSource& source, std::size_t bufferBytes)
    : mode_(rmBuffered), stream_(&source), sourceSize_(source.Size()) {
  // Borrow() keeps fewer than a unit (4 bytes) when it refills, and must get more.
  ZELTRA_ASSERT(bufferBytes >= 16);
  bufferBytes_ = bufferBytes;
  buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(bufferBytes_);
  data_ = buffer_.get();
}

// With every byte taken and sourceEnded_ set, Refill never adds more, and Position() reduces to
// pos_.
TByteReader::TByteReader(TMemorySource& source) : mode_(rmInPlace), sourceSize_(source.Size()) {
  // Everything is there at once: the reader reads the bytes where they lie.
  const std::span<const std::uint8_t> bytes = source.TakeAll();
  data_ = bytes.data();
  end_ = bytes.size();
  sourceEnded_ = true;
  taken_ = bytes.size();
}

// The window starts empty at tail_, so the first read calls RefillLent.
TByteReader::TByteReader(TPieceSource& source) : mode_(rmLent), lender_(&source), sourceSize_(source.Size()) {
  data_ = tail_.data();
}

bool TByteReader::RefillLent() {
  // Only Borrow() leaves bytes behind when it refills, fewer than a unit.
  const std::size_t kept = end_ - pos_;
  ZELTRA_ASSERT(kept <= tail_.size());
  // Saved first: the piece they lie in is given back by the next LendPiece().
  std::memmove(tail_.data(), data_ + pos_, kept);
  data_ = tail_.data();
  pos_ = 0;
  end_ = kept;
  if (sourceEnded_ || sourceAllowance_ == 0) {
    return false;
  }
  const std::span<std::uint8_t> piece = lender_->LendPiece();
  if (piece.empty()) {
    sourceEnded_ = true;
    return false;
  }
  // A piece longer than the remaining allowance is cut to it; the bytes after are never read.
  const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), sourceAllowance_));
  sourceAllowance_ -= size;
  taken_ += size;
  // The headroom before the piece takes the bytes kept, so that they and the piece are
  // one run.
  std::uint8_t* start = piece.data() - kept;
  std::memcpy(start, tail_.data(), kept);
  data_ = start;
  end_ = kept + size;
  return true;
}

bool TByteReader::Refill() {
  if (mode_ == rmInPlace) {
    return false;
  }
  if (mode_ == rmLent) {
    return RefillLent();
  }
  // Unread bytes are moved to the buffer's front so that the new bytes land right after them.
  const std::size_t kept = end_ - pos_;
  if (kept > 0 && pos_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, kept);
  }
  pos_ = 0;
  end_ = kept;
  if (sourceEnded_ || sourceAllowance_ == 0) {
    return false;
  }
  // Asks only for the free space and what the limit still allows, so a limit is never read past.
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(bufferBytes_ - kept, sourceAllowance_));
  const std::size_t got = stream_->Read(std::span(buffer_.get() + kept, want));
  sourceAllowance_ -= got;
  taken_ += got;
  end_ += got;
  // A short read is taken as the source's end, and no further Read is made.
  if (got < want) {
    sourceEnded_ = true;
  }
  return got > 0;
}

std::span<const std::uint8_t> TByteReader::Borrow(std::size_t count, std::size_t unit) {
  ZELTRA_ASSERT(unit >= 1 && unit <= 4);
  if (count == 0) {
    return {};
  }
  // Lent pieces may be shorter than a unit; a buffer refill is not.
  while (end_ - pos_ < std::min(count, unit) && Refill()) {
  }
  std::size_t size = std::min(count, end_ - pos_);
  // The piece is trimmed to whole units: 10 bytes at hand with unit 4 gives 8. Fewer than a unit
  // are returned as they are, only at the data's end.
  if (size >= unit) {
    size -= size % unit;
  }
  const std::span<const std::uint8_t> piece(data_ + pos_, size);
  pos_ += size;
  return piece;
}

std::size_t TByteReader::ReadUpTo(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // Refills only once the window is used up, then copies as much of it as fits.
    if (pos_ == end_ && !Refill()) {
      break;
    }
    const std::size_t count = std::min(out.size() - done, end_ - pos_);
    std::memcpy(out.data() + done, data_ + pos_, count);
    pos_ += count;
    done += count;
  }
  return done;
}

std::span<const std::uint8_t> TByteReader::Peek(std::span<std::uint8_t> out) {
  ZELTRA_ASSERT(out.size() <= kMaxPeek);
  while (end_ - pos_ < out.size() && Refill()) {
  }
  const std::size_t count = std::min(out.size(), end_ - pos_);
  if (count != 0) {  // an empty source may have no bytes at all to point at
    std::memcpy(out.data(), data_ + pos_, count);
  }
  return out.first(count);
}

void TByteReader::ReadExact(std::span<std::uint8_t> out) {
  if (ReadUpTo(out) != out.size()) {
    Raise(EReadError());
  }
}

std::uint64_t TByteReader::SkipUpTo(std::uint64_t count) {
  std::uint64_t done = 0;
  while (done < count) {
    // Skipping only moves pos_; refilled bytes are passed over without being copied out.
    if (pos_ == end_ && !Refill()) {
      break;
    }
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, end_ - pos_));
    pos_ += step;
    done += step;
  }
  return done;
}

void TByteReader::SkipExact(std::uint64_t count) {
  if (SkipUpTo(count) != count) {
    Raise(EReadError());
  }
}

void TByteReader::SetLimit(std::uint64_t count) {
  const std::size_t buffered = end_ - pos_;
  // When the limit falls inside the window, end_ is pulled back and the bytes cut off are added to
  // cut_: with 100 buffered and a limit of 30, cut_ grows by 70. Otherwise the allowance only
  // shrinks (a limit of 150 leaves min(old, 50)); it is never raised.
  if (count <= buffered) {
    cut_ += buffered - count;
    end_ = pos_ + static_cast<std::size_t>(count);
    sourceAllowance_ = 0;
  } else {
    sourceAllowance_ = std::min(sourceAllowance_, count - buffered);
  }
}

std::uint64_t TByteReader::Allowance() const {
  const std::uint64_t buffered = end_ - pos_;
  // With no limit, sourceAllowance_ is the largest value; the sum saturates there instead of
  // wrapping.
  return sourceAllowance_ > std::numeric_limits<std::uint64_t>::max() - buffered
             ? std::numeric_limits<std::uint64_t>::max()
             : buffered + sourceAllowance_;
}

namespace {
std::span<const std::uint8_t> Field(std::span<const std::uint8_t> block, std::size_t offset, std::size_t size) {
  // The check is written as a subtraction so that offset + size cannot overflow.
  if (offset > block.size() || block.size() - offset < size) {
    throw std::out_of_range("field outside its block");
  }
  return block.subspan(offset, size);
}
}  // namespace

std::uint16_t TFieldReader::U16(std::size_t offset) const {
  const auto bytes = Field(block_, offset, 2);
  // Little-endian: the bytes 0x34 0x12 give 0x1234.
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8U));
}

std::uint32_t TFieldReader::U32(std::size_t offset) const {
  const auto bytes = Field(block_, offset, 4);
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8U) |
         (static_cast<std::uint32_t>(bytes[2]) << 16U) | (static_cast<std::uint32_t>(bytes[3]) << 24U);
}

}  // namespace zeltra

#include "picture/jpeg_reader.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>
#include <cstddef>
#include <cstdio>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <exception>
#include <new>
#include <vector>

#include "base/errors.h"
#include "picture/orientation.h"
#include "picture/picture_errors.h"

// libjpeg reports an error through error_exit, which must not return. It jumps back
// (longjmp) to the reader's call into libjpeg rather than throwing: libjpeg is C,
// built without -fexceptions on some of our targets, and an exception cannot be
// trusted to unwind through its frames. So that the jump skips no destructor, every
// call into libjpeg is made from Guarded, whose frame and the lambda's hold no object
// with one, and the callbacks (the source manager, error_exit, emit_message) keep any
// C++ error and leave their own scopes before they jump.

namespace zeltra {

namespace {
constexpr TPictureFormatName kJpeg = u"JPEG";

// libjpeg holds a progressive picture's coefficients whole, two bytes a pixel and
// component: at most this much memory, so that a small file that claims a huge
// progressive picture is refused rather than given gigabytes.
constexpr long kMaxJpegMemory = 1L << 30;
// The most bytes handed to libjpeg at once, borrowed from the reader's buffer.
constexpr std::size_t kSourcePieceBytes = std::size_t{1} << 16U;

enum TJpegFailure : std::uint8_t {
  jfNone,
  jfLibrary,  // libjpeg's error or warning: its text and code
  jfCutShort,
  jfCaught,  // a C++ error of the reader
};

// libjpeg's error manager first, so that libjpeg's pointer to it is one to this.
struct TJpegErrors {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  TJpegFailure failure = jfNone;
  std::array<char, JMSG_LENGTH_MAX> text{};
  int code = 0;
  std::exception_ptr caught;
};

// libjpeg's source manager first, the reader behind it.
struct TJpegSource {
  jpeg_source_mgr manager{};
  TByteReader* reader = nullptr;
  TJpegErrors* errors = nullptr;
};

[[noreturn]] void Jump(TJpegErrors& errors, TJpegFailure failure) {
  errors.failure = failure;
  std::longjmp(errors.jump, 1);
}

TJpegErrors& ErrorsOf(j_common_ptr info) { return *reinterpret_cast<TJpegErrors*>(info->err); }

[[noreturn]] void JumpLibrary(j_common_ptr info) {
  TJpegErrors& errors = ErrorsOf(info);
  (*info->err->format_message)(info, errors.text.data());
  errors.code = info->err->msg_code;
  Jump(errors, jfLibrary);
}

void ErrorExit(j_common_ptr info) { JumpLibrary(info); }

// A warning (level -1: data libjpeg could not use, a scan cut or corrupt) fails the
// picture; trace messages (0 and up) are not shown.
void EmitMessage(j_common_ptr info, int level) {
  if (level < 0) {
    JumpLibrary(info);
  }
}

void OutputMessage(j_common_ptr /*info*/) {}

TJpegSource& SourceOf(j_decompress_ptr info) { return *reinterpret_cast<TJpegSource*>(info->src); }

void InitSource(j_decompress_ptr /*info*/) {}
void TermSource(j_decompress_ptr /*info*/) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  TJpegSource& source = SourceOf(info);
  std::size_t got = 0;
  try {
    const std::span<const std::uint8_t> piece = source.reader->Borrow(kSourcePieceBytes, 1);
    source.manager.next_input_byte = piece.data();
    got = piece.size();
  } catch (...) {
    source.errors->caught = std::current_exception();
  }
  if (source.errors->caught) {
    Jump(*source.errors, jfCaught);
  }
  if (got == 0) {
    Jump(*source.errors, jfCutShort);  // where libjpeg would invent an end and warn
  }
  source.manager.bytes_in_buffer = got;
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  TJpegSource& source = SourceOf(info);
  if (count <= 0) {
    return;
  }
  const auto wanted = static_cast<std::uint64_t>(count);
  if (wanted <= source.manager.bytes_in_buffer) {
    source.manager.next_input_byte += wanted;
    source.manager.bytes_in_buffer -= static_cast<std::size_t>(wanted);
    return;
  }
  const std::uint64_t beyond = wanted - source.manager.bytes_in_buffer;
  source.manager.bytes_in_buffer = 0;
  std::uint64_t skipped = 0;
  try {
    skipped = source.reader->SkipUpTo(beyond);
  } catch (...) {
    source.errors->caught = std::current_exception();
  }
  if (source.errors->caught) {
    Jump(*source.errors, jfCaught);
  }
  if (skipped != beyond) {
    Jump(*source.errors, jfCutShort);
  }
}

template <class T>
std::vector<T> Buffer(std::size_t count) {
  try {
    return std::vector<T>(count);
  } catch (const std::bad_alloc&) {
    Raise(EOutOfMemory());
  }
}

// CMYK to RGB without a colour profile: each channel the light its ink and the black
// leave, R = (255 - C) (255 - K) / 255 rounded, and so for G with M and B with Y. An
// Adobe file (APP14) stores the inks inverted, 255 - C: there R = C' K' / 255.
constexpr std::uint8_t Light(std::uint32_t ink, std::uint32_t black, bool inverted) {
  const std::uint32_t paper = inverted ? ink : 255U - ink;
  const std::uint32_t unblack = inverted ? black : 255U - black;
  return static_cast<std::uint8_t>((paper * unblack + 127U) / 255U);
}

class TJpegDecoder {
 public:
  TJpegDecoder(TByteReader& reader, const TPictureRequest& request, TColourRowSink& sink)
      : request_(request), sink_(sink) {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = ErrorExit;
    errors_.manager.emit_message = EmitMessage;
    errors_.manager.output_message = OutputMessage;
    source_.reader = &reader;
    source_.errors = &errors_;
    source_.manager.init_source = InitSource;
    source_.manager.fill_input_buffer = FillInputBuffer;
    source_.manager.skip_input_data = SkipInputData;
    source_.manager.resync_to_restart = jpeg_resync_to_restart;
    source_.manager.term_source = TermSource;
    Guarded([this] { jpeg_create_decompress(&info_); });
    created_ = true;
    info_.src = &source_.manager;
    info_.mem->max_memory_to_use = kMaxJpegMemory;
  }
  TJpegDecoder(const TJpegDecoder&) = delete;
  TJpegDecoder& operator=(const TJpegDecoder&) = delete;
  ~TJpegDecoder() {
    if (created_) {
      jpeg_destroy_decompress(&info_);
    }
  }

  void Decode() {
    Guarded([this] {
      jpeg_save_markers(&info_, JPEG_APP0 + 1, 0xFFFF);
      jpeg_read_header(&info_, TRUE);
    });
    CheckPictureSize(kJpeg, info_.image_width, info_.image_height);
    orientation_ = Orientation();
    ChooseScale();
    Guarded([this] { jpeg_start_decompress(&info_); });
    const auto width = static_cast<std::int32_t>(info_.output_width);
    const auto height = static_cast<std::int32_t>(info_.output_height);
    const bool turns = Turns(orientation_);
    const bool reduced = info_.scale_denom != 1;
    TColourImageInfo shown{turns ? height : width, turns ? width : height, false, false};
    if (reduced) {
      shown.fullWidth = static_cast<std::int32_t>(turns ? info_.image_height : info_.image_width);
      shown.fullHeight = static_cast<std::int32_t>(turns ? info_.image_width : info_.image_height);
    }
    // Turned pictures are held whole, at their decoded size.
    if (turns) {
      CheckHeldPictureSize(kJpeg, static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), kRgbaBytes);
    }
    // Flipped ones come from the bottom up.
    shown.bottomUp = orientation_ == orTurned180 || orientation_ == orFlipped;
    const bool mirrored = orientation_ == orMirrored || orientation_ == orTurned180;
    stored_ = Buffer<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(info_.output_components));
    sink_.Begin(shown);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kRgbaBytes;
    if (turns) {
      std::vector<std::uint8_t> whole = Buffer<std::uint8_t>(rowBytes * static_cast<std::size_t>(height));
      for (std::int32_t y = 0; y < height; ++y) {
        ReadRow({whole.data() + rowBytes * static_cast<std::size_t>(y), rowBytes});
      }
      Finish();
      DeliverTurned(whole, width, height);
      return;
    }
    std::vector<std::uint8_t> row = Buffer<std::uint8_t>(rowBytes);
    for (std::int32_t y = 0; y < height; ++y) {
      ReadRow(row);
      if (mirrored) {
        for (std::size_t left = 0, right = rowBytes - kRgbaBytes; left < right;
             left += kRgbaBytes, right -= kRgbaBytes) {
          std::swap_ranges(row.begin() + static_cast<std::ptrdiff_t>(left),
                           row.begin() + static_cast<std::ptrdiff_t>(left + kRgbaBytes),
                           row.begin() + static_cast<std::ptrdiff_t>(right));
        }
      }
      sink_.Row(shown.bottomUp ? height - 1 - y : y, row);
    }
    Finish();
  }

 private:
  // A call into libjpeg, back here if it fails. Holds no object with a destructor.
  template <class TCall>
  void Guarded(const TCall& call) {
    if (setjmp(errors_.jump) != 0) {
      Failed();
    }
    call();
  }

  [[noreturn]] void Failed() {
    switch (errors_.failure) {
      case jfCaught:
        std::rethrow_exception(errors_.caught);
      case jfCutShort:
        FailPictureCutShort(kJpeg);
      case jfLibrary:
      case jfNone:
      default:
        if (errors_.code == JERR_OUT_OF_MEMORY) {
          Raise(EOutOfMemory());
        }
        FailPictureLibrary(kJpeg, u"libjpeg", errors_.text.data(), errors_.code);
    }
  }

  TOrientation Orientation() const {
    for (jpeg_saved_marker_ptr marker = info_.marker_list; marker != nullptr; marker = marker->next) {
      if (marker->marker == JPEG_APP0 + 1) {
        const TOrientation found = ExifOrientation({marker->data, marker->data_length});
        if (found != orNormal) {
          return found;
        }
      }
    }
    return orNormal;
  }

  // The colours libjpeg gives, and the fraction it decodes at.
  void ChooseScale() {
    switch (info_.jpeg_color_space) {
      case JCS_GRAYSCALE:
        info_.out_color_space = JCS_GRAYSCALE;
        break;
      case JCS_CMYK:
      case JCS_YCCK:
        info_.out_color_space = JCS_CMYK;
        break;
      default:
        info_.out_color_space = JCS_RGB;
        break;
    }
    info_.scale_num = 1;
    info_.scale_denom = 1;
    if (!request_.shownSize) {
      return;
    }
    const bool turns = Turns(orientation_);
    const auto width = static_cast<std::int32_t>(info_.image_width);
    const auto height = static_cast<std::int32_t>(info_.image_height);
    const TPictureSize shown = request_.shownSize({turns ? height : width, turns ? width : height});
    info_.scale_denom = static_cast<unsigned>(
        JpegScaleDenominator(width, height, turns ? shown.height : shown.width, turns ? shown.width : shown.height));
  }

  // The next stored row as RGBA.
  void ReadRow(std::span<std::uint8_t> rgba) {
    Guarded([this] {
      JSAMPROW rows[1] = {stored_.data()};
      if (jpeg_read_scanlines(&info_, rows, 1) != 1) {
        errors_.failure = jfCutShort;
        std::longjmp(errors_.jump, 1);
      }
    });
    const std::uint8_t* in = stored_.data();
    const bool inverted = info_.saw_Adobe_marker != FALSE;
    for (std::size_t p = 0; p < rgba.size(); p += kRgbaBytes) {
      switch (info_.out_color_space) {
        case JCS_GRAYSCALE:
          rgba[p] = rgba[p + 1] = rgba[p + 2] = in[0];
          in += 1;
          break;
        case JCS_CMYK:
          rgba[p] = Light(in[0], in[3], inverted);
          rgba[p + 1] = Light(in[1], in[3], inverted);
          rgba[p + 2] = Light(in[2], in[3], inverted);
          in += 4;
          break;
        default:
          rgba[p] = in[0];
          rgba[p + 1] = in[1];
          rgba[p + 2] = in[2];
          in += 3;
          break;
      }
      rgba[p + 3] = kOpaque;
    }
  }

  // The rest of the file to its end marker: a cut or corrupt end fails too.
  void Finish() {
    Guarded([this] { jpeg_finish_decompress(&info_); });
  }

  // The held picture's rows as shown: each a column of the stored picture.
  void DeliverTurned(const std::vector<std::uint8_t>& whole, std::int32_t width, std::int32_t height) {
    const std::int32_t shownWidth = height;
    const std::int32_t shownHeight = width;
    std::vector<std::uint8_t> row = Buffer<std::uint8_t>(static_cast<std::size_t>(shownWidth) * kRgbaBytes);
    for (std::int32_t y = 0; y < shownHeight; ++y) {
      for (std::int32_t x = 0; x < shownWidth; ++x) {
        const TStoredPoint from = StoredPoint(orientation_, x, y, width, height);
        const std::uint8_t* pixel = whole.data() + (static_cast<std::size_t>(from.y) * static_cast<std::size_t>(width) +
                                                    static_cast<std::size_t>(from.x)) *
                                                       kRgbaBytes;
        std::copy(pixel, pixel + kRgbaBytes, row.data() + static_cast<std::size_t>(x) * kRgbaBytes);
      }
      sink_.Row(y, row);
    }
  }

  const TPictureRequest& request_;
  TColourRowSink& sink_;
  TJpegErrors errors_;
  TJpegSource source_;
  jpeg_decompress_struct info_{};
  bool created_ = false;
  TOrientation orientation_ = orNormal;
  std::vector<std::uint8_t> stored_;
};
}  // namespace

bool IsJpeg(std::span<const std::uint8_t> head) {
  return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

void DecodeJpeg(TByteReader& reader, const TPictureRequest& request, TColourRowSink& sink) {
  TJpegDecoder(reader, request, sink).Decode();
}

}  // namespace zeltra

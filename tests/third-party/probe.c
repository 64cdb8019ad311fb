/* Calls into each library of the prefix: FreeType (a library, a face refused for what it
 * is), zlib (through FreeType's gzip module) and brotli's decoder (which FreeType's WOFF2
 * reader uses); the picture libraries, each given a picture of one pixel (libjpeg-turbo
 * bytes that are no JPEG, which it must refuse). Prints "ok" and exits with 0 when each
 * answers as it should. */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GZIP_H
#include <brotli/decode.h>
#include <gif_lib.h>
#include <setjmp.h>
#include <spng.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webp/decode.h>
#include <webp/demux.h>

/* jpeglib.h needs size_t and FILE declared first. */
#include <jerror.h>
#include <jpeglib.h>

/* The pixel of every picture below: (200, 100, 50). */
static const unsigned char png_pixel[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
    0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x38, 0x91, 0x62, 0x04, 0x00, 0x03, 0x56, 0x01, 0x5f, 0xe8,
    0x17, 0x84, 0x52, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
static const unsigned char gif_pixel[] = {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x01, 0x00, 0x01, 0x00, 0x81,
                                          0x00, 0x00, 0xc8, 0x64, 0x32, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                                          0x00, 0x00, 0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00, 0x3b};
static const unsigned char webp_pixel[] = {0x52, 0x49, 0x46, 0x46, 0x1e, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56,
                                           0x50, 0x38, 0x4c, 0x11, 0x00, 0x00, 0x00, 0x2f, 0x00, 0x00, 0x00, 0x00, 0x07,
                                           0x50, 0xb2, 0x22, 0x57, 0xa6, 0xff, 0x81, 0x88, 0xe8, 0x7f, 0x00, 0x00};

/* Compares only the first three bytes, so the alpha byte of the RGBA output from libspng and
   libwebp is never checked; (200, 100, 50) is the pixel every picture here holds. */
static int IsPixel(const unsigned char* rgb) { return rgb[0] == 200 && rgb[1] == 100 && rgb[2] == 50; }

/* The unread rest of the GIF bytes in memory; DGifOpen stores it as UserData, and ReadGif advances
   `at` and shrinks `left` as giflib pulls bytes. */
struct GifBytes {
  const unsigned char* at;
  size_t left;
};

/* Input callback for giflib: copies at most `count` bytes and returns how many it copied. For
   example, with 5 bytes left and a request for 10, it copies 5 and returns 5, and the next call
   returns 0. */
static int ReadGif(GifFileType* gif, GifByteType* into, int count) {
  struct GifBytes* bytes = gif->UserData;
  size_t taken = (size_t)count < bytes->left ? (size_t)count : bytes->left;
  memcpy(into, bytes->at, taken);
  bytes->at += taken;
  bytes->left -= taken;
  return (int)taken;
}

/* The cast in LeaveJpeg turns `jpeg->err` back into this struct, which works because `manager` is
   the first member and so has the struct's address. */
struct JpegError {
  struct jpeg_error_mgr manager;
  jmp_buf out;
};

/* Stands in for libjpeg's error_exit, which must not return; jumping back to the setjmp in
   PicturesAnswer lets the test read the message code instead of ending the process. */
static void LeaveJpeg(j_common_ptr jpeg) { longjmp(((struct JpegError*)jpeg->err)->out, 1); }

/* Tries libspng, libjpeg, giflib and libwebp in that order, prints a line for the first library
   that misbehaves and returns 0; returns 1 only when all four answer as expected. */
static int PicturesAnswer(void) {
  unsigned char rgba[4];
  spng_ctx* png = spng_ctx_new(0);
  /* The 4-byte buffer holds exactly one RGBA8 pixel, so the decode can succeed only for a 1x1
     picture; `&&` stops at the first failing step. */
  int pngGood = png && spng_set_png_buffer(png, png_pixel, sizeof png_pixel) == 0 &&
                spng_decode_image(png, rgba, sizeof rgba, SPNG_FMT_RGBA8, 0) == 0 && IsPixel(rgba);
  spng_ctx_free(png);
  if (!pngGood) {
    puts("libspng did not decode its pixel");
    return 0;
  }

  struct JpegError error;
  struct jpeg_decompress_struct jpeg;
  /* The error manager is set up before jpeg_create_decompress, because creation itself can report
     errors through `jpeg.err`. */
  jpeg.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = LeaveJpeg;
  int jpegCode = 0;
  /* setjmp returns 0 on the direct call; when LeaveJpeg jumps here it returns 1, and the else
     branch keeps the message code that the fatal error set. */
  if (setjmp(error.out) == 0) {
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, png_pixel, sizeof png_pixel);
    /* The PNG bytes are fed to the JPEG reader on purpose: reading the header must fail with
       JERR_NO_SOI. If it succeeds, jpegCode stays 0 and the check below fails. */
    jpeg_read_header(&jpeg, TRUE);
  } else {
    jpegCode = error.manager.msg_code;
  }
  /* Runs on both paths, so what jpeg_create_decompress set up is released whether the header read
     returned or jumped. */
  jpeg_destroy_decompress(&jpeg);
  if (jpegCode != JERR_NO_SOI) {
    printf("libjpeg gave message %d for a PNG, not JERR_NO_SOI\n", jpegCode);
    return 0;
  }

  struct GifBytes bytes = {gif_pixel, sizeof gif_pixel};
  int gifError = 0;
  GifFileType* gif = DGifOpen(&bytes, ReadGif, &gifError);
  /* DGifSlurp reads the whole file. The checks need one image whose first pixel is index 0, with
     global colour-map entry 0 set to (200, 100, 50). */
  int gifGood = gif && DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1 && gif->SColorMap &&
                gif->SavedImages[0].RasterBits[0] == 0 && gif->SColorMap->Colors[0].Red == 200 &&
                gif->SColorMap->Colors[0].Green == 100 && gif->SColorMap->Colors[0].Blue == 50;
  DGifCloseFile(gif, &gifError);
  if (!gifGood) {
    puts("giflib did not decode its pixel");
    return 0;
  }

  int width = 0, height = 0;
  /* libwebp allocates the pixels and sets the size; the buffer is released with WebPFree just
     below. */
  uint8_t* webp = WebPDecodeRGBA(webp_pixel, sizeof webp_pixel, &width, &height);
  int webpGood = webp && width == 1 && height == 1 && IsPixel(webp);
  WebPFree(webp);
  WebPData data = {webp_pixel, sizeof webp_pixel};
  WebPDemuxer* demuxer = WebPDemux(&data);
  /* The demuxer reads only the RIFF container; a still picture must report exactly one frame. */
  int frames = demuxer ? (int)WebPDemuxGetI(demuxer, WEBP_FF_FRAME_COUNT) : 0;
  WebPDemuxDelete(demuxer);
  if (!webpGood || frames != 1) {
    puts("libwebp did not decode its pixel");
    return 0;
  }
  return 1;
}

/* FreeType memory callbacks that map straight onto malloc, free and realloc; the FT_Memory
   argument and the old size are not needed for that. */
static void* Allocate(FT_Memory memory, long size) {
  (void)memory;
  return malloc((size_t)size);
}

static void Free(FT_Memory memory, void* block) {
  (void)memory;
  free(block);
}

static void* Reallocate(FT_Memory memory, long old_size, long new_size, void* block) {
  (void)memory;
  (void)old_size;
  return realloc(block, (size_t)new_size);
}

int main(void) {
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) {
    puts("FT_Init_FreeType failed");
    return 1;
  }
  /* A block of zero bytes is no font of any format FreeType reads. */
  static const unsigned char not_a_font[256] = {0};
  FT_Face face;
  FT_Error error = FT_New_Memory_Face(library, not_a_font, sizeof not_a_font, 0, &face);
  /* Any other error, or success, fails the probe. */
  if (error != FT_Err_Unknown_File_Format) {
    printf("FT_New_Memory_Face of zero bytes gave error %d, not Unknown_File_Format\n", error);
    return 1;
  }
  FT_Done_FreeType(library);

  /* "zeltra", as Python's zlib.compress makes it. */
  static const unsigned char zlib_stream[] = {0x78, 0x9c, 0xab, 0x4a, 0xcd, 0x29, 0x29,
                                              0x4a, 0x04, 0x00, 0x09, 0x2c, 0x02, 0x93};
  /* The fields are FreeType's user, alloc, free and realloc in that order; FT_Gzip_Uncompress
     works from this record, without the library freed above. */
  struct FT_MemoryRec_ memory = {NULL, Allocate, Free, Reallocate};
  unsigned char text[16];
  /* On entry `length` is the buffer capacity, 16; on return it is the number of bytes written,
     which must be 6. */
  FT_ULong length = sizeof text;
  if (FT_Gzip_Uncompress(&memory, text, &length, zlib_stream, sizeof zlib_stream) != 0 || length != 6 ||
      memcmp(text, "zeltra", 6) != 0) {
    puts("FT_Gzip_Uncompress failed");
    return 1;
  }

  /* The shortest brotli stream: the last meta-block, empty. */
  static const unsigned char brotli_stream[] = {0x06};
  /* The same in/out contract: capacity in, bytes produced out; an empty stream must produce 0. */
  size_t decoded = sizeof text;
  if (BrotliDecoderDecompress(sizeof brotli_stream, brotli_stream, &decoded, text) != BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != 0) {
    puts("BrotliDecoderDecompress failed");
    return 1;
  }
  if (!PicturesAnswer()) {
    return 1;
  }
  puts("ok");
  return 0;
}

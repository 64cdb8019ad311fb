/* Calls into each library of the prefix: FreeType (a library, a face refused for what it
 * is), zlib (through FreeType's gzip module) and brotli's decoder (which FreeType's WOFF2
 * reader uses). Prints "ok" and exits with 0 when each answers as it should. */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GZIP_H
#include <brotli/decode.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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
  if (error != FT_Err_Unknown_File_Format) {
    printf("FT_New_Memory_Face of zero bytes gave error %d, not Unknown_File_Format\n", error);
    return 1;
  }
  FT_Done_FreeType(library);

  /* "zeltra", as Python's zlib.compress makes it. */
  static const unsigned char zlib_stream[] = {0x78, 0x9c, 0xab, 0x4a, 0xcd, 0x29, 0x29,
                                              0x4a, 0x04, 0x00, 0x09, 0x2c, 0x02, 0x93};
  struct FT_MemoryRec_ memory = {NULL, Allocate, Free, Reallocate};
  unsigned char text[16];
  FT_ULong length = sizeof text;
  if (FT_Gzip_Uncompress(&memory, text, &length, zlib_stream, sizeof zlib_stream) != 0 || length != 6 ||
      memcmp(text, "zeltra", 6) != 0) {
    puts("FT_Gzip_Uncompress failed");
    return 1;
  }

  /* The shortest brotli stream: the last meta-block, empty. */
  static const unsigned char brotli_stream[] = {0x06};
  size_t decoded = sizeof text;
  if (BrotliDecoderDecompress(sizeof brotli_stream, brotli_stream, &decoded, text) != BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != 0) {
    puts("BrotliDecoderDecompress failed");
    return 1;
  }
  puts("ok");
  return 0;
}

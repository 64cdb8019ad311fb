// The text program's driver: the command line, the usage screen and the message drawn
// as the sign's picture (BMP) and, on request, as its display data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/layout.h"
#include "text/message.h"
#include "text/text_file_decoding.h"
#include "tool/parameters.h"
#include "tool/program.h"

namespace zeltra::text_program {

// What the command line asks for.
struct TRequest {
  // text=, as given (its escapes not yet read), or empty where file= names the text.
  std::u16string text;
  std::u16string textFileName;
  // Where o= is not given: the text file's path with its extension replaced by ".bmp",
  // or "text.bmp" for a text= message.
  std::u16string outputFileName;
  // Empty: no display data are written.
  std::u16string csvFileName;
  text::TFontSource font = text::fsAuto;
  std::int32_t fontSize = 0;        // fsBuiltin
  std::u16string fontFileName;      // fsFile
  text::TFontLoadOptions fontLoad;  // face= and dots=, for every file of the chain
  // fallback=: the further fonts of the chain, in order, each a built-in size or a file.
  struct TFallback {
    std::int32_t size = 0;    // a built-in size; 0: the file
    std::u16string fileName;  // size 0
  };
  std::vector<TFallback> fallback;
  std::int32_t scale = 1;
  text::TTextOptions options;
  // file=: how its bytes are read; whether encoding= was given (not with text=).
  text::TTextEncoding encoding = text::teAuto;
  bool encodingGiven = false;
};

// The request of a command line with parameters. Raises EParameterError for a name it
// does not know, a bad value, neither or both of text= and file=, encoding= with text=, fallback=
// with font=auto. Touches no file:
// whether the text and font files are there is for Run to find out.
TRequest ParseParameters(const TParameters& parameters);

// img_zeltra_text: the message's picture (and its display data).
const TProgram& Program();

}  // namespace zeltra::text_program

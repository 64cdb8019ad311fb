/*
 * Gathers the four programs' descriptors into a function-local static array, filled on the first
 * call, and returns a read-only span over it.
 */
#include "tool/programs.h"

#include <array>

#include "tool/bmp2csv.h"
#include "tool/csv2bmp.h"
#include "tool/fit_program.h"
#include "tool/text_program.h"

namespace zeltra {

std::span<const TProgram* const> Programs() {
  static const std::array<const TProgram*, 4> kPrograms{&bmp2csv::Program(), &csv2bmp::Program(),
                                                        &fit_program::Program(), &text_program::Program()};
  return kPrograms;
}

}  // namespace zeltra

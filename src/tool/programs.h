// Every program of ZELTRA_PROGRAMS (CMakeLists.txt), for the documents and the tests.
#pragma once

#include <span>

#include "tool/program.h"

namespace zeltra {

[[nodiscard]] std::span<const TProgram* const> Programs();

}  // namespace zeltra

// Prints the vector level the programs' fast paths use on this processor, so that
// bench/run.sh can say which paths its figures come from.
#include <cstdio>
#include <string>

#include "base/simd.h"

int main() {
  const std::string name(zeltra::SimdLevelName(zeltra::ActiveSimdLevel()));
  std::printf("%s\n", name.c_str());
  return 0;
}

#include "tool/fit.h"

int main(int argc, char** argv) { return zeltra::ProgramMain(argc, argv, zeltra::fit::kProgramName, zeltra::fit::Run); }

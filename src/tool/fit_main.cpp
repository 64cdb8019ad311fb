/*
 * Runs the fitting program: ProgramMain takes the command line and this program.
 */
#include "tool/fit_program.h"

int main(int argc, char** argv) { return zeltra::ProgramMain(argc, argv, zeltra::fit_program::Program()); }

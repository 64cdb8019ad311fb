/*
 * Runs the preview program: ProgramMain takes the command line and this program.
 */
#include "tool/csv2bmp.h"

int main(int argc, char** argv) { return zeltra::ProgramMain(argc, argv, zeltra::csv2bmp::Program()); }

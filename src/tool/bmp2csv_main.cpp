/*
 * Runs the converter: ProgramMain takes the command line and this program.
 */
#include "tool/bmp2csv.h"

int main(int argc, char** argv) { return zeltra::ProgramMain(argc, argv, zeltra::bmp2csv::Program()); }

/*
 * Entry point that runs the text program through ProgramMain's guarded handler.
 */
#include "tool/text_program.h"

int main(int argc, char** argv) { return zeltra::ProgramMain(argc, argv, zeltra::text_program::Program()); }

/*
 * Hands the command line to ProgramMain and returns its status.
 */
#include "driver.h"

int main(int argc, char** argv) { return zeltra::ProgramMain(argc, argv); }

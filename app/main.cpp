/*
 * Passes the arguments to app::ProgramEntry; its result is the exit status.
 */
#include "Program.h"

int main(int argc, char** argv) { return app::ProgramEntry(argc, argv); }

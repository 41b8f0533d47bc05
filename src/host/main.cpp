/*
 * Hands the command line to host::RunMain, whose result becomes the exit code.
 */
#include "host/Host.h"

int main(int argc, char** argv) { return host::RunMain(argc, argv); }

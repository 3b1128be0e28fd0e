#pragma once

// A part of the program kept in a shared object of its own beside it, loaded only when it is
// needed: what the command line answers without it does not pay for the libraries it links.

#include <string>

// Loads the shared object at RelativePath from the program's folder and returns what its
// function Entry returns for Argc and Argv. Where it cannot be loaded, says why in one line and
// returns 1.
int RunProgramPart(const char* RelativePath, const char* Entry, int Argc, char** Argv);

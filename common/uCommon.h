#pragma once

#include "String.h"

// Opens URL in the program registered for opening HTML files: the path between the
// first two double quotes of HKEY_CLASSES_ROOT "\htmlfile\shell\open\command" is started
// with URL as its parameters. False when no command could be read, and nothing was
// started; True otherwise, whether or not the start succeeded. Registry errors
// (ERegistryException) reach the caller.
bool OpenURLInBrowser(const String& URL);

#pragma once

#include "Registry.h"
#include "Shell.h"
#include "String.h"

#include <memory>

// Opens URL in the program registered for opening HTML files, HKEY_CLASSES_ROOT
// "\htmlfile\shell\open\command": the program that command names (after leading blanks,
// between a quote and the next, or else up to the first blank) is started with URL as its
// parameters, and only where it is an absolute path to an existing file. False when no
// command could be read, and nothing was started; True otherwise, whether or not a program
// was started. Registry errors (ERegistryException) reach the caller.
bool OpenURLInBrowser(const String& URL);
// The same, reading Registry's command and starting the program with Start.
bool OpenURLInBrowser(const String& URL, std::shared_ptr<TRegistryBackend> Registry,
                      const TShellStarter& Start);

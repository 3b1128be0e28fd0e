#pragma once

// The program with its window: the application set up, the window made, the message loop run.
// On Linux it is a part of its own (lorem-filler-window.so), which the program loads by this
// name only when it shows the window.
extern "C" int LoremFillerWindow(int Argc, char** Argv);

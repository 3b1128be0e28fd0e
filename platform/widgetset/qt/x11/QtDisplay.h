#pragma once

// Inside the Qt widget set only: which display the toolkit starts on, and what the program
// says when that display cannot be used or goes away.

#include <QByteArray>

// The platform to start the toolkit on, empty for the one the user names; ends the
// program with one line naming the reason, and status 1, where no display can be used. An
// X server that answers is taken even in a Wayland session: on X the window keeps its place,
// its stacking and its title bar, which Wayland leaves to the compositor. From here on Qt's
// messages go through the program: those Qt gives while it starts its platform are held
// back, and where that start fails the program says in one line why, and ends with status 1.
QByteArray ChooseDisplayPlatform(const char* Program);

// Called once the toolkit has its own connection: ends the connection ChooseDisplayPlatform
// asked through, prints what Qt said while it started, and watches the toolkit's X
// connection: once it breaks (the X server ended, the session closed) the program ends with
// one line and status 1, before Qt would end it from inside its event loop.
void DisplayStarted();

// Where no session bus runs, the toolkit's accessibility bridge and GIO would have libdbus
// start one for the display (dbus-launch and a dbus-daemon), which outlive the program; so
// they are told that there is none. A program the program starts gets the environment
// as it was (DetachedStart.h).
void KeepSessionBusFromStarting();

#pragma once

// Inside the Qt widget set only: which display the toolkit starts on.

#include <QByteArray>

// The platform to start the toolkit on, empty for the one the user names; ends the
// program with a message where no display answers. An X server that answers is taken
// even in a Wayland session: on X the window keeps its place, its stacking and its
// title bar, which Wayland leaves to the compositor.
QByteArray ChooseDisplayPlatform(const char* Program);

// Ends the X connection ChooseDisplayPlatform asked through; called once the toolkit has
// its own connection.
void EndDisplayProbe();

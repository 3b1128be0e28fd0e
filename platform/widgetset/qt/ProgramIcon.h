#pragma once

#include <QIcon>

// The program's icon. Qt hands the window manager the icon at every size it has, and
// draws a scalable one at four: drawing the SVG for them costs a twelfth of the start-up.
// So those sizes come drawn ahead (at build time, by the same renderer), and the SVG is
// loaded only when another size is asked for. Null where the program has no icon built in.
QIcon ProgramIcon();

#pragma once

// Ids of the executable's resources, shared by the resource script and the program.

// The program's icon: the first icon group, which Explorer and the taskbar show.
#define IDI_LOREM 1

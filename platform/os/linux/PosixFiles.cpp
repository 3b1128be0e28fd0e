// Files as the POSIX start of a program finds them.

#include "Shell.h"

#include <sys/stat.h>

bool SystemIsAbsoluteFile(const char* Path) {
    struct stat Info;
    return Path && Path[0] == '/' && stat(Path, &Info) == 0 && S_ISREG(Info.st_mode);
}

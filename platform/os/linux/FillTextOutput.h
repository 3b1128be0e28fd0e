#pragma once

// The fill text written to a descriptor at what the kernel can move: into a pipe the pages of
// one block of the repeated source are handed over, never copied (vmsplice); into a regular file
// the kernel copies them from a memory file (sendfile); anything else gets plain writes, as does
// a pipe or file whose kernel refuses the faster way.

#include <cstdint>
#include <string_view>

// Writes exactly the Amount characters GenerateFillText(Source, Amount) gives to Fd, from where
// its offset stands. Throws std::system_error with the errno of the write that failed (a closed
// pipe, a full disk, a descriptor that is not open); where SIGPIPE is not ignored, a pipe without
// reader ends the program as a plain write does.
void WriteFillText(int Fd, std::string_view Source, std::int32_t Amount);

# Cross-builds the 32-bit Windows program with Debian's MinGW-w64. Large-address aware: on
# 64-bit Windows (and under Wine) it gets 4 GiB of address space instead of 2 GiB.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triple i686-w64-mingw32)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--large-address-aware")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

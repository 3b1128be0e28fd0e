# What both Windows toolchains share (mingw-w64-x86_64.cmake, mingw-w64-i686.cmake), which set
# CMAKE_SYSTEM_PROCESSOR and the compilers' triple first. The -posix compilers, since the
# default thread model has no std::mutex. Programs built here run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One .exe that needs only the system's own DLLs.
string(PREPEND CMAKE_EXE_LINKER_FLAGS_INIT "-static ")
# ctest and test discovery run the programs under Wine, in a prefix of this build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run;${CMAKE_BINARY_DIR}/wineprefix")

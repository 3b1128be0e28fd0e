# Lays out what a user gets, afresh in OUT: the installed files (MODE install) or the
# packages, CPack's (MODE package), of the build in BUILD.
#   cmake -DMODE=install|package -DBUILD=<build dir> -DOUT=<dir> -P Stage.cmake
file(REMOVE_RECURSE "${OUT}")
if(MODE STREQUAL "install")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${OUT}"
                  COMMAND_ERROR_IS_FATAL ANY)
elseif(MODE STREQUAL "package")
  execute_process(COMMAND "${CMAKE_CPACK_COMMAND}" --config "${BUILD}/CPackConfig.cmake" -B "${OUT}"
                  COMMAND_ERROR_IS_FATAL ANY)
else()
  message(FATAL_ERROR "MODE must be install or package")
endif()

# Fails unless PROGRAM is a Windows GUI program of the build's architecture, as its PE header
# says: MAGIC PE32 (32-bit, which must be large-address aware to get 4 GiB of address space on
# 64-bit Windows) or PE32+ (64-bit).
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<exe> -DMAGIC=PE32|PE32+ -P CheckExecutable.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "\nMagic[\t ]+[0-9a-f]+[\t ]+\\(([^)]+)\\)" magic "${dump}")
if(NOT CMAKE_MATCH_1 STREQUAL MAGIC)
  message(FATAL_ERROR "${PROGRAM} is not ${MAGIC} but '${CMAKE_MATCH_1}'")
endif()
if(NOT dump MATCHES "\nSubsystem[\t ]+0+2[\t ]+\\(Windows GUI\\)")
  message(FATAL_ERROR "${PROGRAM} is not a Windows GUI program")
endif()
if(MAGIC STREQUAL PE32 AND NOT dump MATCHES "large address aware")
  message(FATAL_ERROR "${PROGRAM} is not large-address aware")
endif()
message(STATUS "${PROGRAM}: ${MAGIC}, Windows GUI")

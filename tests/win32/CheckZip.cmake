# Fails unless the archive ZIP holds exactly the files FILES (a list; folders aside).
#   cmake -DZIP=<file.zip> -DFILES=<path>[;<path>...] -P CheckZip.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${ZIP}" OUTPUT_VARIABLE listing
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "(/|^)$")
list(SORT entries)
list(SORT FILES)
if(NOT entries STREQUAL FILES)
  message(FATAL_ERROR "${ZIP} holds \"${entries}\", not \"${FILES}\"")
endif()
message(STATUS "${ZIP}: ${entries}")

# Fails unless the executable EXE carries the icon ICO: every image of it, pixel for pixel,
# and no others.
#   cmake -DEXE=<file.exe> -DICO=<file.ico> -DWORK=<dir> -DWRESTOOL=<wrestool> -DICOTOOL=<icotool>
#         -P CheckIcon.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/carried" "${WORK}/expected")
execute_process(COMMAND "${WRESTOOL}" --extract --type=group_icon --output=${WORK}/carried/icon.ico
                        "${EXE}" COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${ICO}" "${WORK}/expected/icon.ico")
# The images as PNG files named icon_<index>_<width>x<height>x<depth>.png.
foreach(name carried expected)
  execute_process(COMMAND "${ICOTOOL}" --extract --output=${WORK}/${name} ${WORK}/${name}/icon.ico
                  COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB images RELATIVE "${WORK}/${name}" "${WORK}/${name}/*.png")
  list(SORT images)
  set(${name} "${images}")
endforeach()
if(NOT expected)
  message(FATAL_ERROR "${ICO} has no images")
endif()
if(NOT carried STREQUAL expected)
  message(FATAL_ERROR "${EXE} carries the images \"${carried}\", not \"${expected}\"")
endif()
foreach(image IN LISTS expected)
  file(SHA256 "${WORK}/carried/${image}" carried_sum)
  file(SHA256 "${WORK}/expected/${image}" expected_sum)
  if(NOT carried_sum STREQUAL expected_sum)
    message(FATAL_ERROR "${EXE}: ${image} is not the icon's")
  endif()
endforeach()
message(STATUS "${EXE}: ${expected}")

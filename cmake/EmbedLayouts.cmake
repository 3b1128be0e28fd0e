# lorem_embed_layouts(<target> <file>...): builds the layout descriptions into <target>,
# each under its file name without the extension (platform/layout/EmbeddedLayouts.h). For a
# library, into whatever links it, so that the registrations are never dropped by the linker
# as unused.
set(LOREM_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed-layouts.cmake)

function(lorem_embed_layouts TARGET)
  set(files "")
  foreach(file IN LISTS ARGN)
    get_filename_component(path ${file} ABSOLUTE)
    list(APPEND files ${path})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_layouts.cpp)
  string(REPLACE ";" "|" file_list "${files}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFILES=${file_list} -P ${LOREM_EMBED_SCRIPT}
    DEPENDS ${files} ${LOREM_EMBED_SCRIPT}
    COMMENT "Embedding the layouts of ${TARGET}" VERBATIM)
  get_target_property(type ${TARGET} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_sources(${TARGET} PRIVATE ${out})
  else()
    add_library(${TARGET}_layouts OBJECT ${out})
    target_link_libraries(${TARGET}_layouts PRIVATE lorem_layout)
    target_sources(${TARGET} INTERFACE $<TARGET_OBJECTS:${TARGET}_layouts>)
    add_dependencies(${TARGET} ${TARGET}_layouts)
  endif()
endfunction()

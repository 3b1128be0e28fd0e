# lorem_icon_images(<variable> <folder> <size>...): the program's icon (data/<id>.svg) drawn
# as PNG images of the sizes given, square, at build time into <folder>/icon-<size>.png; their
# paths go into <variable>, in the order of the sizes.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
function(lorem_icon_images VARIABLE FOLDER)
  set(svg ${PROJECT_SOURCE_DIR}/data/${LOREM_APP_ID}.svg)
  set(pngs "")
  foreach(size IN LISTS ARGN)
    set(png ${FOLDER}/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(${VARIABLE} ${pngs} PARENT_SCOPE)
endfunction()

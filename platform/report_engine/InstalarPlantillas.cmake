# Copies the demo report templates next to the built program (bin/reports),
# where the engine looks for them (<program folder>/reports).
file(GLOB _plantillas_rpt CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/reports/*.rpt)
set(_destino_rpt ${PROJECT_BINARY_DIR}/bin/reports)
set(_copias_rpt)
foreach(_rpt IN LISTS _plantillas_rpt)
  get_filename_component(_nombre ${_rpt} NAME)
  add_custom_command(OUTPUT ${_destino_rpt}/${_nombre}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${_destino_rpt}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_rpt} ${_destino_rpt}/${_nombre}
                     DEPENDS ${_rpt} VERBATIM)
  list(APPEND _copias_rpt ${_destino_rpt}/${_nombre})
endforeach()
add_custom_target(plantillas_reportes ALL DEPENDS ${_copias_rpt})

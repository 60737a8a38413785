# tamsor_library(<name> SOURCES <files...> [DEPS <targets...>])
# Declares one core library: public headers under src/ (include as "<folder>/<file>.h"),
# our warnings, and registration in the list that the unit tests link.
function(tamsor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE tamsor_warnings)
  set_property(GLOBAL APPEND PROPERTY TAMSOR_CORE_LIBS ${name})
endfunction()

# tamsor_include_root(<target> <PUBLIC|PRIVATE>)
# Headers are included as "<folder>/<file>.h". Each folder of src/ gets an include root of its
# own in the build tree, holding only a link to that folder; a target sees its own folder and,
# through the libraries it links, theirs. So a header of a library that a target does not name
# among its dependencies cannot be found: a wrong-way include fails to compile.
function(tamsor_include_root target scope)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# tamsor_library(<name> SOURCES <files...> [DEPS <targets...>])
# Declares one core library: public headers in its folder (include as "<folder>/<file>.h",
# visible to the targets that link it), our warnings, and registration in the list that the unit
# tests link.
function(tamsor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  tamsor_include_root(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE tamsor_warnings)
  set_property(GLOBAL APPEND PROPERTY TAMSOR_CORE_LIBS ${name})
endfunction()

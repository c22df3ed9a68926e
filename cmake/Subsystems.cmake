# add_subsystem(<folder> [USES <folders...>] [QT <modules...>] [QT_PUBLIC <modules...>]
#               [LIBS <targets...>])
# Builds every .cpp/.h of the folder (and its subfolders) into one static library
# named after the folder. A folder without sources yet gives an interface target,
# so that adding the first file needs no change here.
#
# The build keeps the direction of the folders: a library sees only its own folder
# and the folders it USES (with theirs, all the way down), through an include
# folder of its own, <build>/include/<folder>, that holds a link to each of them.
# Includes are written from the project root ("platform/x.h"), so an include of
# any other folder is not found and fails the build. Qt modules: QT_PUBLIC are the
# ones the folder's headers show its users, QT the ones only its sources use; a
# folder gets its own and the QT_PUBLIC ones of the folders it uses. LIBS are
# outside libraries, used by the folder's sources only.
function(add_subsystem name)
  cmake_parse_arguments(ARG "" "" "USES;QT;QT_PUBLIC;LIBS" ${ARGN})
  set(visibles ${name})
  foreach(u IN LISTS ARG_USES)
    if(NOT TARGET ${u})
      message(FATAL_ERROR "${name} uses ${u}, which is not built before it (see the Layout order)")
    endif()
    get_property(de_u GLOBAL PROPERTY REPARTOS_VISIBLES_${u})
    list(APPEND visibles ${de_u})
  endforeach()
  list(REMOVE_DUPLICATES visibles)
  set_property(GLOBAL PROPERTY REPARTOS_VISIBLES_${name} ${visibles})
  repartos_carpeta_includes(${name} "${visibles}" incluye)

  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/${name}/*.cpp" "${PROJECT_SOURCE_DIR}/${name}/*.h"
       "${PROJECT_SOURCE_DIR}/${name}/*.qrc")
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  set(qt_publico)
  foreach(m IN LISTS ARG_QT_PUBLIC)
    list(APPEND qt_publico Qt6::${m})
  endforeach()
  set(qt_propio)
  foreach(m IN LISTS ARG_QT)
    list(APPEND qt_propio Qt6::${m})
  endforeach()
  set(has_cpp FALSE)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PRIVATE ${incluye})
    target_link_libraries(${name} PUBLIC ${ARG_USES} ${qt_publico} PRIVATE ${qt_propio} ${ARG_LIBS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_USES} ${qt_publico})
  endif()
endfunction()

# Fills <build>/include/<name> with one link per visible folder (made again at each
# configure, so a folder taken out of USES disappears) and returns its path.
function(repartos_carpeta_includes name visibles salida)
  set(dir ${PROJECT_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(v IN LISTS visibles)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${v} ${dir}/${v} SYMBOLIC)
  endforeach()
  set(${salida} ${dir} PARENT_SCOPE)
endfunction()

# The folders a library sees (itself and everything below it).
function(repartos_visibles name salida)
  get_property(v GLOBAL PROPERTY REPARTOS_VISIBLES_${name})
  set(${salida} ${v} PARENT_SCOPE)
endfunction()

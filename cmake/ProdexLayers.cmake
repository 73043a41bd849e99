# One static library per layer folder. A layer compiles against a view of the
# source tree that holds only its own headers and those of the layers it
# uses, so an include of a higher layer fails to compile.

set(PRODEX_LAYER_VIEWS ${CMAKE_BINARY_DIR}/layer_views)

# Links every header (and X-macro table) directly in <folder> (not its
# subfolders) into <view>/<folder>.
function(prodex_expose view folder)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.def)
  file(MAKE_DIRECTORY ${view}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${view}/${folder}/${name} SYMBOLIC)
  endforeach()
endfunction()

# prodex_layer(<target> <folder> [USES <target>...] [SEES <folder>...])
# Builds <folder>/*.cpp into <target>, which sees <folder> and the folders of
# the layers it uses (and what those use), linked privately. SEES adds the
# headers of folders whose interface alone is used: nothing is linked.
function(prodex_layer target folder)
  cmake_parse_arguments(arg "" "" "USES;SEES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${target} STATIC ${sources})
  set(folders ${folder})
  foreach(used IN LISTS arg_USES)
    get_target_property(below ${used} PRODEX_LAYER_FOLDERS)
    list(APPEND folders ${below})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(view ${PRODEX_LAYER_VIEWS}/${target})
  file(REMOVE_RECURSE ${view})
  foreach(f IN LISTS folders arg_SEES)
    prodex_expose(${view} ${f})
  endforeach()
  set_target_properties(${target} PROPERTIES PRODEX_LAYER_FOLDERS "${folders}" PRODEX_LAYER_VIEW ${view})
  target_include_directories(${target} PRIVATE ${view})
  if(arg_USES)
    target_link_libraries(${target} PRIVATE ${arg_USES})
  endif()
endfunction()

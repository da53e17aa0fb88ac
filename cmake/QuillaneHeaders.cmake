# Each library's headers are reachable only through that library: its folder
# is exported as a symbolic link inside an include folder of the library's own,
# so "core/names.h" resolves for the targets that link quillane_core (directly
# or through a PUBLIC dependency) and fails to compile anywhere else. No target
# puts the whole source tree on its include path.
#
#   quillane_export_headers(TARGET FOLDER PROBE HEADER [SOURCE_DIR DIR])
#
# FOLDER is the name the includes spell ("core" in "core/names.h"); DIR is the
# folder it stands for (by default the source folder of that name). HEADER, a
# header of FOLDER that compiles on every system with the library's own
# dependencies, is what tests/layering includes to prove the include folders
# right.
function(quillane_export_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PROBE;SOURCE_DIR" "")
  if(NOT arg_PROBE)
    message(FATAL_ERROR "quillane_export_headers(${target}): name a PROBE header")
  endif()
  if(arg_SOURCE_DIR)
    set(dir ${arg_SOURCE_DIR})
  else()
    set(dir ${PROJECT_SOURCE_DIR}/${folder})
  endif()
  if(NOT EXISTS ${dir}/${arg_PROBE})
    message(FATAL_ERROR "quillane_export_headers(${target}): no ${dir}/${arg_PROBE}")
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${dir} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  set_target_properties(${target} PROPERTIES QUILLANE_HEADER_PROBE ${folder}/${arg_PROBE}
                                              QUILLANE_HEADER_ROOT ${root})
  set_property(GLOBAL APPEND PROPERTY QUILLANE_HEADER_LIBRARIES ${target})
endfunction()

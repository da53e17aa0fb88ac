# Each library's headers are reachable only through that library: its folder
# is exported as a symbolic link inside an include folder of the library's own,
# so "core/names.h" resolves for the targets that link quillane_core (directly
# or through a PUBLIC dependency) and fails to compile anywhere else. No target
# puts the whole source tree on its include path.
#
#   quillane_export_headers(TARGET FOLDER PROBE HEADER [SOURCE_DIR DIR])
#   quillane_export_headers(TARGET FOLDER HEADERS HEADER...)
#
# FOLDER is the name the includes spell ("core" in "core/names.h"); DIR is the
# folder it stands for (by default the source folder of that name). HEADER, a
# header of FOLDER that compiles on every system with the library's own
# dependencies, is what tests/layering includes to prove the include folders
# right. The second form is for a header-only part of another library's
# folder: TARGET exports just those headers of FOLDER, and the probes leave it
# out, as its folder is the other library's.
function(quillane_export_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PROBE;SOURCE_DIR" "HEADERS")
  if(arg_SOURCE_DIR)
    set(dir ${arg_SOURCE_DIR})
  else()
    set(dir ${PROJECT_SOURCE_DIR}/${folder})
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  if(arg_HEADERS)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS arg_HEADERS)
      if(NOT EXISTS ${dir}/${header})
        message(FATAL_ERROR "quillane_export_headers(${target}): no ${dir}/${header}")
      endif()
      file(CREATE_LINK ${dir}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
    target_include_directories(${target} ${scope} ${root})
    return()
  endif()
  if(NOT arg_PROBE)
    message(FATAL_ERROR "quillane_export_headers(${target}): name a PROBE header")
  endif()
  if(NOT EXISTS ${dir}/${arg_PROBE})
    message(FATAL_ERROR "quillane_export_headers(${target}): no ${dir}/${arg_PROBE}")
  endif()
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${dir} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
  set_target_properties(${target} PROPERTIES QUILLANE_HEADER_PROBE ${folder}/${arg_PROBE}
                                              QUILLANE_HEADER_ROOT ${root})
  set_property(GLOBAL APPEND PROPERTY QUILLANE_HEADER_LIBRARIES ${target})
endfunction()

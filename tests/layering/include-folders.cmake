# Fails with the targets whose include folders hold a library's folder, so that
# they see its headers without linking it (see CMakeLists.txt beside).
#   cmake -DOFFENDERS=... -P include-folders.cmake
if(OFFENDERS)
  list(JOIN OFFENDERS "\n  " lines)
  message(FATAL_ERROR "These include folders expose a library's headers to targets that do not "
                      "link it; link the library instead:\n  ${lines}")
endif()
message("No target has an include folder that holds a library's folder")

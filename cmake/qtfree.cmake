# Qt stays inside platform/: the system folders see only the Windows-like
# interfaces. This check fails the build when a system file includes a Qt
# header or reaches the platform's Qt side (its internal *_p.h headers,
# GetWidget, GetPainter, ShowMessageBox), and when a public platform header
# includes a Qt header or names a Qt type (internal *_p.h headers hold those).
# The system libraries are also built without Qt's include paths.
#
# Run as a script: cmake -DVELNARO_SOURCE_DIR=<tree> -P cmake/qtfree.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(root ${VELNARO_SOURCE_DIR})
  set(system_folders common core net scene html browser mail news ftp telnet)
  set(system_pattern "#include[ \t]*<Qt?[A-Za-z]*[>/]|#include[ \t]*\"platform/[a-z/]*_p\\.h\"|GetWidget[ \t]*\\(|GetPainter[ \t]*\\(|ShowMessageBox[ \t]*\\(")
  # A public platform header names no Qt type either: not as a pointer,
  # reference, template argument or declared class, nor as a value.
  set(header_pattern "#include[ \t]*<Qt?[A-Za-z]*[>/]|[^A-Za-z_]Q[A-Z][a-z][A-Za-z]*([ \t]*[*&;>]|[ \t]+[A-Za-z_]+[ \t]*[;(=,)])")

  set(offenders)
  foreach(folder ${system_folders})
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
    foreach(f ${files})
      file(READ ${root}/${f} text)
      if(text MATCHES "${system_pattern}")
        list(APPEND offenders ${f})
      endif()
    endforeach()
  endforeach()
  file(GLOB_RECURSE headers RELATIVE ${root} ${root}/platform/*.h)
  foreach(f ${headers})
    if(NOT f MATCHES "_p\\.h$")
      file(READ ${root}/${f} text)
      if(text MATCHES "${header_pattern}")
        list(APPEND offenders ${f})
      endif()
    endif()
  endforeach()

  foreach(f ${offenders})
    message(SEND_ERROR "${f}: reaches Qt outside platform/ (or a public platform header names Qt); use the platform's Windows-like interfaces, or an internal *_p.h header inside platform/")
  endforeach()
  if(offenders)
    message(FATAL_ERROR "Qt boundary check failed")
  endif()
  return()
endif()

velnaro_source_check(qtfree "Checking that Qt stays inside platform/")

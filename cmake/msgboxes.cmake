# One message box: above the platform every box goes through
# VelnaroMessageBox (core/alerts.h), which AfxMessageBox reaches through the
# application's DoMessageBox. This check fails the build when a file of the
# program's folders calls the platform's MessageBox itself (as MessageBox or
# ::MessageBox). A member function of that name (a login prompt's) is not the
# platform's box and is not refused.
#
# Run as a script: cmake -DVELNARO_SOURCE_DIR=<tree> -P cmake/msgboxes.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(root ${VELNARO_SOURCE_DIR})
  set(system_folders app common core net scene html browser mail news ftp telnet)
  set(call_pattern "(^|[^A-Za-z0-9_:>.])MessageBox[ \t]*\\(|(^|[^A-Za-z0-9_])::MessageBox[ \t]*\\(")
  # A declaration names its parameters' types where a call gives values.
  set(declaration_pattern "MessageBox[ \t]*\\([ \t]*(LPCTSTR|const|CString|HWND)[ \t&*]+[A-Za-z_]")
  set(box_file core/alerts.cpp)

  set(offenders)
  foreach(folder ${system_folders})
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
    foreach(f ${files})
      if(f STREQUAL box_file)
        continue()
      endif()
      file(STRINGS ${root}/${f} lines REGEX "MessageBox")
      foreach(line ${lines})
        string(REGEX REPLACE "//.*$" "" code "${line}")
        if(code MATCHES "${call_pattern}" AND NOT code MATCHES "${declaration_pattern}")
          string(REPLACE ";" "" code "${code}")
          string(STRIP "${code}" code)
          list(APPEND offenders "${f}: ${code}")
        endif()
      endforeach()
    endforeach()
  endforeach()

  foreach(o ${offenders})
    message(SEND_ERROR "${o}\n  a message box of its own: use AfxMessageBox, or VelnaroMessageBox (core/alerts.h) for a box with a caption of its own")
  endforeach()
  if(offenders)
    message(FATAL_ERROR "Message box check failed")
  endif()
  return()
endif()

velnaro_source_check(msgboxes "Checking that every message box goes through the one function")

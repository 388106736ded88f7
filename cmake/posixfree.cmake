# The file system stays inside platform/ too: the system folders reach files
# and directories only through the platform's units (CFile, the safe writer,
# ReadDataFile, platform/base/filesystem.h), which take the program's paths
# to the disk's names in one place. This check fails the build when a system
# file includes a header of the POSIX file calls (<sys/stat.h>, <dirent.h>,
# <fcntl.h>, <unistd.h>, <utime.h>, <sys/statvfs.h> ...) or of the standard
# library's own (<filesystem>, <fstream>), or opens a C stream (fopen).
#
# Nothing above platform/ needs those headers for anything else: sockets go
# through the platform's socket layer (platform/sockets) and programs are started
# through platform/system/process.h, so no folder is let off. <cstdio> stays
# allowed for its formatting; its stream calls are not. The one C stream left
# is named below with its reason.
#
# Run as a script: cmake -DVELNARO_SOURCE_DIR=<tree> -P cmake/posixfree.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(root ${VELNARO_SOURCE_DIR})
  set(system_folders common core net scene html browser mail news ftp telnet)
  set(header_pattern "#include[ \t]*<(sys/stat|sys/statvfs|sys/vfs|sys/file|sys/mman|dirent|fcntl|unistd|utime|ftw|glob|filesystem|fstream)(\\.h)?>")
  set(call_pattern "[^A-Za-z_](fopen|fdopen|freopen)[ \t]*\\(")
  # The mail store's backup scanner reads a backup of any size with 64-bit
  # seeks, which CFile does not offer yet.
  set(stream_allowed mail/folderstore.cpp)

  set(offenders)
  foreach(folder ${system_folders})
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
    foreach(f ${files})
      file(READ ${root}/${f} text)
      if(text MATCHES "${header_pattern}")
        list(APPEND offenders "${f}: includes <${CMAKE_MATCH_1}${CMAKE_MATCH_2}>")
      elseif(text MATCHES "${call_pattern}" AND NOT f IN_LIST stream_allowed)
        list(APPEND offenders "${f}: calls ${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endforeach()

  foreach(o ${offenders})
    message(SEND_ERROR "${o}: the file system is reached through platform/base (filesystem.h, file.h, safefile.h, damagedfile.h), never directly above platform/")
  endforeach()
  if(offenders)
    message(FATAL_ERROR "File-system boundary check failed")
  endif()
  return()
endif()

velnaro_source_check(posixfree "Checking that the file system is reached only through platform/")

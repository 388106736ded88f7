# One table of private window messages and timer numbers: resources/messages.h.
# This check fails the build when
# - a file of the program's folders gives a message or timer its number
#   itself (WM_<name> = <number>, k<name>Timer = <number>), counts from
#   WM_USER or WM_APP under any name or none (PostMessage(WM_USER + 5, ...)),
#   or hands a number where a timer is expected (SetTimer, KillTimer,
#   AddTimer, RemoveTimer);
# - a number of the table lies outside its folder's range (the
#   "// <folder> messages: <first>-<last>" and "// <folder> timers: ..." lines
#   above its entries), or two folders' message ranges overlap;
# - a message number is given twice in the table, or a timer number twice in
#   one folder's range (a timer number is its window's own, so two folders'
#   timer ranges may overlap).
# The platform keeps the numbers of the system it stands for (platform/).
#
# Run as a script: cmake -DVELNARO_SOURCE_DIR=<tree> -P cmake/messagetable.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(root ${VELNARO_SOURCE_DIR})
  set(table resources/messages.h)
  set(system_folders app common core net scene html browser mail news ftp telnet resources)
  set(number "(0[xX][0-9a-fA-F]+|[0-9]+)")
  set(define_pattern "(^|[^A-Za-z0-9_])(WM_[A-Z0-9_]+|k[A-Z][A-Za-z0-9_]*Timer)[ \t]*=[ \t]*(${number}|WM_USER|WM_APP)")
  set(base_pattern "(^|[^A-Za-z0-9_])(WM_USER|WM_APP)([^A-Za-z0-9_]|$)")
  set(timer_pattern "(SetTimer|KillTimer)[ \t]*\\([ \t]*${number}[ \t]*[,)]|(AddTimer|RemoveTimer)[ \t]*\\([^,()]*,[ \t]*${number}[ \t]*[,)]")

  set(offenders)
  foreach(folder ${system_folders})
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
    foreach(f ${files})
      if(f STREQUAL table)
        continue()
      endif()
      file(STRINGS ${root}/${f} lines REGEX "Timer|WM_")
      foreach(line ${lines})
        string(REGEX REPLACE "//.*$" "" code "${line}")
        if(code MATCHES "${define_pattern}" OR code MATCHES "${base_pattern}" OR code MATCHES "${timer_pattern}")
          string(REPLACE ";" "" code "${code}")
          string(STRIP "${code}" code)
          list(APPEND offenders "${f}: ${code}\n  a message or timer number outside the table: give it a name in ${table}, in its folder's range")
        endif()
      endforeach()
    endforeach()
  endforeach()

  # The table: ranges first, then each entry in the range above it.
  set(lines)
  if(EXISTS ${root}/${table})
    file(STRINGS ${root}/${table} lines)
  endif()
  set(kind)
  set(ranges_messages)
  set(ranges_timers)
  set(seen_messages)
  set(seen_timers)
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*// ([a-z]+) (messages|timers): (0x[0-9A-Fa-f]+)-(0x[0-9A-Fa-f]+)[ \t]*$")
      set(folder ${CMAKE_MATCH_1})
      set(kind ${CMAKE_MATCH_2})
      math(EXPR first "${CMAKE_MATCH_3}")
      math(EXPR last "${CMAKE_MATCH_4}")
      if(kind STREQUAL "messages")
        foreach(r ${ranges_${kind}})
          string(REPLACE ":" ";" r "${r}")
          list(GET r 0 other)
          list(GET r 1 other_first)
          list(GET r 2 other_last)
          if(NOT (last LESS other_first OR first GREATER other_last))
            list(APPEND offenders "${table}: the ${kind} ranges of ${folder} and ${other} overlap")
          endif()
        endforeach()
        set(seen_key seen_messages)
      else()
        set(seen_key seen_timers_${folder})
      endif()
      list(APPEND ranges_${kind} "${folder}:${first}:${last}")
    elseif(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*=[ \t]*([^,]*),")
      set(name ${CMAKE_MATCH_1})
      set(value ${CMAKE_MATCH_2})
      if(NOT kind)
        list(APPEND offenders "${table}: ${name} stands above every range")
      elseif(NOT value MATCHES "^${number}$")
        list(APPEND offenders "${table}: ${name} is not given a number")
      else()
        math(EXPR n "${value}")
        if(n LESS first OR n GREATER last)
          list(APPEND offenders "${table}: ${name} (${value}) lies outside the ${kind} range of ${folder}")
        endif()
        if("${n}" IN_LIST ${seen_key})
          list(APPEND offenders "${table}: ${name} (${value}) repeats a number of the table")
        endif()
        list(APPEND ${seen_key} ${n})
      endif()
    endif()
  endforeach()

  foreach(o ${offenders})
    message(SEND_ERROR "${o}")
  endforeach()
  if(offenders)
    message(FATAL_ERROR "Message and timer table check failed")
  endif()
  return()
endif()

velnaro_source_check(messagetable "Checking that every message and timer number is in the one table")

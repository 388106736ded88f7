# Resource ids are named in resources/ headers and nowhere else: this check
# fails the build when a system file hands a number where a control, command,
# menu or private message id is expected (the first argument of DDX_/DDV_
# exchanges, ON_ message-map entries, GetDlgItem, SendMessage, PostMessage,
# the dialog-item calls and a dialog's help id). Name the id in resources/ and
# use the name.
#
# Run as a script: cmake -DVELNARO_SOURCE_DIR=<tree> -P cmake/rawids.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(root ${VELNARO_SOURCE_DIR})
  set(system_folders app common core net scene html browser mail news ftp telnet)
  set(calls "DD[XV]_[A-Za-z]+[ \t]*\\([ \t]*pDX[ \t]*,|ON_[A-Z_]+[ \t]*\\(|GetDlgItem[ \t]*\\(|SendMessage[ \t]*\\(|PostMessage[ \t]*\\(|SendDlgItemMessage[ \t]*\\(|CheckDlgButton[ \t]*\\(|IsDlgButtonChecked[ \t]*\\(|[SG]etDlgItem(Text|Int)[ \t]*\\(|CheckRadioButton[ \t]*\\(|GetCheckedRadioButton[ \t]*\\(|m_nIDHelp[ \t]*=")
  set(pattern "(${calls})[ \t]*(0[xX][0-9a-fA-F]+|[0-9]+)[ \t]*[,);]")

  set(offenders)
  foreach(folder ${system_folders})
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
    foreach(f ${files})
      file(STRINGS ${root}/${f} lines REGEX "${pattern}")
      foreach(line ${lines})
        string(STRIP "${line}" line)
        list(APPEND offenders "${f}: ${line}")
      endforeach()
    endforeach()
  endforeach()

  foreach(o ${offenders})
    message(SEND_ERROR "${o}\n  a raw id: name it in a resources/ header and use the name")
  endforeach()
  if(offenders)
    message(FATAL_ERROR "Raw id check failed")
  endif()
  return()
endif()

velnaro_source_check(rawids "Checking that resource ids are named")

# Shows that the build's source checks refuse what they are there to refuse:
# each check runs over a small tree once clean and once with one offending
# line, and must pass the first and fail the second.
#
# cmake -DVELNARO_SOURCE_DIR=<tree> -DWORK_DIR=<scratch> -P tests/support/buildchecks.cmake

cmake_minimum_required(VERSION 3.25)

function(expect_check check file clean offending)
  set(tree ${WORK_DIR}/${check})
  file(REMOVE_RECURSE ${tree})
  get_filename_component(dir ${tree}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${dir} ${tree}/platform)
  foreach(kind clean offending)
    file(WRITE ${tree}/${file} "${${kind}}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DVELNARO_SOURCE_DIR=${tree}
                            -P ${VELNARO_SOURCE_DIR}/cmake/${check}.cmake
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(kind STREQUAL "clean" AND NOT rc EQUAL 0)
      message(FATAL_ERROR "${check}: refused a clean ${file}: ${clean}")
    elseif(kind STREQUAL "offending" AND rc EQUAL 0)
      message(FATAL_ERROR "${check}: let through ${file}: ${offending}")
    endif()
  endforeach()
  message(STATUS "${check}: refuses ${offending}")
endfunction()

expect_check(rawids ftp/dialog.cpp
  "    DDX_Text(pDX, IDC_SITE_NAME, m_strName);"
  "    DDX_Text(pDX, 1275, m_strName);")
expect_check(rawids news/view.cpp
  "    pMail->SendMessage(WM_MAIL_REPLY, 0, 0);"
  "    pMail->SendMessage(0x2440, 0, 0);")
expect_check(rawids scene/view.cpp
  "    ON_CBN_SELCHANGE(IDC_BOOKCASE_SELECTOR, OnBookcaseSelected)"
  "    ON_CBN_SELCHANGE(199, OnBookcaseSelected)")
expect_check(qtfree mail/window.cpp
  "#include \"platform/ui/frame.h\""
  "#include <QWidget>")

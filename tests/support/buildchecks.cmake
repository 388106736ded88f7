# Shows that the build's source checks refuse what they are there to refuse:
# each check runs over a small tree once clean and once with one offending
# line, and must pass the first and fail the second.
#
# A check with a second file to read takes it after the word BESIDE.
#
# cmake -DVELNARO_SOURCE_DIR=<tree> -DWORK_DIR=<scratch> -DPYTHON=<python3>
#       -P tests/support/buildchecks.cmake

cmake_minimum_required(VERSION 3.25)

function(expect_check check file clean offending)
  cmake_parse_arguments(ARG "" "" "BESIDE" ${ARGN})
  set(tree ${WORK_DIR}/${check})
  file(REMOVE_RECURSE ${tree})
  get_filename_component(dir ${tree}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${dir} ${tree}/platform)
  if(ARG_BESIDE)
    list(GET ARG_BESIDE 0 beside_file)
    list(GET ARG_BESIDE 1 beside_text)
    get_filename_component(beside_dir ${tree}/${beside_file} DIRECTORY)
    file(MAKE_DIRECTORY ${beside_dir})
    file(WRITE ${tree}/${beside_file} "${beside_text}\n")
  endif()
  if(EXISTS ${VELNARO_SOURCE_DIR}/cmake/${check}.py)
    set(run ${PYTHON} ${VELNARO_SOURCE_DIR}/cmake/${check}.py ${tree})
  else()
    set(run ${CMAKE_COMMAND} -DVELNARO_SOURCE_DIR=${tree} -P ${VELNARO_SOURCE_DIR}/cmake/${check}.cmake)
  endif()
  foreach(kind clean offending)
    file(WRITE ${tree}/${file} "${${kind}}\n")
    execute_process(COMMAND ${run} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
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
expect_check(posixfree mail/store.cpp
  "#include \"platform/base/filesystem.h\""
  "#include <dirent.h>")
expect_check(msgboxes telnet/frame.cpp
  "    VelnaroMessageBox(m_hWnd, \"Disconnect?\", \"Telnet\", MB_YESNO);"
  "    ::MessageBox(m_hWnd, \"Disconnect?\", \"Telnet\", MB_YESNO);")
expect_check(msgboxes html/macro.cpp
  "    AfxMessageBox(strText, MB_YESNO);"
  "    MessageBox(nullptr, strText, \"Question\", MB_YESNO);")
expect_check(messagetable news/newsview.h
  "constexpr UINT kBusyTimer = kNewsBusyTimer;"
  "constexpr UINT_PTR kNewsBusyTimer = 122;")
expect_check(messagetable mail/popsock.h
  "    PostMessage(WM_POP_GREETING, 0, 0);"
  "constexpr UINT WM_POP_GREETING = WM_USER + 0x36;")
expect_check(messagetable core/mainfrm.cpp
  "    SetTimer(kFrameTickTimer, 50);"
  "    SetTimer(1, 50);")
expect_check(messagetable telnet/telnetframe.cpp
  "    PostMessage(WM_TELNET_CONNECTED, 0, 0);"
  "    PostMessage(WM_USER + 5, 0, 0);")
expect_check(messagetable telnet/telnetframe.h
  "constexpr UINT kConnectedMessage = WM_TELNET_CONNECTED;"
  "constexpr UINT kConnectedMessage = WM_APP + 3;")
set(table_head "enum : UINT {\n    // mail messages: 0x8500-0x85FF\n    WM_MAIL_DELETE = 0x8500,\n")
expect_check(messagetable resources/messages.h
  "${table_head}    // news messages: 0x8600-0x86FF\n    WM_NNTP_GREETING = 0x8600,\n};"
  "${table_head}    // news messages: 0x8600-0x86FF\n    WM_NNTP_GREETING = 0x8500,\n};")
expect_check(messagetable resources/messages.h
  "${table_head}    WM_MAIL_MOVE_ONE = 0x8510,\n};"
  "${table_head}    WM_MAIL_MOVE_ONE = 0x8500,\n};")
expect_check(messagetable resources/messages.h
  "${table_head}    // news messages: 0x8600-0x86FF\n};"
  "${table_head}    // news messages: 0x85F0-0x86FF\n};")
set(timers_head "enum : UINT {\n    // core timers: 0x0001-0x00FF\n    kFrameTickTimer = 1,\n    // scene timers: 0x0001-0x03FF\n    kSceneAnimationTimer = 1,\n")
expect_check(messagetable resources/messages.h
  "${timers_head}    kSceneClockTimer = 2,\n};"
  "${timers_head}    kSceneClockTimer = 1,\n};")
expect_check(includecycles mail/compose.cpp
  "#include \"mail/compose.h\"\n#include \"mail/store.h\""
  "#include \"mail/compose.h\"\n#include \"mail/frame.h\""
  BESIDE mail/frame.cpp "#include \"mail/frame.h\"\n#include \"mail/compose.h\"")
expect_check(uncalled mail/store.cpp
  "int Count(int n) { return n; }\nint Total() { return Count(2); }\nint main() { return Total(); }"
  "int Count(int n) { return n; }\nint Total() { return 2; }\nint main() { return Total(); }")
expect_check(uncalled browser/view.cpp
  "BEGIN_MESSAGE_MAP(CView, CWnd)\n    ON_COMMAND(ID_GO, OnGo)\nEND_MESSAGE_MAP()\nvoid CView::OnGo() {}"
  "BEGIN_MESSAGE_MAP(CView, CWnd)\nEND_MESSAGE_MAP()\nvoid CView::OnGo() {}")

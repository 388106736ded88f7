// The tables here are laid out by hand, one entry per line.
// clang-format off
// Dialog templates of the Telnet window: the host list and one host.
#include "platform/ui/afxres.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
// Describes two dialogs as data and hands each to the resource registry under its template id.
// Each entry gives control kind, id, text, position, size and style, so layout changes need no
// other code here. Labels share the kStatic id, so the id cannot pick out one of them.
constexpr UINT kStatic = 0xFFFF;
constexpr UINT kHelp = 57670;
}

void RegisterTelnetDialogs()
{
    // Connect is the default button, so Enter connects, while Close carries IDOK. The list ends at
    // 7 + 226 = 233, leaving 7 units before the buttons at 240.
    RegisterDialogResource({IDD_TELNET_HOSTS, "Telnet Hosts", 300, 140, {
        {DlgCtl::Custom, IDC_HOSTS_LIST, "TelnetHostList", 7, 7, 226, 126, WS_BORDER | WS_TABSTOP},
        {DlgCtl::DefPushButton, IDC_HOSTS_CONNECT, "C&onnect", 240, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDC_HOSTS_CREATE, "C&reate...", 240, 24, 54, 14, 0},
        {DlgCtl::PushButton, IDC_HOSTS_PROPERTIES, "&Properties...", 240, 41, 54, 14, 0},
        {DlgCtl::PushButton, IDC_HOSTS_REMOVE, "&Remove", 240, 58, 54, 14, 0},
        {DlgCtl::PushButton, IDOK, "Close", 240, 102, 54, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 240, 119, 54, 14, 0},
    }});

    // Each label stands directly before its edit field because, by the Windows dialog convention,
    // a label's mnemonic moves the focus to the next control. Keep such pairs together when adding
    // fields.
    RegisterDialogResource({IDD_TELNET_CONNECTION, "Telnet Connection", 250, 150, {
        {DlgCtl::Static, kStatic, "&Name:", 7, 9, 50, 8, 0},
        {DlgCtl::Edit, IDC_CONN_NAME, "", 60, 7, 120, 12, ES_AUTOHSCROLL},
        {DlgCtl::Static, kStatic, "&Description:", 7, 26, 50, 8, 0},
        {DlgCtl::Edit, IDC_CONN_DESCRIPTION, "", 60, 24, 120, 12, ES_AUTOHSCROLL},
        {DlgCtl::Static, kStatic, "&Address:", 7, 43, 50, 8, 0},
        {DlgCtl::Edit, IDC_CONN_ADDRESS, "", 60, 41, 120, 12, ES_AUTOHSCROLL},
        {DlgCtl::Static, kStatic, "&Port:", 7, 60, 50, 8, 0},
        {DlgCtl::Edit, IDC_CONN_PORT, "", 60, 58, 40, 12, ES_AUTOHSCROLL},
        {DlgCtl::Static, IDC_CONN_SAMPLE, "", 7, 80, 173, 40, WS_BORDER},
        {DlgCtl::PushButton, IDC_CONN_FONT, "&Font...", 7, 127, 60, 14, 0},
        {DlgCtl::PushButton, IDC_CONN_BACKGROUND, "&Background Color...", 72, 127, 80, 14, 0},
        {DlgCtl::DefPushButton, IDOK, "OK", 189, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 189, 24, 54, 14, 0},
        {DlgCtl::PushButton, kHelp, "&Help", 189, 41, 54, 14, 0},
    }});
}

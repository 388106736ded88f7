// Dialog templates of the network layer: the dial and Connect dialogs, the
// set-up wizard's pages and the provider dialogs.
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"

namespace {
constexpr UINT kStatic = 0xFFFF;
constexpr UINT kPicture = 1293;  // the page's picture at its left

// Every wizard page: the picture, then the page's own controls.
DLGDEF WizardPage(UINT nID, const char* pszCaption, std::vector<DLGITEMDEF> items)
{
    items.insert(items.begin(), {DlgCtl::Static, kPicture, "", 5, 5, 80, 140, 0});
    return {nID, pszCaption, 276, 150, std::move(items)};
}
}  // namespace

void RegisterNetDialogs()
{
    RegisterDialogResource({448, "Internet Connection", 216, 142, {
        {DlgCtl::Static, kStatic, "&User Name:", 7, 9, 60, 8, 0},
        {DlgCtl::Edit, 1127, "", 72, 7, 137, 12, 0},
        {DlgCtl::Static, kStatic, "&Password:", 7, 26, 60, 8, 0},
        {DlgCtl::Edit, 1603, "", 72, 24, 137, 12, ES_PASSWORD},
        {DlgCtl::AutoCheckBox, 1158, "&Save password", 72, 40, 137, 10, 0},
        {DlgCtl::Static, kStatic, "Phone &number:", 7, 58, 60, 8, 0},
        {DlgCtl::Edit, 1604, "", 72, 56, 137, 12, 0},
        {DlgCtl::Static, kStatic, "&Dialing from:", 7, 75, 60, 8, 0},
        {DlgCtl::DropDownList, 1157, "", 72, 73, 137, 60, 0},
        {DlgCtl::Static, 1296, "", 7, 94, 202, 20, 0},
        {DlgCtl::DefPushButton, IDOK, "&Connect", 98, 121, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 155, 121, 54, 14, 0},
    }});

    RegisterDialogResource({1588, "Connect to the Internet", 300, 150, {
        {DlgCtl::Custom, 1601, "ConnectionList", 7, 7, 226, 136, WS_BORDER | WS_TABSTOP},
        {DlgCtl::PushButton, 1331, "&Dial", 240, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, 1332, "D&isconnect", 240, 25, 54, 14, 0},
        {DlgCtl::PushButton, 57671, "&Create", 240, 50, 54, 14, 0},
        {DlgCtl::PushButton, 57672, "De&lete", 240, 68, 54, 14, 0},
        {DlgCtl::PushButton, 3, "&Properties", 240, 86, 54, 14, 0},
        {DlgCtl::PushButton, IDCANCEL, "Close", 240, 111, 54, 14, 0},
        {DlgCtl::PushButton, 57670, "&Help", 240, 129, 54, 14, 0},
    }});

    // The set-up wizard.
    RegisterDialogResource(WizardPage(365, "Welcome", {
        {DlgCtl::Static, 1399, "Welcome to Velnaro", 92, 5, 178, 20, 0},
        {DlgCtl::Static, kStatic,
         "You can set up Velnaro for multiple users. Each user has a password, and can set personal interests and "
         "other settings.", 92, 32, 178, 34, 0},
        {DlgCtl::Static, kStatic,
         "Velnaro starts with an administrator account. Click Properties to make yourself the administrator. You "
         "can add more users now or later.", 92, 70, 178, 34, 0},
        {DlgCtl::PushButton, 1154, "Set Up &Users...", 92, 112, 80, 14, WS_GROUP},
    }));
    RegisterDialogResource(WizardPage(367, "Telephone Number", {
        {DlgCtl::Static, kStatic, "Please type the area code you will be dialing from. ", 92, 5, 178, 34, 0},
        {DlgCtl::Static, kStatic, "&Area code:", 92, 48, 50, 8, 0},
        {DlgCtl::Edit, 1398, "", 145, 46, 50, 12, 0},
    }));
    RegisterDialogResource(WizardPage(366, "Select Com Port", {
        {DlgCtl::Static, kStatic,
         "To set up your Internet connection, Velnaro needs information about your modem. Please choose the modem "
         "you will use to connect to the Internet.", 92, 5, 178, 42, 0},
        {DlgCtl::ListBox, 1395, "", 92, 52, 178, 70, LBS_SORT},
    }));
    RegisterDialogResource(WizardPage(371, "No internet provider", {
        {DlgCtl::Static, kStatic,
         "The step-by-step portion of setup is now complete.\n\nVelnaro will open the browser to finish setting up "
         "your Internet connection.", 92, 5, 178, 60, 0},
    }));
    RegisterDialogResource(WizardPage(370, "Provider Info Saved", {
        {DlgCtl::Static, kStatic,
         "You can click the phone on the Velnaro desk to use or change your dial-up connections, or to create new "
         "dial-up connections.\r\rVelnaro will start automatically when you click the Finish button.",
         92, 5, 178, 70, 0},
    }));
    RegisterDialogResource(WizardPage(364, "Provider Dial-in", {
        {DlgCtl::Static, kStatic,
         "Velnaro will now dial out using your modem to obtain a list of Internet access providers for your area.  "
         "Note that this may be a long distance call.", 92, 5, 178, 50, 0},
    }));
    RegisterDialogResource(WizardPage(368, "Ask about Internet Provider", {
        {DlgCtl::Static, kStatic,
         "Velnaro works with your existing account. Or, Velnaro can help you select an Internet provider serving "
         "your area.", 92, 5, 178, 34, 0},
        {DlgCtl::AutoRadioButton, 1396, "&Select access provider", 100, 50, 160, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, 1397, "Use an e&xisting connection", 100, 66, 160, 10, 0},
    }));

    // The provider dialogs.
    RegisterDialogResource({137, "Internet Providers", 250, 130, {
        {DlgCtl::ListBox, 1325, "", 7, 7, 170, 116, LBS_SORT | WS_VSCROLL},
        {DlgCtl::PushButton, 1156, "&Browse...", 189, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, 1155, "&Properties...", 189, 25, 54, 14, 0},
        {DlgCtl::PushButton, 1154, "&Create...", 189, 43, 54, 14, 0},
        {DlgCtl::PushButton, 1179, "&Remove", 189, 61, 54, 14, 0},
        {DlgCtl::DefPushButton, IDOK, "&Close", 189, 91, 54, 14, 0},
        {DlgCtl::PushButton, 57670, "&Help", 189, 109, 54, 14, 0},
    }});
    RegisterDialogResource({1587, "Internet Provider Information", 250, 170, {
        {DlgCtl::Static, kStatic, "&Name:", 7, 9, 60, 8, 0},
        {DlgCtl::Edit, 1348, "", 72, 7, 110, 12, 0},
        {DlgCtl::Static, kStatic, "&Username:", 7, 26, 60, 8, 0},
        {DlgCtl::Edit, 1349, "", 72, 24, 110, 12, 0},
        {DlgCtl::Static, kStatic, "Pass&word:", 7, 43, 60, 8, 0},
        {DlgCtl::Edit, 1350, "", 72, 41, 110, 12, ES_PASSWORD},
        {DlgCtl::GroupBox, kStatic, "Servers", 7, 60, 175, 88, 0},
        {DlgCtl::Static, kStatic, "&POP Mail Server:", 13, 74, 60, 8, 0},
        {DlgCtl::Edit, 1404, "", 78, 72, 98, 12, 0},
        {DlgCtl::Static, kStatic, "&SMTP Server:", 13, 91, 60, 8, 0},
        {DlgCtl::Edit, 1407, "", 78, 89, 98, 12, 0},
        {DlgCtl::Static, kStatic, "N&ews Server:", 13, 108, 60, 8, 0},
        {DlgCtl::Edit, 1405, "", 78, 106, 98, 12, 0},
        {DlgCtl::Static, kStatic, "&Clarinet Level:", 13, 125, 60, 8, WS_DISABLED},
        {DlgCtl::Edit, 1406, "", 78, 123, 98, 12, ES_READONLY | WS_DISABLED},
        {DlgCtl::DefPushButton, IDOK, "OK", 189, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 189, 25, 54, 14, 0},
        {DlgCtl::PushButton, 8, "Information...", 189, 43, 54, 14, 0},
        {DlgCtl::PushButton, 57670, "&Help", 189, 61, 54, 14, 0},
    }});
    RegisterDialogResource({415, "Billing and Service Information", 300, 250, {
        {DlgCtl::GroupBox, kStatic, "Billing", 7, 7, 225, 140, 0},
        {DlgCtl::Static, kStatic, "Ho&me Page:", 13, 21, 80, 8, 0},
        {DlgCtl::Edit, 1404, "", 98, 19, 128, 12, 0},
        {DlgCtl::Static, kStatic, "E-ma&il:", 13, 36, 80, 8, 0},
        {DlgCtl::Edit, 1403, "", 98, 34, 128, 12, 0},
        {DlgCtl::Static, kStatic, "Ph&one:", 13, 51, 80, 8, 0},
        {DlgCtl::Edit, 1406, "", 98, 49, 128, 12, 0},
        {DlgCtl::Static, kStatic, "&Cost per month:", 13, 66, 80, 8, 0},
        {DlgCtl::Edit, 1156, "", 98, 64, 50, 12, 0},
        {DlgCtl::Static, kStatic, "Cost pe&r hour:", 13, 81, 80, 8, 0},
        {DlgCtl::Edit, 1198, "", 98, 79, 50, 12, 0},
        {DlgCtl::Static, kStatic, "&Free hours per month:", 13, 96, 80, 8, 0},
        {DlgCtl::Edit, 1157, "", 98, 94, 50, 12, 0},
        {DlgCtl::Static, kStatic, "Bi&lling day:", 13, 111, 80, 8, 0},
        {DlgCtl::Edit, 1159, "", 98, 109, 50, 12, 0},
        {DlgCtl::Static, kStatic, "Ch&arges this month:", 13, 126, 80, 8, 0},
        {DlgCtl::Edit, 1160, "", 98, 124, 50, 12, ES_READONLY},
        {DlgCtl::GroupBox, kStatic, "Customer service", 7, 152, 225, 91, 0},
        {DlgCtl::Static, kStatic, "&Home page:", 13, 166, 80, 8, 0},
        {DlgCtl::Edit, 1405, "", 98, 164, 128, 12, 0},
        {DlgCtl::Static, kStatic, "&E-mail:", 13, 181, 80, 8, 0},
        {DlgCtl::Edit, 1407, "", 98, 179, 128, 12, 0},
        {DlgCtl::Static, kStatic, "&Phone:", 13, 196, 80, 8, 0},
        {DlgCtl::Edit, 1408, "", 98, 194, 128, 12, 0},
        {DlgCtl::Static, kStatic, "&Service policy:", 13, 211, 80, 8, 0},
        {DlgCtl::MultiLineEdit, 1409, "", 98, 209, 128, 28, WS_VSCROLL},
        {DlgCtl::DefPushButton, IDOK, "OK", 239, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 239, 25, 54, 14, 0},
        {DlgCtl::PushButton, 57670, "&Help", 239, 43, 54, 14, 0},
    }});
}

// The tables here are laid out by hand, one entry per line.
// clang-format off
// Dialog templates of the network layer: the dial and Connect dialogs, the
// set-up wizard's pages and the provider dialogs.
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/afxres.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/templates.h"

namespace {
// Describes the connection, set-up and provider dialogs as data and registers each under its IDD
// number, so that code elsewhere can open them by number. Plain dialogs are registered directly,
// while wizard pages first pass through a helper that adds the shared picture and fixes the page
// size. Controls that code must reach have numbers of their own; fixed labels and group boxes
// share this one value and cannot be found singly. The order of the rows matters as well, because
// it is the order in which the keyboard moves through a dialog.
constexpr UINT kStatic = 0xFFFF;

// Every wizard page: the picture, then the page's own controls.
DLGDEF WizardPage(UINT nID, const char* pszCaption, std::vector<DLGITEMDEF> items)
{
    // The list is taken by value, so the picture goes into this call's own copy. It covers x 5 to
    // 85, which is why the pages start their controls at 92 or further right.
    items.insert(items.begin(), {DlgCtl::Static, IDC_SETUPWIZ_PICTURE, "", 5, 5, 80, 140, 0});
    // One fixed size keeps the pages alike as the wizard steps through them. Text at x 92 with a
    // width of 178 ends at 270, inside the 276; a wider control would be cut off at the edge.
    return {nID, pszCaption, 276, 150, std::move(items)};
}
}  // namespace

// Has to run before any of these dialogs is opened by number. A new wizard page should be built
// with WizardPage, or it will lack the picture and the common size.
void RegisterNetDialogs()
{
    // Each label stands directly before its field because a label's underlined letter moves the
    // focus to the next control that can take it: Alt+N reaches the phone number. A row put
    // between the two would catch the key instead. The status text has its own number so that it
    // can be changed while the dialog is open. The location list's height of 60 includes its
    // dropped-down part.
    RegisterDialogResource({IDD_DIAL, "Internet Connection", 216, 142, {
        {DlgCtl::Static, kStatic, "&User Name:", 7, 9, 60, 8, 0},
        {DlgCtl::Edit, IDC_DIAL_USERNAME, "", 72, 7, 137, 12, 0},
        {DlgCtl::Static, kStatic, "&Password:", 7, 26, 60, 8, 0},
        {DlgCtl::Edit, IDC_DIAL_PASSWORD, "", 72, 24, 137, 12, ES_PASSWORD},
        {DlgCtl::AutoCheckBox, IDC_DIAL_SAVEPASSWORD, "&Save password", 72, 40, 137, 10, 0},
        {DlgCtl::Static, kStatic, "Phone &number:", 7, 58, 60, 8, 0},
        {DlgCtl::Edit, IDC_DIAL_PHONENUMBER, "", 72, 56, 137, 12, 0},
        {DlgCtl::Static, kStatic, "&Dialing from:", 7, 75, 60, 8, 0},
        {DlgCtl::DropDownList, IDC_DIAL_LOCATION, "", 72, 73, 137, 60, 0},
        {DlgCtl::Static, IDC_DIAL_STATUS, "", 7, 94, 202, 20, 0},
        {DlgCtl::DefPushButton, IDOK, "&Connect", 98, 121, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 155, 121, 54, 14, 0},
    }});

    // Close carries IDCANCEL, so Escape and the button take the same path, and no button is marked
    // as the default for Enter. Help has a number of its own here, where the provider dialogs use
    // ID_HELP. Buttons of one group are 18 units apart and groups 25: 7 and 25, then 50, 68 and
    // 86, then 111 and 129.
    RegisterDialogResource({IDD_CONNECT, "Connect to the Internet", 300, 150, {
        {DlgCtl::Custom, IDC_CONNECT_LIST, "ConnectionList", 7, 7, 226, 136, WS_BORDER | WS_TABSTOP},
        {DlgCtl::PushButton, IDC_CONNECT_DIAL, "&Dial", 240, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDC_CONNECT_DISCONNECT, "D&isconnect", 240, 25, 54, 14, 0},
        {DlgCtl::PushButton, IDC_CONNECT_CREATE, "&Create", 240, 50, 54, 14, 0},
        {DlgCtl::PushButton, IDC_CONNECT_DELETE, "De&lete", 240, 68, 54, 14, 0},
        {DlgCtl::PushButton, IDC_CONNECT_PROPERTIES, "&Properties", 240, 86, 54, 14, 0},
        {DlgCtl::PushButton, IDCANCEL, "Close", 240, 111, 54, 14, 0},
        {DlgCtl::PushButton, IDC_CONNECT_HELP, "&Help", 240, 129, 54, 14, 0},
    }});

    // The set-up wizard.
    RegisterDialogResource(WizardPage(IDD_SETUPWIZ_WELCOME, "Welcome", {
        {DlgCtl::Static, IDC_SETUPWIZ_TITLE, "Welcome to Velnaro", 92, 5, 178, 20, 0},
        {DlgCtl::Static, kStatic,
         "You can set up Velnaro for multiple users. Each user has a password, and can set personal interests and "
         "other settings.", 92, 32, 178, 34, 0},
        {DlgCtl::Static, kStatic,
         "Velnaro starts with an administrator account. Click Properties to make yourself the administrator. You "
         "can add more users now or later.", 92, 70, 178, 34, 0},
        {DlgCtl::PushButton, IDC_SETUPWIZ_SETUPUSERS, "Set Up &Users...", 92, 112, 80, 14, WS_GROUP},
    }));
    // The label precedes the edit box so that Alt+A lands in the area code.
    RegisterDialogResource(WizardPage(IDD_SETUPWIZ_TELNUM, "Telephone Number", {
        {DlgCtl::Static, kStatic, "Please type the area code you will be dialing from. ", 92, 5, 178, 34, 0},
        {DlgCtl::Static, kStatic, "&Area code:", 92, 48, 50, 8, 0},
        {DlgCtl::Edit, IDC_SETUPWIZ_AREACODE, "", 145, 46, 50, 12, 0},
    }));
    // LBS_SORT orders the modems by name, so a row's position is not the order in which it was
    // added: "B" added first moves to row 1 once "A" arrives. Code that needs the device behind a
    // row must not rely on its own counting.
    RegisterDialogResource(WizardPage(IDD_SETUPWIZ_SELECTPORT, "Select Com Port", {
        {DlgCtl::Static, kStatic,
         "To set up your Internet connection, Velnaro needs information about your modem. Please choose the modem "
         "you will use to connect to the Internet.", 92, 5, 178, 42, 0},
        {DlgCtl::ListBox, IDC_SETUPWIZ_DEVICES, "", 92, 52, 178, 70, LBS_SORT},
    }));
    // Text only: the page has no control to read back, and the two newlines set the sentences
    // apart by a blank line.
    RegisterDialogResource(WizardPage(IDD_SETUPWIZ_NOPROVIDER, "No internet provider", {
        {DlgCtl::Static, kStatic,
         "The step-by-step portion of setup is now complete.\n\nVelnaro will open the browser to finish setting up "
         "your Internet connection.", 92, 5, 178, 60, 0},
    }));
    RegisterDialogResource(WizardPage(IDD_SETUPWIZ_INFOSAVED, "Provider Info Saved", {
        {DlgCtl::Static, kStatic,
         "You can click the phone on the Velnaro desk to use or change your dial-up connections, or to create new "
         "dial-up connections.\r\rVelnaro will start automatically when you click the Finish button.",
         92, 5, 178, 70, 0},
    }));
    // Also text only, warning of the cost before the modem dials; whatever starts the call belongs
    // to the code that runs the wizard.
    RegisterDialogResource(WizardPage(IDD_SETUPWIZ_DIALIN, "Provider Dial-in", {
        {DlgCtl::Static, kStatic,
         "Velnaro will now dial out using your modem to obtain a list of Internet access providers for your area.  "
         "Note that this may be a long distance call.", 92, 5, 178, 50, 0},
    }));
    // WS_GROUP on the first radio button and its absence on the second make the two one group, in
    // which choosing one clears the other. A control added after them needs WS_GROUP to stay out
    // of it. Neither button is chosen by the template itself.
    RegisterDialogResource(WizardPage(IDD_SETUPWIZ_ASKPROVIDER, "Ask about Internet Provider", {
        {DlgCtl::Static, kStatic,
         "Velnaro works with your existing account. Or, Velnaro can help you select an Internet provider serving "
         "your area.", 92, 5, 178, 34, 0},
        {DlgCtl::AutoRadioButton, IDC_SETUPWIZ_SELECTPROVIDER, "&Select access provider", 100, 50, 160, 10, WS_GROUP | WS_TABSTOP},
        {DlgCtl::AutoRadioButton, IDC_SETUPWIZ_EXISTING, "Use an e&xisting connection", 100, 66, 160, 10, 0},
    }));

    // The provider dialogs.
    RegisterDialogResource({IDD_INTERNET_PROVIDERS, "Internet Providers", 250, 130, {
        {DlgCtl::ListBox, IDC_PROVIDERS_LIST, "", 7, 7, 170, 116, LBS_SORT | WS_VSCROLL},
        {DlgCtl::PushButton, IDC_PROVIDERS_BROWSE, "&Browse...", 189, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDC_PROVIDERS_PROPERTIES, "&Properties...", 189, 25, 54, 14, 0},
        {DlgCtl::PushButton, IDC_PROVIDERS_CREATE, "&Create...", 189, 43, 54, 14, 0},
        {DlgCtl::PushButton, IDC_PROVIDERS_REMOVE, "&Remove", 189, 61, 54, 14, 0},
        {DlgCtl::DefPushButton, IDOK, "&Close", 189, 91, 54, 14, 0},
        {DlgCtl::PushButton, ID_HELP, "&Help", 189, 109, 54, 14, 0},
    }});
    // The server rows are inset by 6 on both sides of their group box: fields run from 78 to 176
    // where the upper ones run from 72 to 182. Password is reached by W because P belongs to the
    // POP server. ES_PASSWORD only masks what is drawn; the field's text is still the password
    // itself. The Clarinet label and field are both disabled, so that row is shown but takes no
    // input.
    RegisterDialogResource({IDD_PROVIDER_INFO, "Internet Provider Information", 250, 170, {
        {DlgCtl::Static, kStatic, "&Name:", 7, 9, 60, 8, 0},
        {DlgCtl::Edit, IDC_PROVIDER_NAME, "", 72, 7, 110, 12, 0},
        {DlgCtl::Static, kStatic, "&Username:", 7, 26, 60, 8, 0},
        {DlgCtl::Edit, IDC_PROVIDER_USERNAME, "", 72, 24, 110, 12, 0},
        {DlgCtl::Static, kStatic, "Pass&word:", 7, 43, 60, 8, 0},
        {DlgCtl::Edit, IDC_PROVIDER_PASSWORD, "", 72, 41, 110, 12, ES_PASSWORD},
        {DlgCtl::GroupBox, kStatic, "Servers", 7, 60, 175, 88, 0},
        {DlgCtl::Static, kStatic, "&POP Mail Server:", 13, 74, 60, 8, 0},
        {DlgCtl::Edit, IDC_PROVIDER_POPSERVER, "", 78, 72, 98, 12, 0},
        {DlgCtl::Static, kStatic, "&SMTP Server:", 13, 91, 60, 8, 0},
        {DlgCtl::Edit, IDC_PROVIDER_SMTPSERVER, "", 78, 89, 98, 12, 0},
        {DlgCtl::Static, kStatic, "N&ews Server:", 13, 108, 60, 8, 0},
        {DlgCtl::Edit, IDC_PROVIDER_NEWSSERVER, "", 78, 106, 98, 12, 0},
        {DlgCtl::Static, kStatic, "&Clarinet Level:", 13, 125, 60, 8, WS_DISABLED},
        {DlgCtl::Edit, IDC_PROVIDER_CLARINET, "", 78, 123, 98, 12, ES_READONLY | WS_DISABLED},
        {DlgCtl::DefPushButton, IDOK, "OK", 189, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 189, 25, 54, 14, 0},
        {DlgCtl::PushButton, IDC_PROVIDER_INFORMATION, "Information...", 189, 43, 54, 14, 0},
        {DlgCtl::PushButton, ID_HELP, "&Help", 189, 61, 54, 14, 0},
    }});
    // Billing and customer service both ask for a home page, e-mail and phone, so the billing rows
    // underline other letters (M, I, O) than the service rows (H, E, P). Rows are 15 units apart,
    // from 19 for the first billing field to 124 for the eighth. That last one, the charges, is
    // read-only: it can be selected and copied but not typed into. The policy box scrolls because
    // it is only 28 units high.
    RegisterDialogResource({IDD_BILLING_INFO, "Billing and Service Information", 300, 250, {
        {DlgCtl::GroupBox, kStatic, "Billing", 7, 7, 225, 140, 0},
        {DlgCtl::Static, kStatic, "Ho&me Page:", 13, 21, 80, 8, 0},
        {DlgCtl::Edit, IDC_BILLING_HOMEPAGE, "", 98, 19, 128, 12, 0},
        {DlgCtl::Static, kStatic, "E-ma&il:", 13, 36, 80, 8, 0},
        {DlgCtl::Edit, IDC_BILLING_MAIL, "", 98, 34, 128, 12, 0},
        {DlgCtl::Static, kStatic, "Ph&one:", 13, 51, 80, 8, 0},
        {DlgCtl::Edit, IDC_BILLING_PHONE, "", 98, 49, 128, 12, 0},
        {DlgCtl::Static, kStatic, "&Cost per month:", 13, 66, 80, 8, 0},
        {DlgCtl::Edit, IDC_BILLING_MONTHLYFEE, "", 98, 64, 50, 12, 0},
        {DlgCtl::Static, kStatic, "Cost pe&r hour:", 13, 81, 80, 8, 0},
        {DlgCtl::Edit, IDC_BILLING_COSTPERHOUR, "", 98, 79, 50, 12, 0},
        {DlgCtl::Static, kStatic, "&Free hours per month:", 13, 96, 80, 8, 0},
        {DlgCtl::Edit, IDC_BILLING_FREEHOURS, "", 98, 94, 50, 12, 0},
        {DlgCtl::Static, kStatic, "Bi&lling day:", 13, 111, 80, 8, 0},
        {DlgCtl::Edit, IDC_BILLING_DAY, "", 98, 109, 50, 12, 0},
        {DlgCtl::Static, kStatic, "Ch&arges this month:", 13, 126, 80, 8, 0},
        {DlgCtl::Edit, IDC_BILLING_CHARGES, "", 98, 124, 50, 12, ES_READONLY},
        {DlgCtl::GroupBox, kStatic, "Customer service", 7, 152, 225, 91, 0},
        {DlgCtl::Static, kStatic, "&Home page:", 13, 166, 80, 8, 0},
        {DlgCtl::Edit, IDC_SERVICE_HOMEPAGE, "", 98, 164, 128, 12, 0},
        {DlgCtl::Static, kStatic, "&E-mail:", 13, 181, 80, 8, 0},
        {DlgCtl::Edit, IDC_SERVICE_MAIL, "", 98, 179, 128, 12, 0},
        {DlgCtl::Static, kStatic, "&Phone:", 13, 196, 80, 8, 0},
        {DlgCtl::Edit, IDC_SERVICE_PHONE, "", 98, 194, 128, 12, 0},
        {DlgCtl::Static, kStatic, "&Service policy:", 13, 211, 80, 8, 0},
        {DlgCtl::MultiLineEdit, IDC_SERVICE_POLICY, "", 98, 209, 128, 28, WS_VSCROLL},
        {DlgCtl::DefPushButton, IDOK, "OK", 239, 7, 54, 14, WS_GROUP},
        {DlgCtl::PushButton, IDCANCEL, "Cancel", 239, 25, 54, 14, 0},
        {DlgCtl::PushButton, ID_HELP, "&Help", 239, 43, 54, 14, 0},
    }});
}

// The sign-up commands: a provider with its dial-up entry and TCP/IP
// values, dialling and hanging up, user accounts and their mail account,
// and keys of the installation defaults.
#include "html/macrosetup.h"

#include <cstdlib>
#include <iterator>

#include "common/trace.h"
#include "core/birthdate.h"
#include "core/maildata.h"
#include "core/userinfo.h"
#include "core/userprefs.h"
#include "core/usersdata.h"
#include "core/velnaroapp.h"
#include "net/appdata.h"
#include "net/rasmanager.h"
#include "net/tcpipsettings.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wndtable.h"
#include "platform/base/msgdefs.h"

namespace {

// atof reads the leading number and stops at the first character that does not fit: "19.95 a
// month" gives 19.95, a missing attribute or plain words give 0.
float ReadFloat(const Element_VELNARO& step, const char* pszName)
{
    return float(std::atof(step.GetTextOrEmpty(pszName).c_str()));
}

// The attributes of "Profile" and the keys they write.
struct ProfileKey {
    const char* pszAttribute;
    const char* pszKey;
};
const ProfileKey kProfileKeys[] = {
    {"BadKeyWarning", "BadKeyWarning"},
    {"AskForProvider", "AskForProvider"},
    {"DisableBrowseProviders", "DisableBrowseProviders"},
    {"DisableDeleteServerMail", "DisableDeleteServerMail"},
    {"NoAutoCheckMail", "NoAutoCheckMail"},
    {"BackupMail", "NoBackupMail"},
    {"EnableMailLoginAccount", "EnableMailLoginAccount"},
    {"AskForPhone", "AskForPhone"},
    {"BrowserAnimationFrames", "BrowserAnimationFrames"},
    {"HomePage", "HomePage"},
    {"MailServer", "MailServer"},
    {"MonitorBitmapFilename", "MonitorBitmapFilename"},
    {"MonitorDefaultFilename", "MonitorDefaultFilename"},
    {"MonitorTitle", "MonitorTitle"},
    {"NewsServer", "NewsServer"},
    {"PathCache", "PathCache"},
    {"PrintDefaults", "PathDefaults"},
    {"PathLibrary", "PathLibrary"},
    {"PathMail", "PathMail"},
    {"PathRTRes", "PathRTRes"},
    {"PathTemp", "PathTemp"},
    {"PathUsers", "PathUsers"},
    {"PhoneTip", "PhoneTip"},
    {"ReturnAddressLabel", "ReturnAddressLabel"},
    {"EmailAccountLabel", "EmailAccountLabel"},
    {"ISPName", "ISPName"},
    {"ISPConfigNumber", "ISPConfigNumber"},
    {"ISPSelectPage", "ISPSelectPage"},
};

}  // namespace

BOOL WriteDefaultsKey(const CString& strSection, const CString& strKey, const CString& strValue)
{
    const CString strFile = GetDataBaseDirectory() + "velnaro.ini";
    return WritePrivateProfileString(strSection.IsEmpty() ? "Defaults" : strSection.c_str(), strKey, strValue, strFile);
}

// Runs in three stages after one question: the provider's record, its dial-up entry, then the
// TCP/IP values. A failure in the second stage does not stop the third, and neither undoes the
// record.
void RunProvider(Element_VELNARO& step)
{
    CString strName;
    if (!step.ReadText("name", strName))
        return;
    CString strChange;
    strChange.Format("add or change the Internet provider \"%s\", its dial-up entry and the TCP/IP settings",
                     strName.c_str());
    if (!ConfirmMacroChange(strChange))
        return;

    // These values are read before the provider is looked up, so updating and adding work from the
    // same set. An attribute the page leaves out reads as empty or 0, and for a known provider
    // that replaces what was stored.
    const CString strLoginName = step.GetTextOrEmpty("login_name");
    const CString strLoginPassword = step.GetTextOrEmpty("login_password");
    const CString strLoginPrompt = step.GetTextOrEmpty("login_prompt");
    const CString strPasswordPrompt = step.GetTextOrEmpty("password_prompt");
    const CString strPreamble = step.GetTextOrEmpty("login_preamble");
    const float fMonthly = ReadFloat(step, "monthly_fee");
    const float fFreeHours = ReadFloat(step, "free_hours");
    const float fPerHour = ReadFloat(step, "cost_per_hour");
    // The default is clamped too: a missing day turns from 0 into 1, and 45 becomes 31.
    const LONG nBillingDay = step.GetClampedInteger("bill_cycl_day", 0, 1, 31);
    const CString strHomePage = step.GetTextOrEmpty("homepage");
    const CString strBillingMail = step.GetTextOrEmpty("billing_mail");
    const CString strBillingPhone = step.GetTextOrEmpty("billing_phone");
    const CString strServiceHome = step.GetTextOrEmpty("service_homepage");
    const CString strServiceMail = step.GetTextOrEmpty("service_mail");
    const CString strServicePhone = step.GetTextOrEmpty("service_phone");
    const CString strPolicy = step.GetTextOrEmpty("service_policy");

    {
        CAppData providers;
        if (CProviderEntry* pEntry = providers.FindProvider(strName)) {
            pEntry->SetLoginName(strLoginName);
            pEntry->SetLoginPassword(strLoginPassword);
            pEntry->SetLoginPrompt(strLoginPrompt);
            pEntry->SetPasswordPrompt(strPasswordPrompt);
            pEntry->SetLoginPreamble(strPreamble);
            pEntry->SetMonthlyFee(fMonthly);
            pEntry->SetFreeHours(fFreeHours);
            pEntry->SetCostPerHour(fPerHour);
            pEntry->SetBillingDay(nBillingDay);
            pEntry->SetHomePage(strHomePage);
            pEntry->SetBillingMail(strBillingMail);
            pEntry->SetBillingPhone(strBillingPhone);
            pEntry->SetServiceHomePage(strServiceHome);
            pEntry->SetServiceMail(strServiceMail);
            pEntry->SetServicePhone(strServicePhone);
            pEntry->SetServicePolicy(strPolicy);
        } else {
            // The mail, SMTP and news servers and clarinet are read for a new provider only; a
            // known one is not given new values for them.
            providers.AddProvider(new CProviderEntry(
                strName, strLoginName, strLoginPassword, strLoginPrompt, strPasswordPrompt, strPreamble, fMonthly,
                fFreeHours, fPerHour, nBillingDay, step.GetTextOrEmpty("mail_server"),
                step.GetTextOrEmpty("smtp_server"), step.GetTextOrEmpty("news_server"), step.GetTextOrEmpty("clarinet"),
                strHomePage, strBillingMail, strBillingPhone, strServiceHome, strServiceMail, strServicePhone,
                strPolicy));
        }
        providers.Save();
    }

    const CString strProtocol = step.GetTextOrEmpty("protocol");
    // No protocol at all counts as PPP, and case does not matter: a missing attribute and "ppp"
    // both give 1, "SLIP" or another word gives 2.
    const DWORD dwProtocol = strProtocol.IsEmpty() || strProtocol.CompareNoCase("PPP") == 0 ? 1 : 2;
    // Zero means success here; another value is the error number shown below. The terminal value
    // is held to 0 through 3, so 7 becomes 3.
    const DWORD dwEntry = CRasManager::CreateEntry(
        strName, step.GetTextOrEmpty("description"), step.GetTextOrEmpty("area_code"), step.GetTextOrEmpty("phone"),
        dwProtocol, step.GetTextOrEmpty("dns"), step.GetTextOrEmpty("dns2"), CString(), CString(),
        step.GetClampedInteger("terminal", 0, 0, 3), step.GetTextOrEmpty("ScriptFile"));
    // The TCP/IP values in the order the settings take them.
    static constexpr const char* kTcpIpNames[] = {
        "ncp_Domain",      "ncp_EnableDNS",   "ncp_HostName", "ncp_Lanabase", "ncp_LMHostFile", "ncp_NameServer",
        "ncp_NameServer1", "ncp_NameServer2", "ncp_NodeType", "ncp_ScopeID",  "ncp_SearchList"};
    // Sized by the name table, so tcpIp[i] holds the value of kTcpIpNames[i]. The call below picks
    // the values by number, so a name inserted in the middle shifts those after it.
    CString tcpIp[std::size(kTcpIpNames)];
    bool bTcpIpGiven = false;
    for (size_t i = 0; i < std::size(kTcpIpNames); ++i) {
        tcpIp[i] = step.GetTextOrEmpty(kTcpIpNames[i]);
        bTcpIpGiven = bTcpIpGiven || !tcpIp[i].IsEmpty();
    }
    // Called even when the page gave no values; a failure is then passed over below, as nothing
    // the page asked for was lost.
    const LONG nTcpIp = WriteTcpIpSettings(tcpIp[0], tcpIp[1], tcpIp[2], tcpIp[3], tcpIp[4], tcpIp[5], tcpIp[6],
                                           tcpIp[7], tcpIp[8], tcpIp[9], tcpIp[10]);
    // The provider's record is kept either way; what could not be written
    // is told rather than found missing at the first dial.
    if (dwEntry != 0 || (nTcpIp != 0 && bTcpIpGiven)) {
        CString strWhat;
        if (dwEntry != 0)
            strWhat.Format("its dial-up entry (error %lu)", static_cast<unsigned long>(dwEntry));
        if (nTcpIp != 0 && bTcpIpGiven) {
            CString strTcpIp;
            strTcpIp.Format("its TCP/IP settings (error %ld)", static_cast<long>(nTcpIp));
            // With both parts failed this gives "its dial-up entry (error 5) and its TCP/IP
            // settings (error 87)"; with one, its phrase stands alone.
            strWhat = strWhat.IsEmpty() ? strTcpIp : strWhat + " and " + strTcpIp;
        }
        CString strText;
        strText.Format("The Internet provider \"%s\" is saved, but %s could not be written.", strName.c_str(),
                       strWhat.c_str());
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    }
}

// One step can hang up, dial and open a page, in that order. Each part is optional, but the page
// is opened only after a dial that succeeded.
void RunDialer(Element_VELNARO& step)
{
    // Starts as a failure, so a step that only disconnects does not go on to "goto".
    DWORD dwResult = 1;
    {
        CRasManager manager;
        if (step.ValueIs("disconnect", "disconnect")) {
            // A browser that stays (the user keeps its download, or its
            // question or dialog is up) keeps the connection it uses: the
            // step ends there, nothing hung up or dialled.
            CFrameWnd* pBrowser = g_pApp ? g_pApp->GetBrowserFrame() : nullptr;
            if (pBrowser && !CloseWindowAtOnce(pBrowser->m_hWnd))
                return;
            manager.FindActiveConnection(TRUE);
        }
        // Read whether or not the step disconnects, so a plain "connect" dials without closing the
        // browser.
        const CString strEntry = step.GetTextOrEmpty("connect");
        if (!strEntry.IsEmpty())
            dwResult = manager.Dial(strEntry, CString(), CString());
    }
    CString strGoto;
    if (dwResult == 0 && step.ReadText("goto", strGoto) && g_pApp)
        g_pApp->OpenURL(strGoto);
}

// Does one of two jobs: with adduser set to yes or true it creates an account and stops, otherwise
// it fills in the mail account of the logged-in user. RunCommand asks CanChangeInstallation for
// the first job only.
void RunUserInfo(Element_VELNARO& step)
{
    if (!g_pApp)
        return;
    CUsersData* pUsers = g_pApp->GetUsersData();
    const BOOL bAddUser = step.AddsUserAccount();
    CString strUserName;
    const BOOL bUserName = step.ReadText("username", strUserName);
    if (bAddUser) {
        if (!bUserName || !pUsers)
            return;
        // A name already taken ends the step before the user is asked. The names are compared as
        // they stand, so "Anna" and "anna" do not count as the same here.
        for (int i = 0; i < pUsers->GetCount(); ++i)
            if (pUsers->GetAt(i) && pUsers->GetAt(i)->GetName() == strUserName)
                return;
        CString strChange;
        strChange.Format("create the user account \"%s\"", strUserName.c_str());
        if (!ConfirmMacroChange(strChange))
            return;
        const LONG nDay = step.GetInteger("birthday", 0);
        const LONG nMonth = step.GetInteger("birthmonth", 0);
        const LONG nYear = step.GetInteger("birthyear", 0);
        // A page never hands out administrator rights, whatever "admin" says.
        CUserInfo account(strUserName, step.GetTextOrEmpty("password"), nDay, nMonth, nYear,
                          GetRatingForBirthDate(nDay, nMonth, nYear), FALSE);
        // A negative result means no account was made, and the list is then not written.
        if (pUsers->CreateUser(account) >= 0)
            pUsers->Save();
        return;
    }

    CUserInfo* pUser = g_pApp->GetCurrentUser();
    if (!pUser)
        return;
    // The lower-case copy lets the search below match "Admin" and "admin" alike; the user's own
    // name is not changed by it.
    CString strName = pUser->GetName();
    strName.MakeLower();
    BOOL bRename = FALSE;
    // Matches anywhere in the name, so "sysadmin" counts as well. Only such an account can be
    // renamed from a page; for another one the username attribute is ignored.
    if (strName.Find("admin") >= 0) {
        if (bUserName) {
            strName = strUserName;
            bRename = TRUE;
        } else {
            // Without a username the part of the mail address before the @ becomes the full name.
            // An address with no @ is taken whole.
            strName = step.GetTextOrEmpty("e-mail");
            const int nAt = strName.Find('@');
            if (nAt >= 0)
                strName = strName.Left(nAt);
        }
    }
    CString strChange;
    if (bRename)
        strChange.Format("rename the user account \"%s\" to \"%s\" and set up its mail account",
                         pUser->GetName().c_str(), strName.c_str());
    else
        strChange.Format("set up the mail account of the user \"%s\"", pUser->GetName().c_str());
    if (!ConfirmMacroChange(strChange))
        return;
    if (bRename) {
        pUser->SetName(strName);
        if (pUsers)
            pUsers->Save();
    }
    // A reference into the preferences, so the assignments change them in place and the Save at
    // the end writes them. Attributes the page leaves out clear the stored values.
    CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
    mail.m_strFullName = strName;
    mail.m_strMailServer = step.GetTextOrEmpty("mail_server");
    mail.m_strPassword = step.GetTextOrEmpty("mail_password");
    mail.m_strAccount = step.GetTextOrEmpty("e-mailaccount");
    mail.SetReturnAddress(step.GetTextOrEmpty("e-mail"));
    g_pApp->GetUserPreferences()->Save(g_pApp->GetUserDirectory());
}

// Works in two passes: the first gathers the keys and their names without writing, so one question
// can list them all and a refusal leaves the file as it was; the second writes.
void RunProfile(Element_VELNARO& step)
{
    // The data folders are never moved by a page.
    std::vector<const ProfileKey*> keys;
    CString strNames;
    for (const ProfileKey& key : kProfileKeys) {
        CString strValue;
        // An empty value counts as not given, so a page cannot blank a setting.
        if (!step.ReadText(key.pszAttribute, strValue))
            continue;
        // The test goes by the key, not the attribute: "PrintDefaults" writes "PathDefaults" and
        // is refused here too. A refused key does not stop the others.
        if (CString(key.pszKey).Left(4) == "Path") {
            TraceFormat("Profile: %s is not written from a page", key.pszKey);
            continue;
        }
        keys.push_back(&key);
        if (!strNames.IsEmpty())
            strNames += ", ";
        strNames += key.pszKey;
    }
    if (keys.empty())
        return;
    if (!ConfirmMacroChange("change the installation settings " + strNames))
        return;
    CString strFailed;
    // The values are read from the step again, since the first pass kept only the table rows.
    for (const ProfileKey* pKey : keys)
        if (!WriteDefaultsKey(CString(), pKey->pszKey, step.GetTextOrEmpty(pKey->pszAttribute)))
            strFailed += CString(strFailed.IsEmpty() ? "" : ", ") + pKey->pszKey;
    // What the file did not take is told; the rest is written.
    if (!strFailed.IsEmpty()) {
        CString strText;
        strText.Format("These installation settings could not be written to %s: %s.",
                       (GetDataBaseDirectory() + "velnaro.ini").c_str(), strFailed.c_str());
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    }
}

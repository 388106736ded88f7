/*
 * Turns a page's TAG_VELNARO elements into steps and runs them one per call. CMacroMachine copies
 * the elements into Element_VELNARO objects, and Execute runs the step at m_nCurrent, holding
 * still while downloads are pending. RunCommand either answers an "if" condition or passes the
 * step's command words through RunWord to the IMacroTools object, and returns how far the machine
 * moves on. Words that change the shared installation first need CanChangeInstallation.
 * g_liveMachines records the machines that exist, so a holder of a pointer can ask IsLive before
 * using it.
 */
#include "html/macrotag.h"

#include <cstdlib>
#include <set>

#include "common/trace.h"
#include "core/alerts.h"
#include "core/rights.h"
#include "html/htmlpage.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/system/process.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wnd.h"

// The index of a word is its MACRO_ number, which RunCommand relies on, so the order here must
// follow those constants. It is also the order in which several words of one element run.
const char* const g_aszMacroWords[kMacroWordCount] = {
    "downloadfiles", "updatefiles", "stop",        "restart",     "updatewardlyne", "library",  "tutorial",
    "provider",      "dialer",      "addressbook", "e-mail",      "newsroom",       "userinfo", "mail_folder",
    "browser",       "seturl",      "FTP_Site",    "Telnet_Site", "Profile",        "setup",
};

const char kMacroVersion[] = "1.5";
const char kMacroProductName[] = "Velnaro";
const char kRestartProgram[] = "restart.exe";

namespace {

// Holds addresses only and owns nothing: the constructor enters a machine and the destructor takes
// it out. IsLive compares the address without following it, so it may be asked about a deleted
// machine.
std::set<const CMacroMachine*> g_liveMachines;

// Words that change what every account of the installation shares run only
// for a user who may change it (CanChangeInstallation): the program files, a
// restart, the filter lists, the providers with their dial-up entries and
// TCP/IP values, the installation defaults, the standard addresses (which
// name the hosts whose pages may run these words), a provider's setup
// program, and new accounts. Filling in the logged-in user's own mail
// account is the user's.
bool IsInstallationWord(int nWord, const Element_VELNARO& step)
{
    switch (nWord) {
    case MACRO_DOWNLOADFILES:
    case MACRO_UPDATEFILES:
    case MACRO_RESTART:
    case MACRO_UPDATEWARDLYNE:
    case MACRO_PROVIDER:
    case MACRO_SETURL:
    case MACRO_PROFILE:
    case MACRO_SETUP: return true;
    case MACRO_USERINFO: return step.AddsUserAccount();
    default: return false;
    }
}

void RunWord(IMacroTools& tools, int nWord, Element_VELNARO& step)
{
    switch (nWord) {
    case MACRO_DOWNLOADFILES: tools.DownloadFiles(step); break;
    case MACRO_UPDATEFILES: tools.UpdateFiles(step); break;
    case MACRO_RESTART: tools.Restart(step); break;
    case MACRO_UPDATEWARDLYNE: tools.UpdateWardlyne(step); break;
    case MACRO_LIBRARY: tools.Library(step); break;
    case MACRO_TUTORIAL: tools.Tutorial(step); break;
    case MACRO_PROVIDER: tools.Provider(step); break;
    case MACRO_DIALER: tools.Dialer(step); break;
    case MACRO_ADDRESSBOOK: tools.AddressBook(step); break;
    case MACRO_EMAIL: tools.EMail(step); break;
    case MACRO_NEWSROOM: tools.Newsroom(step); break;
    case MACRO_USERINFO: tools.UserInfo(step); break;
    case MACRO_MAIL_FOLDER: tools.MailFolder(step); break;
    case MACRO_BROWSER: tools.BrowserClose(step); break;
    case MACRO_SETURL: tools.SetUrl(step); break;
    case MACRO_FTP_SITE: tools.FtpSite(step); break;
    case MACRO_TELNET_SITE: tools.TelnetSite(step); break;
    case MACRO_PROFILE: tools.Profile(step); break;
    case MACRO_SETUP: tools.Setup(step); break;
    default: break;
    }
}

}  // namespace

CWnd* GetMacroMessageOwner()
{
    CWnd* pFocus = CWnd::GetFocus();
    if (pFocus)
        return pFocus;
    return AfxGetMainWnd();
}

void CheckRestartProgram()
{
    // The restart program is what "restart.exe" starts: this program itself
    // unless another is configured for it.
    if (!FindNamedProgram(kRestartProgram).empty())
        return;
    const ArgVector command = MapNamedProgram(kRestartProgram);
    // With no command configured the message names the file in the base directory, else the
    // program the command starts.
    const CString strPath = command.empty() ? GetDataBaseDirectory() + kRestartProgram : FromUtf8(command.front());
    CString strText;
    strText.Format("Your copy of %s (version %s) is out of date, but the file %s needed to update it is missing.",
                   kMacroProductName, kMacroVersion, strPath.c_str());
    VelnaroMessageBox(nullptr, strText, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

BOOL ConfirmMacroChange(const CString& strChange)
{
    CString strText;
    strText.Format("This page wants to %s.\n\nDo you want to allow this change?", strChange.c_str());
    return AfxMessageBox(strText, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// ---------------------------------------------------------------------------

Element_VELNARO::Element_VELNARO(const Element& source, CMacroMachine* pMachine, Element_VELNARO* pPrevious)
    : Element(TAG_VELNARO), m_pMachine(pMachine), m_pPrevious(pPrevious)
{
    m_strText = CString(source.GetText().c_str(), source.GetText().GetLength());
    SetName(CString(source.GetName().c_str(), source.GetName().GetLength()));
}

BOOL Element_VELNARO::ReadText(const char* pszName, CString& strValue) const
{
    // An attribute that is present but empty counts as missing here.
    return GetAttributeValue(pszName, strValue) && !strValue.IsEmpty();
}

CString Element_VELNARO::GetTextOrEmpty(const char* pszName) const
{
    CString strValue;
    GetAttributeValue(pszName, strValue);
    return strValue;
}

int Element_VELNARO::GetInteger(const char* pszName, int nDefault) const
{
    return GetNumberAttribute(pszName, nDefault, -0x7FFFFFFF, 0x7FFFFFFF);
}

int Element_VELNARO::GetClampedInteger(const char* pszName, int nDefault, int nMin, int nMax) const
{
    const int n = GetInteger(pszName, nDefault);
    return n < nMin ? nMin : (n > nMax ? nMax : n);
}

BOOL Element_VELNARO::ValueIs(const char* pszName, const char* pszWord) const
{
    CString strValue;
    return GetAttributeValue(pszName, strValue) && strValue.CompareNoCase(pszWord) == 0;
}

BOOL Element_VELNARO::AddsUserAccount() const { return ValueIs("adduser", "yes") || ValueIs("adduser", "true"); }

// Only the first of downloadfiles, version and message is looked at, and "not" turns the outcome
// at the very end. An empty message asks nothing and is false, so with "not" it is true.
BOOL Element_VELNARO::EvaluateCondition()
{
    BOOL bTrue = FALSE;
    if (HasAttribute("downloadfiles")) {
        // Without a machine the state is MACRO_DL_NONE, which is neither ok nor fail.
        const LONG nState = m_pMachine ? m_pMachine->m_nDownloadState : MACRO_DL_NONE;
        if (ValueIs("downloadfiles", "ok"))
            bTrue = nState == MACRO_DL_CURRENT;
        else if (ValueIs("downloadfiles", "fail"))
            bTrue = nState == MACRO_DL_OUTDATED;
    } else if (HasAttribute("version")) {
        // Only warns; the answer comes from the text comparison below, where "1.50" does not equal
        // "1.5".
        CheckRestartProgram();
        bTrue = ValueIs("version", kMacroVersion);
    } else if (HasAttribute("message")) {
        CString strText;
        // A question without words is not put to the user.
        if (ReadText("message", strText)) {
            CWnd* pOwner = GetMacroMessageOwner();
            bTrue = VelnaroMessageBox(pOwner ? pOwner->m_hWnd : nullptr, strText, "Question", MB_YESNO) == IDYES;
        }
    }
    if (HasAttribute("not"))
        bTrue = !bTrue;
    return bTrue;
}

int Element_VELNARO::RunCommand()
{
    // An element with "if" is only a condition; command words beside it do not run.
    if (HasAttribute("if"))
        return EvaluateCondition() ? MACRO_NEXT : MACRO_SKIP;

    // Goes by the table, not by the order on the page: in an element with stop, restart and
    // updatefiles, updatefiles has its turn first, then stop ends the macro and restart is not
    // reached.
    for (int nWord = 0; nWord < kMacroWordCount; ++nWord) {
        if (!HasAttribute(g_aszMacroWords[nWord]))
            continue;
        if (nWord == MACRO_STOP)
            return MACRO_END;
        if (nWord == MACRO_BROWSER && !HasAttribute("close"))
            continue;
        // A word the user may not run is passed over without a message, and the words after it
        // still get their turn.
        if (IsInstallationWord(nWord, *this) && !CanChangeInstallation())
            continue;
        RunWord(MacroTools(), nWord, *this);
    }
    return MACRO_NEXT;
}

// ---------------------------------------------------------------------------

CMacroMachine::CMacroMachine(const CElementList& elements) : TDocumentTask(nullptr)
{
    m_nState = 0;
    g_liveMachines.insert(this);
    for (Element* pElement : elements)
        if (pElement->GetType() == TAG_VELNARO)
            AddStep(*pElement);
}

CMacroMachine::~CMacroMachine()
{
    g_liveMachines.erase(this);
    m_steps.RemoveAll();
}

BOOL CMacroMachine::IsLive(const CMacroMachine* pMachine) { return g_liveMachines.count(pMachine) != 0; }

void CMacroMachine::AddStep(const Element& element)
{
    auto* pStep = new Element_VELNARO(element, this, m_pLastStep);
    m_steps.Add(pStep);
    m_pLastStep = pStep;
}

BOOL CMacroMachine::Execute()
{
    // The position is left alone, so the first call made after the count is back at 0 goes on from
    // the same place.
    if (m_nPendingDownloads != 0)
        return FALSE;
    // Being past the end is noticed one call late: three plain steps finish on the fourth call,
    // and an empty list on the first.
    if (m_nCurrent < 0 || m_nCurrent >= m_steps.GetSize()) {
        m_nState = 7;
    } else {
        Element_VELNARO* pStep = m_steps.GetAt(int(m_nCurrent));
        TraceFormat("CMacroMachine::Execute() %02d = %s", int(m_nCurrent), pStep->GetText().c_str());
        const int nMove = pStep->RunCommand();
        // MACRO_END moves to the list's size, so the next call finishes. MACRO_END has to stay
        // above the other two moves, or they would end the macro as well.
        m_nCurrent = nMove >= MACRO_END ? LONG(m_steps.GetSize()) : m_nCurrent + nMove;
    }
    return m_nState == 7;
}

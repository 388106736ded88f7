// The application object's start-up and exit, and what it answers from the
// layers' services and the user session: the part of CVelnaroApp that stands
// above the main frame, the user session and the services, so that those
// reach the application object (core/velnaroapp.h) without a loop.
#include "core/velnaroapp.h"

#include "common/trace.h"
#include "core/addrbookbase.h"
#include "core/alerts.h"
#include "core/appservices.h"
#include "core/dirmanager.h"
#include "core/idle.h"
#include "core/mainfrm.h"
#include "core/oemdefaults.h"
#include "core/settingsources.h"
#include "core/usersession.h"
#include "core/windowplacements.h"

#include "common/sharedstring.h"
#include "core/cmdtargets.h"
#include "platform/base/atom.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/ownfiles.h"
#include "platform/base/registry.h"
#include "platform/base/safefile.h"
#include "platform/base/stringtable.h"
#include "platform/sockets/winsock.h"
#include "platform/system/process.h"
#include "platform/ui/doc.h"
#include "platform/ui/frame.h"
#include "platform/ui/instance.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/view.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/helpcontexts.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {
constexpr UINT kTipOfTheDay = ID_TIP_OF_THE_DAY;

const char kFirstStartQuestion[] =
    "Velnaro cannot detect dial-up networking or TCP/IP on your system. Please close Velnaro, install these "
    "components, and then run Velnaro again. If you want to see the instructions for installing these components, "
    "click Yes.\nIf you want to run Velnaro anyway, click No";

const char kKeepAccountsQuestion[] =
    "Setup was cancelled. Do you want to keep the user accounts you set up?\n\nIf you keep them, Velnaro starts "
    "with them next time; the Setup Wizard is on the File menu under Set Up. If you do not, they are deleted.";

// The command line without the blank-separated words "editmode" and
// "loadscene=..."; what remains names a file.
CString WithoutStartupWords(const CString& cmdLine)
{
    CString rest;
    bool first = true;
    const int n = cmdLine.GetLength();
    for (int start = 0; start <= n;) {
        int blank = cmdLine.Find(' ', start);
        if (blank < 0)
            blank = n;
        const CString word = cmdLine.Mid(start, blank - start);
        if (word != "editmode" && word.Left(10) != "loadscene=") {
            if (!first)
                rest += ' ';
            rest += word;
            first = false;
        }
        start = blank + 1;
    }
    rest.TrimLeft();
    rest.TrimRight();
    return rest;
}
}  // namespace

CAddrBookBase* CVelnaroApp::GetAddressBook()
{
    if (m_pAddressBook)
        ++m_pAddressBook->m_nUseCount;
    else
        m_pAddressBook = MailServices().CreateAddressBook();
    return m_pAddressBook;
}

// Start-up. Each step announces itself to the trace first; a failing step
// ends start-up with FALSE unless said otherwise.
BOOL CVelnaroApp::InitInstance()
{
    FreeRunObjects();
    // A page in the installation's data folder may run macro commands: from
    // here on nothing the program does writes there.
    ProtectInstalledData();

    TraceMessage("creating dir mgr");
    m_pDirManager = new CDirManager();
    // A fresh home gets the installation's default data (files already there stay).
    SceneServices().InstallDefaultData(m_pDirManager->GetBaseDirectory());

    TraceMessage("creating oem defaults");
    m_pOemDefaults = new COemDefaults(m_pDirManager->GetBaseDirectory() + "Velnaro.ini");

    TraceMessage("loading dir mgr");
    m_pDirManager->Load(m_pOemDefaults);
    RemoveOrphanedTempFiles();

    Enable3dControls();
    g_bStretchScenes = TRUE;
    SetStringFindVerify(TRUE);

    TraceMessage("dir stuff");
    // A base directory that is not there yet: the next steps create what
    // they need.
    SetCurrentDirectoryPath(m_pDirManager->GetBaseDirectory());

    TraceMessage("create dir stuff");
    CreateDataDirectory(m_pDirManager->GetTempDirectory());

    // The tree-control kit needs no class or hook here; the step stays in its place.
    TraceMessage("tree init");

    if (HandOffToRunningInstance())
        return FALSE;

    // The main window class: here, the channel through which later
    // instances find this one.
    m_pChannel = std::make_unique<CInstanceChannel>(m_pDirManager->GetBaseDirectory());
    m_bMainClassRegistered = m_pChannel->Listen([this](const CString& text) { OnHandOff(text); });

    m_standardUrls.Load(m_pDirManager->GetBaseDirectory(), m_pOemDefaults);
    // The settings records and the preference pages take their defaults from these.
    SetSettingsSources(m_pOemDefaults, &m_standardUrls);

    TraceMessage("LOAD: mail box manager");
    MailServices().LoadMailboxes();

    TraceMessage("INIT: preparing setup wiz");
    m_nWizardFlags = 0;
    if (!UserServices().LoadUsersFile()) {
        if (!NetworkServices().CanBindRemoteAccess()) {
            switch (VelnaroMessageBox(nullptr, kFirstStartQuestion, "Velnaro", MB_YESNOCANCEL | MB_TASKMODAL)) {
            case IDYES:
                WinExec("notepad readme.txt", 5);
                UserServices().DeleteUsersFile();
                return FALSE;
            case IDCANCEL: UserServices().DeleteUsersFile(); return FALSE;
            default: break;
            }
        }
        TraceMessage("SETUPWIZ: need usersetup page");
        m_nWizardFlags = 2;
    }

    TraceMessage("START: Splash");
    SceneServices().CreateSplash();

    TraceMessage("INIT: try to logon as user (creates default)");
    m_bLoggedIn = UserServices().Login();
    BOOL result = m_bLoggedIn;
    if (!m_bLoggedIn) {
        // Nothing that needs a user may follow: no main window, no address.
        SceneServices().DestroySplash();
        return FALSE;
    }

    TraceMessage("LOAD: socket library");
    {
        WSADATA data{};
        if (WSAStartup(0x0101, &data) != 0) {
            AfxMessageBox(IDS_SOCKETS_INIT_FAILED, MB_OK);
        } else {
            m_bSocketsStarted = TRUE;
            CString description = data.szDescription;
            description.MakeLower();
            if (description.Find("core") >= 0)
                NetworkServices().SetSkipNonBlocking(TRUE);
        }
    }

    TraceMessage("std profile settings");
    LoadStdProfileSettings(4);

    TraceMessage("CONSTRUCT: doc templates");
    BuildTemplates();

    TraceMessage("reg doc types");
    RegisterBrowserDocType(m_pDirManager->GetBaseDirectory() + "velnaro.exe");

    TraceMessage("shell open");
    EnableShellOpen();

    TraceMessage("check for edit mode");
    CString cmdLine = m_lpCmdLine;
    m_bEditMode = FALSE;
    if (!cmdLine.IsEmpty()) {
        if (cmdLine.Find("editmode") >= 0)
            m_bEditMode = TRUE;
        int at = cmdLine.Find("loadscene=");
        if (at >= 0) {
            CString rest = cmdLine.Mid(at + 10);
            int blank = rest.Find(' ');
            CString name = blank >= 0 ? rest.Left(blank) : rest;
            if (!name.IsEmpty())
                g_strSceneListName = name;
        }
    }

    TraceMessage("INIT: default palettes and dither tables");
    SceneServices().BuildPalettes();

    TraceMessage("LOAD: scenes and init main frame");
    LoadScenes();

    TraceMessage("DESTROY: splash");
    SceneServices().DestroySplash();

    // No main window (the scenes could not be loaded): nothing below may use one.
    if (!g_pMainFrame || !m_pMainWnd || !IsWindow(m_pMainWnd->m_hWnd))
        return FALSE;

    TraceMessage("INIT: user successfully logged");
    BeginWaitCursor();
    TraceMessage("INIT: disk cache");
    BrowserServices().LoadCacheIndex();
    EndWaitCursor();
    if (m_nWizardFlags != 0) {
        TraceMessage("SETUPWIZ: start setupwiz");
        if (NetworkServices().ExecuteSetupWizard(m_pMainWnd, m_nWizardFlags) == 1) {
            TraceMessage("SETUPWIZ: execution finished, user hit finish");
            result = TRUE;
        } else {
            if (m_nWizardFlags & 2) {
                // The first start's new users file goes, unless it holds
                // accounts the user set up and wants to keep.
                if (!UserServices().HasAccountsSetUp() ||
                    AfxMessageBox(kKeepAccountsQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
                    UserServices().DeleteUsersFile();
                UserServices().Logout();
                m_bLoggedIn = FALSE;
            }
            // A cancelled wizard ends start-up here: no address work follows.
            return FALSE;
        }
    }

    if (m_bStartNetProcessing && cmdLine.IsEmpty())
        DoStartNetProcessing();
    // The start-up words are not part of the file to open: "editmode
    // loadscene=x" alone opens nothing.
    if (const CString strFile = WithoutStartupWords(cmdLine); !strFile.IsEmpty())
        OpenURL("file://" + strFile);
    return result;
}

BOOL CVelnaroApp::HandOffToRunningInstance()
{
    CInstanceChannel channel(m_pDirManager->GetBaseDirectory());
    return channel.SendToRunning(m_lpCmdLine);
}

// A later instance started: bring this one forward and open its command line.
void CVelnaroApp::OnHandOff(const CString& text)
{
    CWnd* main = m_pMainWnd;
    if (!main || !IsWindow(main->m_hWnd))
        return;
    if (main->IsIconic())
        main->ShowWindow(SW_RESTORE);
    main->BringWindowToTop();
    if (CWnd* popup = main->GetLastActivePopup(); popup && popup != main)
        popup->BringWindowToTop();
    main->ShowWindow(SW_SHOW);
    main->SetFocus();
    if (!text.IsEmpty()) {
        ATOM atom = GlobalAddAtom(text);
        main->PostMessage(WM_OPENCOMMANDLINE, atom, 0);
    }
}

void CVelnaroApp::BuildTemplates()
{
    CRuntimeClass *doc = nullptr, *frame = nullptr, *view = nullptr;
    if (!GetToolTemplateClasses(IDR_SCENE, &doc, &frame, &view)) {
        doc = RUNTIME_CLASS(CSceneStandInDoc);
        view = RUNTIME_CLASS(CSceneStandInView);
    }
    m_pSceneTemplate = new CSingleDocTemplate(IDR_SCENE, doc, RUNTIME_CLASS(CMainFrame), view);
    static const UINT ids[9] = {IDR_BROWSER,     IDR_TELNET,   IDR_FTP,          IDR_MAIL,     IDR_NEWS,
                                IDR_MAILCOMPOSE, IDR_MAILREAD, IDR_MAILCOMPOSE2, IDR_MAILREAD2};
    for (int i = 0; i < 9; ++i) {
        doc = frame = view = nullptr;
        GetToolTemplateClasses(ids[i], &doc, &frame, &view);
        m_pTemplates[i] = new CSingleDocTemplate(ids[i], doc, frame, view);
    }
    AddDocTemplate(m_pSceneTemplate);
}

void CVelnaroApp::DoStartNetProcessing()
{
    TraceMessage("DoStartNetProcessing: Start");
    if (GetCurrentUser() && m_userPrefs.m_general.m_bTipsAtStartup && !m_bTipShown && m_pMainWnd) {
        m_pMainWnd->ShowWindow(SW_SHOW);
        m_pMainWnd->PostMessage(WM_COMMAND, kTipOfTheDay);
        m_bTipShown = TRUE;
    }
}

BOOL CVelnaroApp::OnIdle(LONG lCount)
{
    static const ToolSlot order[] = {toolBrowser,     toolMail, toolMailRead, toolMailCompose, toolNewsRead,
                                     toolNewsCompose, toolFTP,  toolNews,     toolTelnet};
    CWnd* frames[9];
    for (int i = 0; i < 9; ++i)
        frames[i] = GetToolFrame(order[i]);
    return RunIdleProcessing(lCount, g_pMainFrame, frames, 9);
}

int CVelnaroApp::ExitInstance()
{
    // Menus are gone by the time static objects are destroyed.
    delete m_pSceneMenu;
    m_pSceneMenu = nullptr;
    NetworkServices().CancelAllTasks();
    // Only the instance that owned the program clears the temporary files: a
    // second start that handed its command line over must not delete the
    // running instance's downloads.
    BOOL ownedProgram = m_bMainClassRegistered;
    if (m_bMainClassRegistered && m_pChannel) {
        m_pChannel->Close();
        m_bMainClassRegistered = FALSE;
    }
    if (m_pDirManager && ownedProgram)
        ClearDataDirectory(m_pDirManager->GetTempDirectory());
    if (m_bSocketsStarted) {
        WSACleanup();
        m_bSocketsStarted = FALSE;
    }
    BrowserServices().SaveCacheIndex();
    NewsServices().SaveServers();
    if (!GetCurrentUser() && !m_bLoggedIn)
        return 0;
    BrowserServices().SaveHistory();
    UserSession().ExitUserObjects();
    if (m_pDirManager && m_pDirManager->IsUserLoggedIn())
        m_userPrefs.SaveToUserDirectory(*m_pDirManager);
    UserServices().SaveUsersFile();
    MailServices().SaveMailboxes();
    return CWinApp::ExitInstance();
}

CUsersData* CVelnaroApp::GetUsersData() const { return &UserSession().GetUsersData(); }

CUserInfo* CVelnaroApp::GetCurrentUser() const { return UserSession().GetCurrentUser(); }

void CVelnaroApp::SavePlacement(LPCTSTR lpszName, const WINDOWPLACEMENT& wp)
{
    UserSession().GetPlacements().SavePlacement(lpszName, wp);
}

BOOL CVelnaroApp::GetSavedPlacement(LPCTSTR lpszName, WINDOWPLACEMENT& wp) const
{
    return UserSession().GetPlacements().GetSavedPlacement(lpszName, wp);
}

BOOL CVelnaroApp::BuildInternalPage(LPCTSTR lpszAddress, CString& rPage)
{
    CString address = lpszAddress ? lpszAddress : "";
    UINT id = 0;
    if (address.CompareNoCase("velnaro:about") == 0)
        id = 1155;
    else if (address.CompareNoCase("velnaro:credits") == 0)
        id = 1154;
    else if (address.CompareNoCase("velnaro:license") == 0)
        id = 476;
    std::string data;
    if (!id || !LoadResourceData("text", id, data))
        return FALSE;
    CString text(std::string_view(data.data(), data.size()));
    if (id != 1155) {
        rPage = text;
        return TRUE;
    }
    CString version = "1.5";
    version += " for Windows 3.1";
    CString build;  // the program file has no version block here
    CString user = UserServices().GetCurrentUserName();
    CString userDir = UserServices().GetCurrentUserDirectory();
    CString mailDir = UserServices().GetCurrentUserMailDirectory();
    rPage.Format(text.c_str(), HtmlEscape(version), HtmlEscape(version), HtmlEscape(build), HtmlEscape(user),
                 HtmlEscape(userDir), HtmlEscape(mailDir));
    return TRUE;
}

BOOL CVelnaroApp::ShowInternalPage(LPCTSTR lpszAddress)
{
    CString page;
    if (BuildInternalPage(lpszAddress, page))
        BrowserServices().ShowHtmlPage(lpszAddress, page);
    return TRUE;
}

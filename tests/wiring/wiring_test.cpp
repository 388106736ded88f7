// The program as app/main.cpp wires it (RegisterVelnaroLayers, no stand-ins),
// run from the program's folder:
// every interface slot through which a lower layer calls up (as the program
// lists them when it starts) holds the higher layer's object, whose functions
// do something where their defaults mean "not built yet" (an empty body is no
// implementation; where the body cannot tell, what it does is checked), and
// every command that a menu, tool bar, accelerator or scene item sends
// reaches a handler, and not the notice that the window is not in this
// version. What other work still has to wire is listed in kKnownGaps, each
// line naming its item: the line goes when the item lands (a gap that is
// mended but still listed fails too).
#include <gtest/gtest.h>

#include "app/layers.h"
#include "browser/catch.h"
#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "browser/toollinks.h"
#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/login.h"
#include "core/xedit.h"
#include "core/maildata.h"
#include "core/mainfrm.h"
#include "core/prefsheet.h"
#include "core/userprefs.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/velnaroapp.h"
#include "e2e/startapp.h"
#include "e2e/wiredprogram.h"
#include "html/elements.h"
#include "html/macrotag.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/msgwindows.h"
#include "mail/spelldlg.h"
#include "net/asynctask.h"
#include "net/parser.h"
#include "net/rasmanager.h"
#include "news/newsdoc.h"
#include "news/newssource.h"
#include "news/nntpsock.h"
#include "platform/base/registered.h"
#include "platform/system/process.h"
#include "platform/base/damagedfile.h"
#include "platform/base/ownfiles.h"
#include "platform/ui/ctrlbar.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/responder.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/templates.h"
#include "scene/animview.h"
#include "scene/apppalette.h"
#include "scene/clickaction.h"
#include "scene/dibresources.h"
#include "scene/monitors.h"
#include "scene/orvixsprite.h"
#include "support/pump.h"

#include <QTemporaryDir>
#include <cxxabi.h>
#include <cstdlib>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Gaps that belong to items other engineers are building: each goes when its
// item lands.
const std::map<std::string, std::string> kKnownGaps = {};

// Interfaces that no layer registers: their defaults are the program's own
// behaviour, which tests replace to watch it, or they fill themselves with
// the first object they look after.
const std::map<std::string, std::string> kUnregisteredByDesign = {
    {"IHeaderDisposer", "filled by the first header the HTTP retrieval hands over"},
    {"ILiveObjectQueue", "filled by the first job queued"},
    {"ITraceSink", "the program reads no trace; a test registers a sink that records it"},
    {"ITraceSink/SceneTraceTag", "the scenes' own trace, as ITraceSink"},
    {"ISceneDataDirs", "answers from the application itself; tests register their own folders"},
    {"IItemMenuTracker", "tracks the item menus itself; tests register one to watch them"},
    {"ILibraryServices", "runs the book dialog itself; tests register their own answers"},
};

// Commands of a window that reach no handler by design.
const std::map<std::pair<std::string, UINT>, std::string> kNoHandler = {
    {{"main frame", 32776}, "a button of the scene editor's tool bar that nothing handles; it stays disabled"},
    {{"main frame", 32786}, "as 32776"},
    {{"main frame", 57634}, "copy: the main frame's accelerator serves a page shown in its place, not a scene"},
    {{"main frame", 57635}, "cut: as copy"},
    {{"main frame", 57637}, "paste: as copy"},
    {{"main frame", 57643}, "undo: as copy"},
    {{"main frame", 57680}, "next pane: the main frame has no panes to go round"},
    {{"main frame", 57681}, "previous pane: as next pane"},
};

// The function in a virtual function's slot of an object's virtual table.
// The compilers this is built with lay out virtual tables as the Itanium C++
// ABI says, where a pointer to a virtual member function holds 1 + the byte
// offset of its slot.
#if !(defined(__x86_64__) || defined(__i386__))
#error "SlotFunction reads the Itanium ABI's member function pointers of x86"
#endif
template <class Function> const void* SlotFunction(const void* object, Function pmf)
{
    struct {
        std::ptrdiff_t ptr, adj;
    } rep;
    static_assert(sizeof pmf == sizeof rep);
    std::memcpy(&rep, &pmf, sizeof rep);
    if (!(rep.ptr & 1))
        return nullptr;  // not a virtual function
    const char* table = *static_cast<const char* const*>(object);
    const void* fn;
    std::memcpy(&fn, table + (rep.ptr - 1), sizeof fn);
    return fn;
}

// Whether the object's class overrides a virtual function of the interface:
// the function in its slot differs from the one in a plain object of the
// interface.
template <class Interface, class Function> bool Overrides(Interface& object, Function pmf)
{
    Interface plain;
    const void* fn = SlotFunction(&object, pmf);
    return fn && fn != SlotFunction(&plain, pmf);
}

// Whether x86-64 machine code does nothing but return: all it may hold
// before its return is the frame set-up and take-down, a branch-target
// mark, padding, the fuzzing coverage counter's increment, and the this
// adjustment and jump of a thunk or a tail call (followed). Anything else
// counts as doing something, so a body is taken as empty only when it
// surely is.
bool ReturnsAtOnce(const void* code)
{
    const auto* p = static_cast<const unsigned char*>(code);
    auto starts = [&p](std::initializer_list<unsigned char> bytes) {
        return std::equal(bytes.begin(), bytes.end(), p);
    };
    for (int n = 0; n < 64; ++n) {
        int32_t rel = 0;
        if (p[0] == 0xC3 || starts({0xF3, 0xC3}))  // ret, rep ret
            return true;
        if (starts({0xF3, 0x0F, 0x1E, 0xFA}))  // endbr64
            p += 4;
        else if (p[0] == 0x55 || p[0] == 0x5D || p[0] == 0x90)  // push %rbp, pop %rbp, nop
            p += 1;
        else if (starts({0x48, 0x89, 0xE5}))  // mov %rsp,%rbp
            p += 3;
        else if (starts({0x66, 0x90}))  // xchg %ax,%ax
            p += 2;
        else if (starts({0x80, 0x05}) && p[6] == 0x01)  // addb $1,counter(%rip)
            p += 7;
        else if (starts({0xFE, 0x05}))  // incb counter(%rip)
            p += 6;
        else if (starts({0x48, 0x83}) && (p[2] == 0xC7 || p[2] == 0xEF))  // add/sub $imm8,%rdi
            p += 4;
        else if (p[0] == 0xE9) {  // jmp rel32
            std::memcpy(&rel, p + 1, sizeof rel);
            p += 5 + rel;
        } else if (p[0] == 0xEB)  // jmp rel8
            p += 2 + static_cast<signed char>(p[1]);
        else
            return false;
    }
    return false;
}

// Overridden by a function that does something.
template <class Interface, class Function> bool Implements(Interface& object, Function pmf)
{
    return Overrides(object, pmf) && !ReturnsAtOnce(SlotFunction(&object, pmf));
}

struct Wire {
    std::string name;
    bool wired;
};

#define WIRE_OVERRIDES(Interface, object, Method) \
    Wire { #Interface "::" #Method, Implements(object, &Interface::Method) }

// An interface slot's name: the interface, and the tag of a second slot of
// one interface.
std::string SlotName(const RegisteredSlot& slot)
{
    auto name = [](const std::type_info* pType) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(pType->name(), nullptr, nullptr, &status);
        std::string text = status == 0 && demangled ? demangled : pType->name();
        std::free(demangled);
        if (!text.empty() && text.back() == '*')
            text.pop_back();
        for (const std::string anonymous = "(anonymous namespace)::"; text.starts_with(anonymous);)
            text.erase(0, anonymous.size());
        return text;
    };
    const std::string interface = name(slot.pInterface), tag = name(slot.pTag);
    return tag == interface ? interface : interface + "/" + tag;
}

// Every interface slot of the program (as the program lists them when it
// starts, whoever reaches them) holds a registered layer, but for those that
// are empty by design.
void CheckSlots(std::vector<Wire>& w)
{
    std::set<std::string> names;
    for (const RegisteredSlot& slot : RegisteredSlots()) {
        const std::string name = SlotName(slot);
        names.insert(name);
        if (!kUnregisteredByDesign.count(name))
            w.push_back(Wire{name, slot.pfnFilled()});
    }
    for (const auto& [name, why] : kUnregisteredByDesign)
        w.push_back(Wire{name + " is an interface slot of the program", names.count(name) != 0});
}

// A word the spell check must stop at: the check runs and shows the word in
// its Possible Misspelling dialog.
bool SpellCheckFindsAMisspeltWord()
{
    CModalResponder responder;
    std::string shown;
    responder.AnswerDialog([&shown](CWnd* pDialog) {
        if (auto* pMisspelt = dynamic_cast<CMisspellingDlg*>(pDialog))
            shown = pMisspelt->m_strWord.str();
        return IDCANCEL;
    });
    CString text = "We recieve it";
    const int nAnswer = MailServices().SpellCheckText(text, nullptr, TRUE);
    return nAnswer == 2 && shown == "recieve";
}

// Each interface whose defaults stand in for a layer, and those of its
// functions whose defaults do nothing or tell the user the feature is not
// there. A function whose default is the real behaviour is not listed; one
// whose body cannot show what it does is checked by what it does.
std::vector<Wire> InterfaceWiring()
{
    std::vector<Wire> w;
    CheckSlots(w);
    IUserServices& users = UserServices();
    w.push_back(WIRE_OVERRIDES(IUserServices, users, LoadUsersFile));
    w.push_back(WIRE_OVERRIDES(IUserServices, users, DeleteUsersFile));
    w.push_back(WIRE_OVERRIDES(IUserServices, users, HasAccountsSetUp));
    w.push_back(WIRE_OVERRIDES(IUserServices, users, SaveUsersFile));
    w.push_back(WIRE_OVERRIDES(IUserServices, users, Login));
    w.push_back(WIRE_OVERRIDES(IUserServices, users, Logout));
    w.push_back(WIRE_OVERRIDES(IUserServices, users, SavePlacement));
    w.push_back(WIRE_OVERRIDES(IUserServices, users, ApplyPlacement));
    w.push_back(WIRE_OVERRIDES(IUserServices, users, GetUserCount));
    w.push_back(WIRE_OVERRIDES(IUserServices, users, IsAdministrator));
    w.push_back(WIRE_OVERRIDES(IUserServices, users, IsFirstStartAccount));
    w.push_back(WIRE_OVERRIDES(IUserServices, users, GetCurrentUserName));

    INetworkServices& network = NetworkServices();
    w.push_back(WIRE_OVERRIDES(INetworkServices, network, CanBindRemoteAccess));
    w.push_back(WIRE_OVERRIDES(INetworkServices, network, CancelAllTasks));
    w.push_back(WIRE_OVERRIDES(INetworkServices, network, ExecuteSetupWizard));
    w.push_back(WIRE_OVERRIDES(INetworkServices, network, SetSkipNonBlocking));

    ISceneServices& scenes = SceneServices();
    w.push_back(WIRE_OVERRIDES(ISceneServices, scenes, InstallDefaultData));
    w.push_back(WIRE_OVERRIDES(ISceneServices, scenes, CreateSplash));
    w.push_back(WIRE_OVERRIDES(ISceneServices, scenes, DestroySplash));
    w.push_back(WIRE_OVERRIDES(ISceneServices, scenes, BuildPalettes));

    IBrowserServices& browser = BrowserServices();
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, OpenURL));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, ShowHistoryEntry));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, ShowHomePage));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, LoadCacheIndex));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, SaveCacheIndex));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, SaveHistory));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, ShowHtmlPage));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, BrowseInMainFrame));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, DoInternetSearch));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, DoReferenceSearch));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, ScanForViruses));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, ScanFilesForViruses));
    w.push_back(WIRE_OVERRIDES(IBrowserServices, browser, SubmitInBackground));

    // The program's data folders, and the words for a choice of the user's
    // that is one of them.
    IOwnFolders& ownFolders = OwnFolders();
    w.push_back(WIRE_OVERRIDES(IOwnFolders, ownFolders, AddDataFolders));
    w.push_back(WIRE_OVERRIDES(IOwnFolders, ownFolders, TellRefusedChoice));

    // What each login replaces of the browser's.
    IUserCache& cache = UserCache();
    w.push_back(WIRE_OVERRIDES(IUserCache, cache, ApplyCacheSettings));
    w.push_back(WIRE_OVERRIDES(IUserCache, cache, EmptyCache));
    w.push_back(WIRE_OVERRIDES(IUserCache, cache, ClearPageCache));
    w.push_back(WIRE_OVERRIDES(IUserCache, cache, ForgetSitePasswords));

    IMailServices& mail = MailServices();
    w.push_back(WIRE_OVERRIDES(IMailServices, mail, LoadMailboxes));
    w.push_back(WIRE_OVERRIDES(IMailServices, mail, SaveMailboxes));
    w.push_back(WIRE_OVERRIDES(IMailServices, mail, CloseMessageWindows));
    w.push_back(WIRE_OVERRIDES(IMailServices, mail, CreateAddressBook));
    w.push_back(WIRE_OVERRIDES(IMailServices, mail, ReleaseMailbox));
    w.push_back(WIRE_OVERRIDES(IMailServices, mail, FindOrAddMailbox));
    w.push_back(WIRE_OVERRIDES(IMailServices, mail, ComposeMessageTo));
    w.push_back(WIRE_OVERRIDES(IMailServices, mail, SpellCheckText));
    w.push_back(Wire{"IMailServices::SpellCheckText stops at a misspelt word", SpellCheckFindsAMisspeltWord()});
    w.push_back(WIRE_OVERRIDES(IMailServices, mail, IsServerMailRemovalUnlocked));

    INewsServices& news = NewsServices();
    w.push_back(WIRE_OVERRIDES(INewsServices, news, SaveServers));
    w.push_back(WIRE_OVERRIDES(INewsServices, news, CloseMessageWindows));

    IDialServices& dial = DialServices();
    w.push_back(WIRE_OVERRIDES(IDialServices, dial, RunDialDialog));

    // Not listed: the header disposer and the live-object queue, which
    // register themselves with the first object they look after.

    IMonitorServices& monitors = MonitorServices();
    w.push_back(WIRE_OVERRIDES(IMonitorServices, monitors, OpenMonitorWindow));

    IPageNavigator& navigator = PageNavigator();
    w.push_back(WIRE_OVERRIDES(IPageNavigator, navigator, RetrieveAndShowDocument));

    IFtpLinkTool& ftpLinks = FtpLinkTool();
    w.push_back(WIRE_OVERRIDES(IFtpLinkTool, ftpLinks, OpenFtpLink));
    w.push_back(WIRE_OVERRIDES(IFtpLinkTool, ftpLinks, RunFtpSiteCommand));
    IMailLinkTool& mailLinks = MailLinkTool();
    w.push_back(WIRE_OVERRIDES(IMailLinkTool, mailLinks, ComposeMailTo));
    w.push_back(WIRE_OVERRIDES(IMailLinkTool, mailLinks, RunAddressBookCommand));
    w.push_back(WIRE_OVERRIDES(IMailLinkTool, mailLinks, RunEMailCommand));
    w.push_back(WIRE_OVERRIDES(IMailLinkTool, mailLinks, RunMailFolderCommand));
    INewsLinkTool& newsLinks = NewsLinkTool();
    w.push_back(WIRE_OVERRIDES(INewsLinkTool, newsLinks, AddNewsGroup));
    w.push_back(WIRE_OVERRIDES(INewsLinkTool, newsLinks, AddWebPage));
    w.push_back(WIRE_OVERRIDES(INewsLinkTool, newsLinks, RunNewsroomCommand));
    ITelnetLinkTool& telnetLinks = TelnetLinkTool();
    w.push_back(WIRE_OVERRIDES(ITelnetLinkTool, telnetLinks, OpenTelnetLink));
    w.push_back(WIRE_OVERRIDES(ITelnetLinkTool, telnetLinks, RunTelnetSiteCommand));
    IMacroTools& macros = MacroTools();
    w.push_back(WIRE_OVERRIDES(IMacroTools, macros, AddressBook));
    w.push_back(WIRE_OVERRIDES(IMacroTools, macros, EMail));
    w.push_back(WIRE_OVERRIDES(IMacroTools, macros, Newsroom));
    w.push_back(WIRE_OVERRIDES(IMacroTools, macros, MailFolder));
    w.push_back(WIRE_OVERRIDES(IMacroTools, macros, FtpSite));
    w.push_back(WIRE_OVERRIDES(IMacroTools, macros, TelnetSite));
    w.push_back(WIRE_OVERRIDES(IMacroTools, macros, DownloadUpdate));
    IDamagedFileTeller& damagedFiles = DamagedFileTeller();
    w.push_back(WIRE_OVERRIDES(IDamagedFileTeller, damagedFiles, TellDamagedFile));

    IRetrievalHistory& history = RetrievalHistory();
    w.push_back(WIRE_OVERRIDES(IRetrievalHistory, history, UnlinkAddress));
    w.push_back(WIRE_OVERRIDES(IRetrievalHistory, history, RemoveNavigationEntry));
    w.push_back(WIRE_OVERRIDES(IRetrievalHistory, history, ForgetVisit));
    IPageServices& pages = PageServices();
    w.push_back(WIRE_OVERRIDES(IPageServices, pages, StartMacroMachine));
    w.push_back(WIRE_OVERRIDES(IPageServices, pages, SetPageTitle));
    w.push_back(WIRE_OVERRIDES(IPageServices, pages, LookupCacheFile));
    w.push_back(WIRE_OVERRIDES(IPageServices, pages, StartImageLoading));
    w.push_back(WIRE_OVERRIDES(IPageServices, pages, GetCachedImage));
    w.push_back(WIRE_OVERRIDES(IPageServices, pages, FetchImage));
    w.push_back(WIRE_OVERRIDES(IPageServices, pages, StartDownload));
    w.push_back(WIRE_OVERRIDES(IPageServices, pages, ContinueAsDownload));
    w.push_back(WIRE_OVERRIDES(IPageServices, pages, RetrieveAndShowDocument));
    w.push_back(WIRE_OVERRIDES(IPageServices, pages, DispatchURL));

    IPageLinks& links = PageLinks();
    w.push_back(WIRE_OVERRIDES(IPageLinks, links, ResolveAddress));
    w.push_back(WIRE_OVERRIDES(IPageLinks, links, OpenFtpLink));
    w.push_back(WIRE_OVERRIDES(IPageLinks, links, IsVisited));
    w.push_back(WIRE_OVERRIDES(IPageLinks, links, SubmitForm));

    // What the browser's parts register for the retrievals and the pages.
    IDiskCacheWriter& cacheWriter = RegisteredOrDefault<IDiskCacheWriter>();
    w.push_back(WIRE_OVERRIDES(IDiskCacheWriter, cacheWriter, CreateCacheEntry));
    w.push_back(WIRE_OVERRIDES(IDiskCacheWriter, cacheWriter, CacheWrite));
    w.push_back(WIRE_OVERRIDES(IDiskCacheWriter, cacheWriter, CloseCacheEntry));
    IBrowserLocation& location = RegisteredOrDefault<IBrowserLocation>();
    w.push_back(WIRE_OVERRIDES(IBrowserLocation, location, SetLocationText));
    // The installation's pictures, before the embedded ones.
    IDibResources& pictures = DibResources();
    w.push_back(WIRE_OVERRIDES(IDibResources, pictures, ReadDib));

    // What the news window's parts register for the news sources and the
    // connection.
    INewsSourceSite& sourceSite = NewsSourceSite();
    w.push_back(WIRE_OVERRIDES(INewsSourceSite, sourceSite, GetNewsDocument));
    w.push_back(WIRE_OVERRIDES(INewsSourceSite, sourceSite, GetFirstNewsServer));
    w.push_back(WIRE_OVERRIDES(INewsSourceSite, sourceSite, UpdateSource));
    w.push_back(WIRE_OVERRIDES(INewsSourceSite, sourceSite, DeletesReadArticles));
    INewsSourceEditor& sourceEditor = NewsSourceEditor();
    w.push_back(WIRE_OVERRIDES(INewsSourceEditor, sourceEditor, EditNewsgroup));
    w.push_back(WIRE_OVERRIDES(INewsSourceEditor, sourceEditor, EditWebNews));
    w.push_back(WIRE_OVERRIDES(INewsSourceEditor, sourceEditor, EditMailingList));
    INntpNewsHost& nntpHost = NntpNewsHost();
    w.push_back(WIRE_OVERRIDES(INntpNewsHost, nntpHost, CreateArticlePage));
    w.push_back(WIRE_OVERRIDES(INntpNewsHost, nntpHost, ApplyCutLines));
    w.push_back(WIRE_OVERRIDES(INntpNewsHost, nntpHost, GetLastCheckTime));
    w.push_back(WIRE_OVERRIDES(INntpNewsHost, nntpHost, GetNewsFrame));

    // The pages the layers add to the core's preferences sheet, as the sheet
    // shows them.
    std::set<UINT> prefsPages;
    {
        CModalResponder sheet;
        sheet.AnswerDialog([&prefsPages](CWnd* dialog) {
            auto* pSheet = static_cast<CPropertySheet*>(dialog);
            for (int i = 0; i < pSheet->GetPageCount(); ++i)
                prefsPages.insert(pSheet->GetPage(i)->m_nIDTemplate);
            return IDCANCEL;
        });
        CUserPreferences prefs;
        ShowPreferences(nullptr, PREFS_GENERAL | PREFS_BROWSER | PREFS_HELPERS | PREFS_NEWS, prefs, CString());
    }
    w.push_back(Wire{"preference page Browser", prefsPages.count(IDD_PREFS_BROWSER) != 0});
    w.push_back(Wire{"preference page Helpers", prefsPages.count(IDD_PREFS_HELPERS) != 0});
    w.push_back(Wire{"preference page News", prefsPages.count(IDD_PREFS_NEWS) != 0});

    // The virus scanner: our wrapper, found beside the program.
    w.push_back(Wire{"virus scanner", !MapNamedProgram("Scan.exe").empty()});

    // The tool windows' document, frame and view classes, by template.
    for (UINT id : {IDR_BROWSER, IDR_FTP, IDR_MAIL, IDR_NEWS, IDR_MAILCOMPOSE, IDR_MAILREAD, IDR_MAILCOMPOSE2,
                    IDR_MAILREAD2, IDR_TELNET}) {
        CRuntimeClass *doc = nullptr, *frame = nullptr, *view = nullptr;
        w.push_back(Wire{"template " + std::to_string(id),
                         GetToolTemplateClasses(id, &doc, &frame, &view) && doc && frame && view});
    }
    return w;
}

void CollectMenuIds(CMenu* menu, std::set<UINT>& ids)
{
    const int nCount = int(menu->GetMenuItemCount());  // -1 for no menu
    for (int i = 0; i < nCount; ++i) {
        const UINT id = menu->GetMenuItemID(i);
        if (id == UINT(-1)) {
            if (CMenu* sub = menu->GetSubMenu(i))
                CollectMenuIds(sub, ids);
        } else if (id != 0) {
            ids.insert(id);
        }
    }
}

std::set<UINT> MenuResourceIds(UINT nMenu, std::vector<Wire>& w)
{
    std::set<UINT> ids;
    CMenu menu;
    const bool loaded = menu.LoadMenu(nMenu);
    w.push_back(Wire{"menu " + std::to_string(nMenu), loaded});
    if (loaded)
        CollectMenuIds(&menu, ids);
    return ids;
}

std::set<UINT> AcceleratorIds(UINT nTable)
{
    std::set<UINT> ids;
    if (const std::vector<ACCEL>* table = FindAcceleratorResource(nTable))
        for (const ACCEL& a : *table)
            ids.insert(a.cmd);
    return ids;
}

std::set<UINT> ToolBarIds(UINT nBar)
{
    std::set<UINT> ids;
    if (const std::vector<UINT>* bar = FindToolBarResource(nBar))
        for (UINT id : *bar)
            if (id != 0)
                ids.insert(id);
    return ids;
}

// The gaps of one window: the commands it is sent that reach no handler, or
// the not-available notice.
void CheckCommands(CCmdTarget* pReceiver, const std::string& strWindow, const std::set<UINT>& ids,
                   std::vector<Wire>& out)
{
    for (UINT id : ids) {
        if (kNoHandler.count({strWindow, id}))
            continue;
        // A handler, or, when there is none, an update handler that keeps the
        // item disabled.
        AFX_CMDHANDLERINFO info;
        bool handled =
            pReceiver->OnCmdMsg(id, CN_COMMAND, nullptr, &info) && info.pTarget && !IsNotAvailableTarget(info.pTarget);
        if (!handled && !info.pTarget) {
            CCmdUI probe;
            probe.m_nID = id;
            probe.DoUpdate(pReceiver, FALSE);
            handled = probe.m_bEnableChanged && !probe.m_bEnabled;
        }
        out.push_back(Wire{strWindow + " command " + std::to_string(id), handled});
    }
}

// A tool window's menu bar, accelerators and tool bars, and the pop-up menus
// its views track, all sent through its frame. A tool bar's control (the
// browser's address box) is no command.
void CheckToolFrame(CFrameWnd* pFrame, const std::string& strWindow, UINT nTemplate, std::vector<UINT> popups,
                    std::vector<Wire>& w)
{
    w.push_back(Wire{strWindow + " window", pFrame != nullptr});
    if (!pFrame)
        return;
    std::set<UINT> ids;
    if (CMenu* menu = pFrame->GetMenu())
        CollectMenuIds(menu, ids);
    ids.merge(AcceleratorIds(nTemplate));
    for (CWnd* child = pFrame->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (auto* bar = dynamic_cast<CToolBar*>(child))
            for (int i = 0; i < bar->GetCount(); ++i)
                if (UINT id = bar->GetItemID(i); id && !pFrame->GetDescendantWindow(int(id)))
                    ids.insert(id);
    }
    for (UINT menu : popups)
        ids.merge(MenuResourceIds(menu, w));
    CheckCommands(pFrame, strWindow, ids, w);
}

CAnimDoc* SceneDoc()
{
    auto* view = DYNAMIC_DOWNCAST(CAnimView, g_pMainFrame->GetActiveView());
    return view ? view->GetAnimDoc() : nullptr;
}

// The main frame's menus, accelerators and tool bar, each scene's items, and
// the item and sprite menus the scene view tracks.
std::vector<Wire> MainFrameWiring()
{
    std::vector<Wire> w;
    w.push_back(Wire{"main frame", g_pMainFrame != nullptr});
    if (!g_pMainFrame)
        return w;
    std::set<UINT> frameIds = MenuResourceIds(IDR_SCENE, w);
    for (UINT menu = IDR_SCENEMENU_FIRST; menu < IDR_SCENEMENU_FIRST + 4; ++menu)
        frameIds.merge(MenuResourceIds(menu, w));
    frameIds.merge(AcceleratorIds(IDR_SCENE));
    frameIds.merge(ToolBarIds(IDR_SCENE));
    const int nCurrent = theApp.GetCurrentScene();
    for (int scene = 0; scene < theApp.GetSceneCount(); ++scene) {
        theApp.ActivateScene(scene);
        CAnimDoc* doc = SceneDoc();
        if (!doc)
            continue;  // a scene that shows a page
        for (POSITION pos = doc->m_sprites.GetHeadPosition(); pos;) {
            auto* item = dynamic_cast<COrvixSprite*>(static_cast<CSprite*>(doc->m_sprites.GetNext(pos)));
            if (item && item->m_nAction == 0 && item->m_nCommand)
                frameIds.insert(item->m_nCommand);
        }
    }
    theApp.ActivateScene(nCurrent);
    CheckCommands(g_pMainFrame, "main frame", frameIds, w);

    std::set<UINT> viewIds;
    for (UINT menu : {IDR_BOOK_POPUP, IDR_MONITOR_POPUP, IDR_CLOCK_POPUP, IDR_SPRITE_MENU})
        viewIds.merge(MenuResourceIds(menu, w));
    if (CView* view = g_pMainFrame->GetActiveView())
        CheckCommands(view, "scene view", viewIds, w);
    return w;
}

// A message shown in the mail reading window: what its menu, keys and tool
// bar send, and its Compose, which opens an empty message in the compose
// window; both windows are closed again.
void CheckReadingWindow(CFrameWnd* pMail, std::vector<Wire>& w)
{
    CMsgHeader message;
    message.SetField("From", "bob@example.org");
    message.SetField("Subject", "Hello");
    message.SetBody("Hi\r\n");
    const bool bShown =
        !FindMessageFrame(TRUE, messageKindMail) && OpenMessageReader(pMail, &message, messageKindMail) == 1;
    CMailBodyFrame* pReading = bShown ? FindMessageFrame(FALSE, messageKindMail) : nullptr;
    CheckToolFrame(pReading, "mail reading", IDR_MAILREAD, {}, w);
    if (!pReading)
        return;
    pReading->SendMessage(WM_COMMAND, ID_MSG_NEW);
    RunEventsFor(10);
    CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
    w.push_back(Wire{"Compose in the mail reading window opens a compose window", pCompose != nullptr});
    if (pCompose)
        pCompose->SendMessage(WM_CLOSE);
    pReading->DestroyWindow();
    RunEventsFor(10);
}

// Opens each tool window as the user does and checks what it is sent.
std::vector<Wire> ToolWindowWiring()
{
    std::vector<Wire> w;
    w.push_back(Wire{"logged-in user", theApp.IsLoggedIn() != FALSE});
    if (!g_pMainFrame || !theApp.IsLoggedIn())
        return w;
    const CString base = theApp.GetBaseDirectory();
    WiredProgram::SetMailAccount();
    CheckToolFrame(theApp.OpenBrowserWindow(), "browser", IDR_BROWSER,
                   {IDR_HTML_DOCUMENT_POPUP, IDR_HTML_IMAGE_POPUP, IDR_HTML_LINK_POPUP, IDR_HTML_MARKED_POPUP}, w);
    CFrameWnd* pMail = theApp.OpenMailWindow();
    CheckToolFrame(pMail, "mail", IDR_MAIL, {IDR_MAIL_POPUP}, w);
    if (pMail) {
        CheckReadingWindow(pMail, w);
        MailServices().ComposeMessageTo(pMail, "pat@example.org");
        RunEventsFor(10);
        CheckToolFrame(theApp.GetToolFrame(CVelnaroApp::toolMailCompose), "mail compose", IDR_MAILCOMPOSE, {}, w);
    }
    CheckToolFrame(theApp.OpenFTPWindow(base + "ftpsrvrs.dat"), "FTP", IDR_FTP, {IDR_FTP_POPUP}, w);
    CheckToolFrame(theApp.OpenTelnetWindow(base + "telnsrvr.dat"), "Telnet", IDR_TELNET, {IDR_TELNET_POPUP}, w);
    g_pMainFrame->SendMessage(WM_COMMAND, 29146);  // the newsroom's first monitor
    RunEventsFor(10);
    CheckToolFrame(theApp.GetNewsFrame(), "news", IDR_NEWS, {484, 29173, 299, 29174, 29172, 29175}, w);

    // The extended edit control answers its own menu.
    CXEdit edit;
    CheckCommands(&edit, "extended edit", MenuResourceIds(IDR_XEDIT_POPUP, w), w);
    return w;
}

std::set<std::string> Gaps(const std::vector<Wire>& wiring)
{
    std::set<std::string> gaps;
    for (const Wire& wire : wiring)
        if (!wire.wired)
            gaps.insert(wire.name);
    return gaps;
}

// The gaps found, against the known ones.
void ExpectOnlyKnownGaps(const std::vector<Wire>& wiring)
{
    const std::set<std::string> gaps = Gaps(wiring);
    for (const std::string& gap : gaps)
        EXPECT_TRUE(kKnownGaps.count(gap)) << "not wired: " << gap;
    for (const auto& [name, item] : kKnownGaps) {
        const bool checked =
            std::any_of(wiring.begin(), wiring.end(), [&, n = name](const Wire& wire) { return wire.name == n; });
        if (checked) {
            EXPECT_TRUE(gaps.count(name)) << name << " is wired now (" << item << "): take it off the known gaps";
        }
    }
}

}  // namespace

TEST(ProgramWiring, EveryInterfaceHasItsLayer)
{
    WiredProgram program;
    ExpectOnlyKnownGaps(InterfaceWiring());
}

TEST(ProgramWiring, EveryCommandOfTheMainFrameAndTheScenesReachesAHandler)
{
    WiredProgram program;
    ExpectOnlyKnownGaps(MainFrameWiring());
}

TEST(ProgramWiring, EveryCommandOfTheToolWindowsReachesAHandler)
{
    WiredProgram program;
    ExpectOnlyKnownGaps(ToolWindowWiring());
}

// A job that refuses to be cancelled and needs three steps, and one that
// may be dropped at once.
struct CExitTask : TDocumentTask {
    BOOL m_bRefuse;
    int& m_nSteps;
    bool& m_bGone;
    CExitTask(BOOL bRefuse, int& nSteps, bool& bGone) : m_bRefuse(bRefuse), m_nSteps(nSteps), m_bGone(bGone) {}
    ~CExitTask() override { m_bGone = true; }
    BOOL Execute() override { return ++m_nSteps == 3; }
    BOOL Cancel() override { return !m_bRefuse; }
};

TEST(ProgramExit, CancelsTheQueuedJobsAndFinishesThoseThatRefuse)
{
    WiredProgram program;
    int nRefusingSteps = 0, nDroppedSteps = 0;
    bool bRefusingGone = false, bDroppedGone = false;
    new CExitTask(TRUE, nRefusingSteps, bRefusingGone);
    new CExitTask(FALSE, nDroppedSteps, bDroppedGone);
    program.Exit();
    EXPECT_TRUE(bDroppedGone);
    EXPECT_EQ(nDroppedSteps, 0);
    EXPECT_TRUE(bRefusingGone);
    EXPECT_EQ(nRefusingSteps, 3);
}

// The check itself: without any one of the program's layer registrations it
// finds gaps beyond the known ones. (The first registration, the resources,
// stays: without it no window can be made at all.)
class ProgramWiringWithoutALayer : public ::testing::TestWithParam<int> {};

TEST_P(ProgramWiringWithoutALayer, FindsTheGap)
{
    SCOPED_TRACE(VelnaroLayers()[size_t(GetParam())].pszName);
    WiredProgram program(GetParam());
    std::vector<Wire> wiring = InterfaceWiring();
    for (std::vector<Wire> part : {MainFrameWiring(), ToolWindowWiring()})
        wiring.insert(wiring.end(), part.begin(), part.end());
    std::set<std::string> unknown;
    for (const std::string& gap : Gaps(wiring))
        if (!kKnownGaps.count(gap))
            unknown.insert(gap);
    EXPECT_FALSE(unknown.empty());
}

INSTANTIATE_TEST_SUITE_P(EachLayer, ProgramWiringWithoutALayer, ::testing::Range(1, int(VelnaroLayers().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = VelnaroLayers()[size_t(info.param)].pszName;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

/*
 * Runs a wizard of six pages that builds one news source in a slot the caller owns. All pages hold
 * a reference to that same slot: the first puts a blank source of the chosen kind there when it is
 * left, and later ones fill in its location, name, group or folder id. The handlers for Next and
 * Back return the template id of the page to go to, so the path branches by kind. Choosing the
 * catalog deletes the source, and an empty slot after Finish tells the runner that there is
 * nothing to add.
 */
#include "news/newswizard.h"

#include "browser/history.h"
#include "core/newsserversdata.h"
#include "core/velnaroapp.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "news/newsservers.h"
#include "news/newsserversdlg.h"
#include "news/newssource.h"
#include "news/nntpsock.h"
#include "platform/base/stringtable.h"
#include "platform/ui/afxres.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "resources/bitmaps.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

namespace {

constexpr DWORD kBackNext = PSWIZB_BACK | PSWIZB_NEXT;
constexpr DWORD kBackFinish = PSWIZB_BACK | PSWIZB_FINISH;
// Finish shows but is greyed: for a last page whose required entry is still missing.
constexpr DWORD kBackNoFinish = PSWIZB_BACK | PSWIZB_DISABLEDFINISH;

// The standard address of the newsgroup catalog page.
constexpr int kCatalogUrl = 2;

}  // namespace

// The pages are locals that live until this returns, so nothing may keep a pointer to one. On
// Cancel the slot is left as it stands and may hold a source made by the first page, which stays
// the caller's to deal with.
int RunNewsSourceWizard(CWnd* pOwner, CNewsSource*& pSlot, CDMFolder* pStore, NewsgroupTaken isTaken)
{
    CPropertySheet sheet("News Wizard", pOwner);
    CNewsSourceWizSelect select(pSlot);
    CNewsSourceWizNewsGroupChoice choice(pSlot);
    CNewsSourceWizNewsGroupEnter enter(pSlot);
    enter.m_isTaken = std::move(isTaken);
    CNewsSourceWizURL url(pSlot);
    CNewsSourceWizServer server(pSlot);
    CNewsSourceWizSubscribed subscribed(pSlot, pStore);
    // The sheet opens with the first page added. After that the handlers name the target by
    // template id, so this order does not set the path.
    for (CPropertyPage* pPage : {static_cast<CPropertyPage*>(&select), static_cast<CPropertyPage*>(&choice),
                                 static_cast<CPropertyPage*>(&enter), static_cast<CPropertyPage*>(&url),
                                 static_cast<CPropertyPage*>(&server), static_cast<CPropertyPage*>(&subscribed)})
        sheet.AddPage(pPage);
    sheet.SetWizardMode();
    const int nResult = int(sheet.DoModal());
    // The catalog was chosen: the browser shows it and nothing is added.
    // The sheet's owner takes the activation back as the sheet goes: the
    // browser is brought over it.
    if (nResult == ID_WIZFINISH && !pSlot) {
        if (CFrameWnd* pBrowser = g_pApp ? g_pApp->GetBrowserFrame() : nullptr) {
            pBrowser->ActivateFrame(-1);
            pBrowser->SetForegroundWindow();
        }
        // ID_WIZFINISH thus reaches the caller only together with a filled slot.
        return IDCANCEL;
    }
    return nResult;
}

// The pages' common part

CNewsSourceWizPage::CNewsSourceWizPage(UINT nIDTemplate, UINT nIDPicture, CNewsSource*& pSlot)
    : CPropertyPage(nIDTemplate), m_pSlot(pSlot), m_nIDPicture(nIDPicture)
{}

BOOL CNewsSourceWizPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ShowPicture(m_nIDPicture);
    return TRUE;
}

// Also called after the page is up, by the first page at each change of choice, so it must be able
// to replace a picture already shown.
void CNewsSourceWizPage::ShowPicture(UINT nIDPicture)
{
    auto* pPicture = static_cast<CStatic*>(GetDlgItem(IDC_WIZ_PICTURE));
    if (!pPicture)
        return;
    // The one CBitmap member is reused, so its old handle has to go before LoadBitmap attaches
    // another.
    m_picture.DeleteObject();
    if (!m_picture.LoadBitmap(nIDPicture)) {
        pPicture->SetBitmap(nullptr);
        return;
    }
    pPicture->SetBitmap(&m_picture);
    const CSize size = m_picture.GetSize();
    // The control takes the bitmap's size and keeps its place: under SWP_NOMOVE the two zeros are
    // ignored.
    pPicture->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Does nothing while the page belongs to no sheet. The buttons are the sheet's and are shared by
// all pages, so a page sets them only for itself or for the page it is about to open.
void CNewsSourceWizPage::SetButtons(DWORD dwFlags)
{
    if (CPropertySheet* pSheet = GetSheet())
        pSheet->SetWizardButtons(dwFlags);
}

// Select News Source

BEGIN_MESSAGE_MAP(CNewsSourceWizSelect, CNewsSourceWizPage)
    ON_BN_CLICKED(IDC_WIZ_NEWSGROUP, OnChoice)
    ON_BN_CLICKED(IDC_WIZ_WEBPAGE, OnChoice)
    ON_BN_CLICKED(IDC_WIZ_MAILLIST, OnChoice)
END_MESSAGE_MAP()

CNewsSourceWizSelect::CNewsSourceWizSelect(CNewsSource*& pSlot)
    : CNewsSourceWizPage(IDD_NEWSWIZ_SELECT, IDB_NEWSWIZ_NEWSGROUP, pSlot)
{}

// ApplyChoice has to run before UpdateData(FALSE), since it only fills the description member that
// UpdateData then puts on screen. The buttons are set here and not at each activation, so a page
// that leads back here sets PSWIZB_NEXT itself.
BOOL CNewsSourceWizSelect::OnInitDialog()
{
    CNewsSourceWizPage::OnInitDialog();
    m_nChoice = 0;
    SetButtons(PSWIZB_NEXT);
    ApplyChoice();
    UpdateData(FALSE);
    return TRUE;
}

void CNewsSourceWizSelect::DoDataExchange(CDataExchange* pDX)
{
    CNewsSourceWizPage::DoDataExchange(pDX);
    // The radio group starts at the newsgroup button: 0 is newsgroup, 1 web page, 2 mailing list.
    // ApplyChoice, OnKillActive and OnWizardNext all rely on these numbers.
    DDX_Radio(pDX, IDC_WIZ_NEWSGROUP, m_nChoice);
    DDX_Text(pDX, IDC_WIZ_DESCRIPTION, m_strDescription);
}

// Swaps the picture at once but only stores the text; the caller shows it with UpdateData(FALSE).
void CNewsSourceWizSelect::ApplyChoice()
{
    switch (m_nChoice) {
    case 1:
        m_strDescription = "A World Wide Web page is a site on the Internet that contains information, has a specific "
                           "location, and links to other pages.";
        ShowPicture(IDB_NEWSWIZ_WEBPAGE);
        break;
    case 2:
        m_strDescription = "A mailing list (or list server) is a collection of Internet E-mail messages gathered at "
                           "one site and then sent to subscribers.";
        ShowPicture(IDB_NEWSWIZ_MAILLIST);
        break;
    default:
        m_strDescription = "A newsgroup is a collection of messages about a particular subject. People interested "
                           "in the subject compose, read, and reply to messages.";
        ShowPicture(IDB_NEWSWIZ_NEWSGROUP);
        break;
    }
}

// The first UpdateData fetches the radio just clicked, the second writes out the description
// chosen for it.
void CNewsSourceWizSelect::OnChoice()
{
    UpdateData(TRUE);
    ApplyChoice();
    UpdateData(FALSE);
}

// Makes the slot match the choice. Going back and on again with the same choice keeps the source
// and what was entered in it; another choice replaces it with a blank one. The classes are
// compared for identity, so an object of a derived class would be replaced too.
BOOL CNewsSourceWizSelect::OnKillActive()
{
    if (!CNewsSourceWizPage::OnKillActive())
        return FALSE;
    // The slot holds a source of the chosen kind; one of another kind goes.
    CRuntimeClass* pKind = m_nChoice == 1   ? RUNTIME_CLASS(CURLNewsSource)
                           : m_nChoice == 2 ? RUNTIME_CLASS(CFolderNewsSource)
                                            : RUNTIME_CLASS(CNNTPNewsSource);
    if (m_pSlot && m_pSlot->GetRuntimeClass() == pKind)
        return TRUE;
    // The other pages refer to the slot, not to the object, so they see the new source. A pointer
    // taken from the slot earlier is dead from here on.
    delete m_pSlot;
    m_pSlot = nullptr;
    if (m_nChoice == 1)
        m_pSlot = new CURLNewsSource(0);
    else if (m_nChoice == 2)
        m_pSlot = new CFolderNewsSource(0);
    else
        m_pSlot = new CNNTPNewsSource(0);
    return TRUE;
}

// Reads the radio again, then picks the branch: 1 opens the address page, 2 the folder page, and
// any other value the newsgroup path.
LRESULT CNewsSourceWizSelect::OnWizardNext()
{
    UpdateData(TRUE);
    if (m_nChoice == 1)
        return IDD_NEWSWIZ_URL;
    if (m_nChoice == 2)
        return IDD_NEWSWIZ_SUBSCRIBED;
    return IDD_NEWSWIZ_GROUP_CHOICE;
}

// Newsgroups: a named group or the catalog

BEGIN_MESSAGE_MAP(CNewsSourceWizNewsGroupChoice, CNewsSourceWizPage)
    ON_BN_CLICKED(IDC_WIZ_SPECIFIC_GROUP, OnSpecific)
    ON_BN_CLICKED(IDC_WIZ_CATALOG, OnCatalog)
END_MESSAGE_MAP()

CNewsSourceWizNewsGroupChoice::CNewsSourceWizNewsGroupChoice(CNewsSource*& pSlot)
    : CNewsSourceWizPage(IDD_NEWSWIZ_GROUP_CHOICE, IDB_NEWSWIZ_GROUPS, pSlot)
{}

// Each visit starts over with choice 0, the specific group, whatever was picked before, and shows
// Next to match it.
BOOL CNewsSourceWizNewsGroupChoice::OnSetActive()
{
    m_nChoice = 0;
    const BOOL bResult = CNewsSourceWizPage::OnSetActive();
    SetButtons(kBackNext);
    return bResult;
}

void CNewsSourceWizNewsGroupChoice::DoDataExchange(CDataExchange* pDX)
{
    CNewsSourceWizPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_WIZ_SPECIFIC_GROUP, m_nChoice);
}

void CNewsSourceWizNewsGroupChoice::OnSpecific()
{
    UpdateData(TRUE);
    SetButtons(kBackNext);
}

// The catalog needs no further page, so Finish takes the place of Next; OnSpecific turns it back.
void CNewsSourceWizNewsGroupChoice::OnCatalog()
{
    UpdateData(TRUE);
    SetButtons(kBackFinish);
}

// The first page does not set its buttons when it is shown again, so they are set for it here;
// otherwise this page's Back button would stay on.
LRESULT CNewsSourceWizNewsGroupChoice::OnWizardBack()
{
    SetButtons(PSWIZB_NEXT);
    return IDD_NEWSWIZ_SELECT;
}

// Returning -1 keeps the wizard on this page: with the catalog chosen the only way on is Finish.
LRESULT CNewsSourceWizNewsGroupChoice::OnWizardNext()
{
    UpdateData(TRUE);
    return m_nChoice == 0 ? LRESULT(IDD_NEWSWIZ_SERVER) : -1;
}

// Finish is offered here for the catalog only. The source made by the first page is not wanted
// then, and the null slot is the sign RunNewsSourceWizard looks for to bring the browser forward.
BOOL CNewsSourceWizNewsGroupChoice::OnWizardFinish()
{
    g_pApp->OpenURL(g_pApp->GetStandardUrl(kCatalogUrl));
    delete m_pSlot;
    m_pSlot = nullptr;
    return TRUE;
}

// Enter News Server Information

BEGIN_MESSAGE_MAP(CNewsSourceWizServer, CNewsSourceWizPage)
    ON_CBN_SELCHANGE(IDC_WIZ_SERVER, OnSelChange)
    ON_BN_CLICKED(IDC_WIZ_CHANGE_SERVERS, OnChange)
END_MESSAGE_MAP()

CNewsSourceWizServer::CNewsSourceWizServer(CNewsSource*& pSlot)
    : CNewsSourceWizPage(IDD_NEWSWIZ_SERVER, IDB_NEWSWIZ_SERVER, pSlot)
{}

CComboBox* CNewsSourceWizServer::Combo() { return static_cast<CComboBox*>(GetDlgItem(IDC_WIZ_SERVER)); }

// Loads the server list anew each time, so changes made in the servers dialog show up. The other
// methods work with rows of the box and read the name back from the row, never from the loaded
// list.
void CNewsSourceWizServer::FillServers()
{
    CComboBox* pCombo = Combo();
    if (!pCombo)
        return;
    pCombo->ResetContent();
    CNewsServersData servers;
    servers.Load();
    for (int i = 0; i < servers.m_servers.GetSize(); ++i)
        pCombo->AddString(servers.m_servers[i]);
}

// Selects the first server. An empty list gives -1, which leaves Next off until a server is added
// through OnChange.
BOOL CNewsSourceWizServer::OnInitDialog()
{
    CNewsSourceWizPage::OnInitDialog();
    FillServers();
    m_nSelected = Combo() && Combo()->GetCount() > 0 ? 0 : -1;
    m_bNextAllowed = m_nSelected >= 0;
    UpdateData(FALSE);
    return TRUE;
}

BOOL CNewsSourceWizServer::OnSetActive()
{
    const BOOL bResult = CNewsSourceWizPage::OnSetActive();
    SetButtons(m_bNextAllowed ? kBackNext : PSWIZB_BACK);
    return bResult;
}

void CNewsSourceWizServer::DoDataExchange(CDataExchange* pDX)
{
    CNewsSourceWizPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_WIZ_SERVER, m_nSelected);
    // The exchange can also run while another page is showing, whose buttons must not be
    // overwritten.
    if (GetSheet() && GetSheet()->GetActivePage() == this)
        SetButtons(m_bNextAllowed ? kBackNext : PSWIZB_BACK);
}

void CNewsSourceWizServer::OnSelChange()
{
    m_nSelected = Combo() ? Combo()->GetCurSel() : -1;
    m_bNextAllowed = m_nSelected >= 0;
    SetButtons(m_bNextAllowed ? kBackNext : PSWIZB_BACK);
}

// Lets the user edit the server list and keeps the selection by name, as rows can shift. With a,
// b, c listed and b chosen, a new list a, c, b selects row 2; if b is gone, row 0; if the list is
// empty, -1 and Next goes off. A cancelled dialog leaves the box as it was.
void CNewsSourceWizServer::OnChange()
{
    CString strBefore;
    if (CComboBox* pCombo = Combo(); pCombo && pCombo->GetCurSel() >= 0)
        pCombo->GetLBText(pCombo->GetCurSel(), strBefore);
    if (RunNewsServersDialog(this) != IDOK)
        return;
    FillServers();
    // The server chosen before, when it is still listed; else the first.
    m_nSelected = -1;
    if (CComboBox* pCombo = Combo()) {
        // With no server chosen before, strBefore is empty and the loop never starts, so the first
        // row is taken below.
        for (int i = 0; i < pCombo->GetCount() && !strBefore.IsEmpty(); ++i) {
            CString strEntry;
            pCombo->GetLBText(i, strEntry);
            if (strEntry.CompareNoCase(strBefore) == 0) {
                m_nSelected = i;
                break;
            }
        }
        if (m_nSelected < 0 && pCombo->GetCount() > 0)
            m_nSelected = 0;
    }
    m_bNextAllowed = m_nSelected >= 0;
    UpdateData(FALSE);
}

// Puts the server into the source whenever the page is left. The group page depends on this: it
// reads the server from the slot for browsing and for the duplicate check. With no row chosen the
// location becomes empty.
BOOL CNewsSourceWizServer::OnKillActive()
{
    if (!CNewsSourceWizPage::OnKillActive())
        return FALSE;
    m_strServer.Empty();
    if (CComboBox* pCombo = Combo(); pCombo && pCombo->GetCurSel() >= 0)
        pCombo->GetLBText(pCombo->GetCurSel(), m_strServer);
    if (m_pSlot)
        m_pSlot->SetLocation(m_strServer);
    return TRUE;
}

LRESULT CNewsSourceWizServer::OnWizardBack() { return IDD_NEWSWIZ_GROUP_CHOICE; }

LRESULT CNewsSourceWizServer::OnWizardNext() { return m_bNextAllowed ? LRESULT(IDD_NEWSWIZ_GROUP_ENTER) : -1; }

// Add Newsgroup News Source, with the browse of the server's group list

class CNewsSourceWizNewsGroupEnter::CSink : public CGroupBrowseSink {
public:
    // The base class gets the page's status and progress controls; the overrides below hand it the
    // page's group field and buttons.
    explicit CSink(CNewsSourceWizNewsGroupEnter& page)
        : CGroupBrowseSink(page, IDC_WIZ_STATUS, IDC_WIZ_PROGRESS), m_page(page)
    {}
    void ShowEntryControls(BOOL bShow) override { m_page.ShowBrowseControls(bShow); }
    void UpdateData(BOOL bSave) override { m_page.UpdateData(bSave); }
    CString GetNewsgroupText() override { return m_page.m_strNewsgroup; }
    // Sets the member only; the name appears in the field at the next UpdateData(FALSE).
    void SetChosenNewsgroup(const char* pszGroup) override { m_page.m_strNewsgroup = pszGroup; }
    // Sets the wait cursor at every step, but only the connect step writes a text, the one that
    // names the server.
    void OnStatus(int nStep) override
    {
        SetWaitCursor();
        if (nStep != NntpConnect)
            return;
        CString strText;
        strText.Format(StringText(IDS_NEWS_CONNECTING), static_cast<const char*>(m_strServer));
        SetStatusText(strText);
    }
    // Only a successful connect is answered here. Failures, and the ends of other operations, go
    // to the base class.
    void StateEnd(int nOperation, int nError) override
    {
        if (nOperation == NntpConnect && nError == 0)
            SetStatusText(StringText(IDS_NEWS_CONNECTED));
        else
            CGroupBrowseSink::StateEnd(nOperation, nError);
    }
    // The base class comes first: the buttons depend on the group field, which its work may
    // change.
    void AfterChoose() override
    {
        CGroupBrowseSink::AfterChoose();
        m_page.SetFinishButtons();
    }

private:
    CNewsSourceWizNewsGroupEnter& m_page;
};

BEGIN_MESSAGE_MAP(CNewsSourceWizNewsGroupEnter, CNewsSourceWizPage)
    ON_BN_CLICKED(IDC_WIZ_BROWSE, OnBrowse)
    ON_EN_CHANGE(IDC_WIZ_GROUP, OnGroupChange)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CNewsSourceWizNewsGroupEnter::CNewsSourceWizNewsGroupEnter(CNewsSource*& pSlot)
    : CNewsSourceWizPage(IDD_NEWSWIZ_GROUP_ENTER, IDB_NEWSWIZ_ENTER, pSlot), m_pSink(std::make_unique<CSink>(*this))
{}

// Defined here because CSink is incomplete in the header, and unique_ptr needs the complete type
// to delete it.
CNewsSourceWizNewsGroupEnter::~CNewsSourceWizNewsGroupEnter() = default;

CGroupBrowseSink& CNewsSourceWizNewsGroupEnter::GetSink() { return *m_pSink; }

// Starts from what the source already holds; a slot that is empty or holds another kind gives an
// empty group. The connection made here is released in OnDestroy.
BOOL CNewsSourceWizNewsGroupEnter::OnInitDialog()
{
    CNewsSourceWizPage::OnInitDialog();
    m_strDisplayName = m_pSlot ? m_pSlot->GetName() : "";
    const auto* pGroup = dynamic_cast<CNNTPNewsSource*>(m_pSlot);
    m_strNewsgroup = pGroup ? pGroup->m_strGroup : CString();
    m_pSink->MakeConnection();
    UpdateData(FALSE);
    ShowBrowseControls(TRUE);
    return TRUE;
}

BOOL CNewsSourceWizNewsGroupEnter::OnSetActive()
{
    const BOOL bResult = CNewsSourceWizPage::OnSetActive();
    SetFinishButtons();
    return bResult;
}

// Reads the edit control and not m_strNewsgroup, because the member lags behind while the user
// types.
void CNewsSourceWizNewsGroupEnter::SetFinishButtons()
{
    CString strGroup;
    GetDlgItemText(IDC_WIZ_GROUP, strGroup);
    SetButtons(strGroup.IsEmpty() ? kBackNoFinish : kBackFinish);
}

void CNewsSourceWizNewsGroupEnter::DoDataExchange(CDataExchange* pDX)
{
    CNewsSourceWizPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WIZ_GROUP, m_strNewsgroup);
    DDX_Text(pDX, IDC_WIZ_DISPLAY_NAME, m_strDisplayName);
    DDX_Text(pDX, IDC_WIZ_STATUS, m_strStatus);
    // In either direction of the exchange the member holds the field's text by now, so it can
    // decide the buttons. The active-page test keeps another page's buttons intact.
    if (GetSheet() && GetSheet()->GetActivePage() == this)
        SetButtons(m_strNewsgroup.IsEmpty() ? kBackNoFinish : kBackFinish);
}

// The field also reports changes made by code, as when the dialog is being set up, so only the
// active page may touch the buttons.
void CNewsSourceWizNewsGroupEnter::OnGroupChange()
{
    if (GetSheet() && GetSheet()->GetActivePage() == this)
        SetFinishButtons();
}

// Switches between two views: the entry fields, or the status line of a running browse. Turning
// the fields on also hides the progress bar; turning them off does not show it.
void CNewsSourceWizNewsGroupEnter::ShowBrowseControls(BOOL bOn)
{
    for (const UINT nID : {UINT(IDC_WIZ_GROUP_LABEL), UINT(IDC_WIZ_NAME_LABEL), UINT(IDC_WIZ_HINT), UINT(IDC_WIZ_GROUP),
                           UINT(IDC_WIZ_DISPLAY_NAME), UINT(IDC_WIZ_BROWSE)})
        if (CWnd* pControl = GetDlgItem(int(nID))) {
            pControl->ShowWindow(bOn ? SW_SHOW : SW_HIDE);
            // Disabled as well as hidden, so that access keys cannot reach a control that is not
            // visible.
            pControl->EnableWindow(bOn);
        }
    m_pSink->ShowStatus(!bOn);
    if (bOn)
        m_pSink->ShowProgress(FALSE);
}

// Saves the typed text first, since the sink reads m_strNewsgroup during the browse. The entry
// fields are hidden before listing starts, and the sink brings them back through
// ShowEntryControls.
void CNewsSourceWizNewsGroupEnter::Browse()
{
    UpdateData(TRUE);
    if (!m_pSlot)
        return;
    ShowBrowseControls(FALSE);
    m_pSink->SetWaitCursor();
    m_pSink->SetStatusText("Loading saved newsgroups...");
    const CString strServer = m_pSlot->GetLocation();
    CNewsServersDatabase* pDatabase = GetNewsServersDatabase();
    // A server already in the database is listed with TRUE, which builds on its saved groups; an
    // unknown one is listed with FALSE and fetched in full.
    if (pDatabase->GetServerCount() > 0 && pDatabase->FindServer(strServer) >= 0) {
        m_pSink->SetStatusText("Saved groups loaded.  Now checking server for new groups...");
        m_pSink->StartListing(strServer, TRUE);
    } else {
        m_pSink->SetStatusText(
            "No groups saved previously.  Connecting with server to retrieve list of news groups...");
        m_pSink->StartListing(strServer, FALSE);
    }
}

LRESULT CNewsSourceWizNewsGroupEnter::OnWizardBack()
{
    SetButtons(kBackNext);
    return IDD_NEWSWIZ_SERVER;
}

// This is the last page of its branch, so there is no page to go on to.
LRESULT CNewsSourceWizNewsGroupEnter::OnWizardNext() { return -1; }

// Each FALSE keeps the wizard open. All checks come before the first change to the source, so a
// refused Finish leaves it as it was. The group is trimmed first, so the name check, the duplicate
// check and the stored value all see the same text.
BOOL CNewsSourceWizNewsGroupEnter::OnWizardFinish()
{
    UpdateData(TRUE);
    m_strNewsgroup.TrimLeft();
    m_strNewsgroup.TrimRight();
    auto* pGroup = dynamic_cast<CNNTPNewsSource*>(m_pSlot);
    if (m_strNewsgroup.IsEmpty() || !pGroup)
        return FALSE;
    if (!CheckNewsgroupName(m_strNewsgroup))
        return FALSE;
    // A second source of the same group would only share the first one's
    // articles.
    if (m_isTaken && m_isTaken(pGroup->GetLocation(), m_strNewsgroup)) {
        CString strText;
        strText.Format("This news monitor already has the newsgroup \"%s\". Type another newsgroup, or click "
                       "Cancel.",
                       static_cast<const char*>(m_strNewsgroup));
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox(strText, MB_ICONEXCLAMATION);
        return FALSE;
    }
    pGroup->SetGroup(m_strNewsgroup);
    m_strDisplayName.TrimLeft();
    m_strDisplayName.TrimRight();
    // A display name of blanks only is trimmed to nothing, and the source is then named after its
    // group.
    pGroup->SetName(m_strDisplayName.IsEmpty() ? m_strNewsgroup : m_strDisplayName);
    SetButtons(kBackNext);
    return TRUE;
}

// The sink works on this page's controls, so its connection goes before the window does.
void CNewsSourceWizNewsGroupEnter::OnDestroy()
{
    m_pSink->DeleteConnection();
    CNewsSourceWizPage::OnDestroy();
}

// Web News Configuration

BEGIN_MESSAGE_MAP(CNewsSourceWizURL, CNewsSourceWizPage)
    ON_CBN_SELCHANGE(IDC_WIZ_URL, OnUrlChosen)
    ON_CBN_EDITCHANGE(IDC_WIZ_URL, OnUrlEdited)
    ON_CBN_SELCHANGE(IDC_WIZ_URL_NAME, OnNameChosen)
END_MESSAGE_MAP()

CNewsSourceWizURL::CNewsSourceWizURL(CNewsSource*& pSlot) : CNewsSourceWizPage(IDD_NEWSWIZ_URL, IDB_NEWSWIZ_URL, pSlot)
{}

// Fills both boxes in step, so that row i of one and row i of the other are the same history
// entry. TakeEntry relies on this, which holds only while both boxes keep the order of insertion.
// An entry without an address is skipped in both; one without a title still adds its empty row.
BOOL CNewsSourceWizURL::OnInitDialog()
{
    CNewsSourceWizPage::OnInitDialog();
    auto* pUrls = static_cast<CComboBox*>(GetDlgItem(IDC_WIZ_URL));
    auto* pNames = static_cast<CComboBox*>(GetDlgItem(IDC_WIZ_URL_NAME));
    if (const CURLHistory* pHistory = GetHistory(); pHistory && pUrls && pNames)
        for (int i = 0; i < pHistory->GetCount(); ++i) {
            const CURLInfo* pInfo = pHistory->GetAt(i);
            if (!pInfo || pInfo->m_strAddress.IsEmpty())
                continue;
            pUrls->AddString(pInfo->m_strAddress);
            pNames->AddString(pInfo->m_strTitle);
        }
    UpdateData(FALSE);
    return TRUE;
}

// The buttons follow m_strURL, which OnUrlEdited and TakeEntry keep up to date between visits.
BOOL CNewsSourceWizURL::OnSetActive()
{
    const BOOL bResult = CNewsSourceWizPage::OnSetActive();
    SetButtons(m_strURL.IsEmpty() ? kBackNoFinish : kBackFinish);
    return bResult;
}

void CNewsSourceWizURL::DoDataExchange(CDataExchange* pDX)
{
    CNewsSourceWizPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WIZ_URL, m_strURL);
    DDX_Text(pDX, IDC_WIZ_URL_NAME, m_strName);
}

// Copies one history entry into both fields, whichever box it was picked in. A negative index
// means that no row is selected and changes nothing.
void CNewsSourceWizURL::TakeEntry(int nIndex)
{
    auto* pUrls = static_cast<CComboBox*>(GetDlgItem(IDC_WIZ_URL));
    auto* pNames = static_cast<CComboBox*>(GetDlgItem(IDC_WIZ_URL_NAME));
    if (!pUrls || !pNames || nIndex < 0)
        return;
    pUrls->GetLBText(nIndex, m_strURL);
    pNames->GetLBText(nIndex, m_strName);
    pUrls->SetCurSel(nIndex);
    pNames->SetCurSel(nIndex);
    UpdateData(FALSE);
}

// The text is fetched by row, because a combo box reports the new selection before its edit field
// shows it.
void CNewsSourceWizURL::OnUrlChosen()
{
    if (auto* pUrls = static_cast<CComboBox*>(GetDlgItem(IDC_WIZ_URL)))
        TakeEntry(pUrls->GetCurSel());
    SetButtons(m_strURL.IsEmpty() ? PSWIZB_NEXT : kBackFinish);
}

// Reads the address alone, so a name typed or chosen earlier stays.
void CNewsSourceWizURL::OnUrlEdited()
{
    GetDlgItemText(IDC_WIZ_URL, m_strURL);
    SetButtons(m_strURL.IsEmpty() ? PSWIZB_NEXT : kBackFinish);
}

void CNewsSourceWizURL::OnNameChosen()
{
    if (auto* pNames = static_cast<CComboBox*>(GetDlgItem(IDC_WIZ_URL_NAME)))
        TakeEntry(pNames->GetCurSel());
}

LRESULT CNewsSourceWizURL::OnWizardBack()
{
    SetButtons(PSWIZB_NEXT);
    return IDD_NEWSWIZ_SELECT;
}

LRESULT CNewsSourceWizURL::OnWizardNext() { return -1; }

// An address of blanks only is refused and the wizard stays open. Without a name the source is
// named after its address.
BOOL CNewsSourceWizURL::OnWizardFinish()
{
    UpdateData(TRUE);
    m_strURL.TrimLeft();
    m_strURL.TrimRight();
    if (m_strURL.IsEmpty() || !m_pSlot)
        return FALSE;
    m_pSlot->SetLocation(m_strURL);
    m_strName.TrimLeft();
    m_strName.TrimRight();
    m_pSlot->SetName(m_strName.IsEmpty() ? m_strURL : m_strName);
    SetButtons(kBackNext);
    return TRUE;
}

// Already Subscribed to a list

BEGIN_MESSAGE_MAP(CNewsSourceWizSubscribed, CNewsSourceWizPage)
    ON_CONTROL(TWN_SELCHANGE, IDC_WIZ_FOLDER_TREE, OnFolderChosen)
END_MESSAGE_MAP()

CNewsSourceWizSubscribed::CNewsSourceWizSubscribed(CNewsSource*& pSlot, CDMFolder* pStore)
    : CNewsSourceWizPage(IDD_NEWSWIZ_SUBSCRIBED, IDB_NEWSWIZ_SUBSCRIBED, pSlot), m_pStore(pStore)
{}

// Gives back only the store this page fetched itself; one passed in by the caller is left alone.
CNewsSourceWizSubscribed::~CNewsSourceWizSubscribed()
{
    if (m_bSharedStore)
        Mailboxes().ReleaseFolders();
}

BOOL CNewsSourceWizSubscribed::OnInitDialog()
{
    CNewsSourceWizPage::OnInitDialog();
    // The tree takes over the id of the control it covers, which is the id the message map listens
    // to for TWN_SELCHANGE.
    m_tree.CreateOver(this, IDC_WIZ_FOLDER_TREE, IDC_WIZ_FOLDER_TREE);
    if (!m_pStore) {
        // The user's one shared store, never a copy a later save could undo.
        m_pStore = Mailboxes().GetFolders();
        // Set only if a store was really obtained, so that the destructor releases exactly what
        // was taken.
        m_bSharedStore = m_pStore != nullptr;
    }
    m_tree.Fill(m_pStore);
    // Folder 1 is preselected only when the store has it; otherwise Finish
    // waits for a choice.
    CDMFolderEntry* pFirst = m_pStore ? m_pStore->FindFolder(1) : nullptr;
    const int nRow = pFirst ? m_tree.FindFolderRow(pFirst) : -1;
    m_tree.SelectRow(nRow);
    if (nRow >= 0)
        TakeFolder();
    return TRUE;
}

// Copies the selected folder's id and name into the source, using the name as location too.
// Without a selection, or with another kind of source in the slot, nothing changes.
void CNewsSourceWizSubscribed::TakeFolder()
{
    auto* pSource = dynamic_cast<CFolderNewsSource*>(m_pSlot);
    const CDMFolderEntry* pEntry = m_tree.GetSelectedFolder();
    if (!pSource || !pEntry)
        return;
    pSource->m_nFolderId = pEntry->m_nFolderId;
    pSource->SetName(pEntry->m_strName);
    pSource->SetLocation(pEntry->m_strName);
}

// The tree keeps its selection while the source may be replaced. If the user picks a folder, goes
// back, passes through the web page choice and returns, the slot holds a blank folder source that
// has to be filled again from the same row.
BOOL CNewsSourceWizSubscribed::OnSetActive()
{
    const BOOL bResult = CNewsSourceWizPage::OnSetActive();
    // The slot may hold a new source since the page was last shown.
    TakeFolder();
    SetButtons(m_tree.GetSelectedFolder() ? kBackFinish : kBackNoFinish);
    return bResult;
}

void CNewsSourceWizSubscribed::OnFolderChosen()
{
    TakeFolder();
    SetButtons(m_tree.GetSelectedFolder() ? kBackFinish : kBackNoFinish);
}

LRESULT CNewsSourceWizSubscribed::OnWizardBack()
{
    SetButtons(PSWIZB_NEXT);
    return IDD_NEWSWIZ_SELECT;
}

LRESULT CNewsSourceWizSubscribed::OnWizardNext() { return -1; }

// Without a selected folder the wizard stays open; otherwise the source is filled once more from
// the row selected now.
BOOL CNewsSourceWizSubscribed::OnWizardFinish()
{
    if (!m_tree.GetSelectedFolder())
        return FALSE;
    TakeFolder();
    return TRUE;
}

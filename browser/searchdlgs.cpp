/*
 * Turns what the user types into the query of a web address and opens it. A menu command runs a
 * dialog, whose OK optionally spell-checks the text and leaves it in public members; the helper
 * functions then encode it, and the result is put after an address from GetStandardUrl and given
 * to the application's OpenURL. Both dialogs use the same control number for the query edit, so
 * the small helpers at the top serve either one.
 */
#include "browser/searchdlgs.h"

#include "core/appservices.h"
#include "core/cmdtargets.h"
#include "core/velnaroapp.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/helpcontexts.h"
#include "resources/strings.h"
#include "resources/templates.h"

namespace {
constexpr int kInternetResults = 25;
constexpr int kReferenceUrl = 15;
constexpr int kInternetUrl = 5;

// Without an application object, spell checking counts as switched off.
BOOL SpellCheckSearches() { return g_pApp && g_pApp->GetUserPreferences()->m_general.m_bSpellCheckSearch; }

// The query edit's text is checked in place; what the user corrected goes
// back into the edit before the dialog reads it.
void SpellCheckQuery(CWnd* pDialog)
{
    CString strText;
    pDialog->GetDlgItemText(IDC_SEARCH_QUERY, strText);
    MailServices().SpellCheckText(strText, pDialog, FALSE);
    pDialog->SetDlgItemText(IDC_SEARCH_QUERY, strText);
}

void EnableSearch(CWnd* pDialog, BOOL bEnable)
{
    if (CWnd* pButton = pDialog->GetDlgItem(IDOK))
        pButton->EnableWindow(bEnable);
}

BOOL QueryIsEmpty(CWnd* pDialog)
{
    CString strText;
    pDialog->GetDlgItemText(IDC_SEARCH_QUERY, strText);
    return strText.IsEmpty();
}
}  // namespace

// Bytes are tested as unsigned, so those from 0x80 up fail the upper limit and pass through. "&"
// is 0x26: its high half picks "2" and its low half "6", giving "%26".
void UrlEncodePunctuation(CString& rText)
{
    static const char kHex[] = "0123456789ABCDEF";
    CString strOut;
    for (int i = 0; i < rText.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(rText[i]);
        if (c > 0x20 && c < 0x7F && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            strOut += '%';
            strOut += kHex[c >> 4];
            strOut += kHex[c & 0xF];
        } else {
            strOut += char(c);
        }
    }
    rText = strOut;
}

// "two words " becomes "two+words+" and then "two+words"; a text of one blank ends up empty.
void PlusForBlanks(CString& rText)
{
    rText.Replace(" ", "+");
    if (!rText.IsEmpty() && rText[rText.GetLength() - 1] == '+')
        rText = rText.Left(rText.GetLength() - 1);
}

// Punctuation goes first: were the blanks replaced before it, their "+" signs would be encoded
// too. "c++ rock" becomes "c%2B%2B rock", then "c%2B%2B+rock".
CString MakeReferenceQuery(BOOL bEncyclopedia, const CString& strQuery)
{
    CString strText = strQuery;
    UrlEncodePunctuation(strText);
    PlusForBlanks(strText);
    return CString(bEncyclopedia ? "CE5=" : "AHD=") + strText;
}

// Only the user's text is encoded; the "=" and "&" between parameters are added afterwards so that
// they stay separators. "cats & dogs" with "&type=DOC" gives "m=cats+%26+dogs&n=25&type=DOC".
CString MakeInternetQuery(const CString& strQuery, const CString& strExtraParameters)
{
    CString strText = strQuery;
    UrlEncodePunctuation(strText);
    CString strCount;
    strCount.Format("n=%d", kInternetResults);
    CString strAll = "m=" + strText + "&" + strCount + strExtraParameters;
    PlusForBlanks(strAll);
    return strAll;
}

BEGIN_MESSAGE_MAP(CReferenceSearchDlg, CDialog)
    ON_EN_CHANGE(IDC_SEARCH_QUERY, OnQueryChange)
END_MESSAGE_MAP()

CReferenceSearchDlg::CReferenceSearchDlg(CWnd* pParent) : CDialog(IDD_REFERENCE_SEARCH, pParent) {}

void CReferenceSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SEARCH_QUERY, m_strQuery);
}

BOOL CReferenceSearchDlg::OnInitDialog()
{
    // The base class runs the data exchange that puts m_strQuery in the edit, so a query given by
    // the caller shows from the start.
    const BOOL bResult = CDialog::OnInitDialog();
    if (!m_strTitleSuffix.IsEmpty()) {
        CString strTitle;
        GetWindowText(strTitle);
        SetWindowText(strTitle + m_strTitleSuffix);
    }
    EnableSearch(this, !m_strQuery.IsEmpty());
    return bResult;
}

void CReferenceSearchDlg::OnQueryChange()
{
    UpdateData(TRUE);
    EnableSearch(this, !m_strQuery.IsEmpty());
}

// The correction must be in the edit before the base class's OnOK, which reads the edit into
// m_strQuery and closes the dialog.
void CReferenceSearchDlg::OnOK()
{
    if (SpellCheckSearches())
        SpellCheckQuery(this);
    CDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CInternetSearchDlg, CDialog)
    ON_EN_CHANGE(IDC_SEARCH_QUERY, OnQueryChange)
    ON_BN_CLICKED(IDC_SEARCH_DOCUMENTS, OnPlaceClicked)
    ON_BN_CLICKED(IDC_SEARCH_NEWSGROUPS, OnPlaceClicked)
END_MESSAGE_MAP()

CInternetSearchDlg::CInternetSearchDlg(CWnd* pParent, BOOL bFileSearch)
    : CDialog(IDD_INTERNET_SEARCH, pParent), m_bFileSearch(bFileSearch ? 1 : 0)
{}

void CInternetSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEARCH_DOCUMENTS, m_checkDocuments);
    DDX_Text(pDX, IDC_SEARCH_QUERY, m_strQuery);
    DDX_Check(pDX, IDC_SEARCH_DOCUMENTS, m_bDocuments);
    DDX_Check(pDX, IDC_SEARCH_NEWSGROUPS, m_bNewsGroups);
    DDX_Text(pDX, IDC_SEARCH_EXAMPLE1, m_strExample1);
    DDX_Text(pDX, IDC_SEARCH_EXAMPLE2, m_strExample2);
    DDX_Text(pDX, IDC_SEARCH_EXAMPLE3, m_strExample3);
    DDX_Text(pDX, IDC_SEARCH_PROMPT, m_strPrompt);
}

BOOL CInternetSearchDlg::OnInitDialog()
{
    // The texts are set before the base class call because its data exchange copies them into the
    // controls. That call also attaches m_checkDocuments, whose position is needed further down.
    if (m_bFileSearch) {
        m_strPrompt = "Type the name of the file or files you want Velnaro to search for.  Wildcards (e.g. *,?) are "
                      "acceptable.";
        m_strExample1 = "research.txt";
        m_strExample2 = "research.txt and research.doc";
        m_strExample3 = "res*.txt and res*.doc not results.*";
    } else {
        m_strPrompt = "Type what you want to find and click the places you want Velnaro to search.";
        m_strExample1 = "computer";
        m_strExample2 = "computer and cartoon";
        m_strExample3 = "computer and cartoon not news";
    }
    const BOOL bResult = CDialog::OnInitDialog();
    if (m_bFileSearch) {
        SetWindowText("Internet File Search");
        // The bottom edge goes where the Documents box begins: the boxes and
        // the examples below them are for the document search.
        CRect rectWindow, rectClient, rectBox;
        GetWindowRect(&rectWindow);
        GetClientRect(&rectClient);
        m_checkDocuments.GetWindowRect(&rectBox);
        ScreenToClient(&rectBox);
        // What is taken off is the client area below the box's top. With a window 300 high, a
        // client area of 270 and the box at 120, 150 goes and 150 stays: 120 of client area and 30
        // of frame.
        SetWindowPos(nullptr, 0, 0, rectWindow.Width(), rectWindow.Height() - (rectClient.Height() - rectBox.top),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_nIDHelp = IDH_FILE_SEARCH;
    }
    EnableSearch(this, !m_strQuery.IsEmpty());
    return bResult;
}

void CInternetSearchDlg::OnQueryChange() { EnableSearch(this, !QueryIsEmpty(this)); }

void CInternetSearchDlg::OnPlaceClicked()
{
    EnableSearch(this, IsDlgButtonChecked(IDC_SEARCH_DOCUMENTS) || IsDlgButtonChecked(IDC_SEARCH_NEWSGROUPS));
}

// The base class's OnOK is not called, so the controls are read here, and a second time after a
// spell check to pick up the corrected text.
void CInternetSearchDlg::OnOK()
{
    UpdateData(TRUE);
    if (SpellCheckSearches()) {
        SpellCheckQuery(this);
        UpdateData(TRUE);
    }
    // With no place ticked the dialog stays open.
    if (!m_bDocuments && !m_bNewsGroups)
        return;
    m_strExtraParameters.Empty();
    if (m_bFileSearch) {
        m_strExtraParameters = "&type=FTP";
    } else {
        // Both boxes ticked give the five document types in this order, then USENET. Every entry
        // starts with "&" because MakeInternetQuery puts the list straight after the count.
        if (m_bDocuments)
            for (const char* pszPlace : {"DOC", "ENC", "DIC", "WWW", "GOF"})
                m_strExtraParameters += CString("&type=") + pszPlace;
        if (m_bNewsGroups)
            m_strExtraParameters += "&type=USENET";
    }
    EndDialog(IDOK);
}

int RunReferenceSearchDialog(CString& rQuery, CWnd* pParent, LPCTSTR pszTitleSuffix)
{
    CReferenceSearchDlg dlg(pParent);
    dlg.m_strQuery = rQuery;
    dlg.m_strTitleSuffix = pszTitleSuffix ? pszTitleSuffix : "";
    if (dlg.DoModal() != IDOK)
        return 0;
    rQuery = dlg.m_strQuery;
    return 1;
}

void DoReferenceSearch(CWnd* pParent, BOOL bEncyclopedia, LPCTSTR pszQuery)
{
    CString strSuffix;
    strSuffix.LoadString(bEncyclopedia ? IDS_SEARCH_ENCYCLOPEDIA : IDS_SEARCH_DICTIONARY);
    CString strQuery = pszQuery ? pszQuery : "";
    if (!RunReferenceSearchDialog(strQuery, pParent, strSuffix) || !g_pApp)
        return;
    g_pApp->OpenURL(g_pApp->GetStandardUrl(kReferenceUrl) + MakeReferenceQuery(bEncyclopedia, strQuery));
}

int DoInternetSearch(CString& rText, CWnd* pParent, int nKind)
{
    CInternetSearchDlg dlg(pParent, nKind == 2);
    // The query is copied into the dialog before rText is emptied, so Cancel hands back an empty
    // text.
    dlg.m_strQuery = rText;
    rText.Empty();
    // The file search ticks documents too: OnOK refuses to close with neither box set, and that
    // dialog is cut off above the boxes.
    if (nKind == 1)
        dlg.m_bNewsGroups = 1;
    else
        dlg.m_bDocuments = 1;
    if (dlg.DoModal() != IDOK)
        return 0;
    rText = MakeInternetQuery(dlg.m_strQuery, dlg.m_strExtraParameters);
    return 1;
}

namespace {
// The main frame's Search menu and the scene's search items.
class CSearchCommands : public CCmdTarget {
public:
    afx_msg void OnSearchInternet() { SearchAndOpen(0); }
    afx_msg void OnSearchNews() { SearchAndOpen(1); }
    afx_msg void OnEncyclopedia() { DoReferenceSearch(AfxGetMainWnd(), TRUE, ""); }
    afx_msg void OnDictionary() { DoReferenceSearch(AfxGetMainWnd(), FALSE, ""); }
    DECLARE_MESSAGE_MAP()

private:
    static void SearchAndOpen(int nKind)
    {
        CString strText;
        if (DoInternetSearch(strText, AfxGetMainWnd(), nKind) == 1 && g_pApp)
            g_pApp->OpenURL(g_pApp->GetStandardUrl(kInternetUrl) + strText);
    }
};

BEGIN_MESSAGE_MAP(CSearchCommands, CCmdTarget)
    ON_COMMAND(ID_SEARCH_INTERNET, OnSearchInternet)
    ON_COMMAND(ID_SEARCH_NEWS, OnSearchNews)
    ON_COMMAND(ID_SEARCH_ENCYCLOPEDIA, OnEncyclopedia)
    ON_COMMAND(ID_SEARCH_DICTIONARY, OnDictionary)
END_MESSAGE_MAP()
}  // namespace

void RegisterSearchCommands()
{
    // Static because its address is registered and must stay valid after this call.
    static CSearchCommands s_commands;
    RegisterCommandTarget(&s_commands);
}

/*
 * Lets the user rate an address and keeps the ratings in the content filter's private list.
 * RateURL runs the rating dialog, adds the result to the list, saves it and then submits a report.
 * The list dialog creates entries through RateURL, but edits one by running the same rating dialog
 * itself and replacing the entry, which sends no report. Inside the rating dialog the combo box
 * and the slider both write m_nRating and bring each other up to date. RateURL and
 * RunPrivateRatingList check CanChangeInstallation before they show anything.
 */
#include "core/ratedlgs.h"

#include "core/appservices.h"
#include "core/censoredlist.h"
#include "common/codec.h"
#include "core/contentfilter.h"
#include "core/filteraddress.h"
#include "core/listcontrol.h"
#include "core/rating.h"
#include "common/url.h"
#include "core/rights.h"
#include "core/userdlgs.h"
#include "core/velnaroapp.h"
#include "platform/ui/app.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/msgbox.h"
#include "resources/bitmaps.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <algorithm>

namespace {

// Index handed to GetStandardUrl for the address that receives rating reports.
constexpr int kRatingReportUrl = 14;

// Indexed by the rating itself, so the order must follow CRating's values from EC at 0 to AO at 4.
const UINT kRatingPictures[CRating::Count] = {IDB_RATING_EC, IDB_RATING_KA, IDB_RATING_T, IDB_RATING_M, IDB_RATING_AO};

// The location types in the order of their radio buttons.
const UINT kTypePrefixes[] = {IDS_PREFIX_HTTP, IDS_PREFIX_GOPHER, IDS_PREFIX_FTP, IDS_PREFIX_MAILTO, IDS_PREFIX_NEWS};

// The location type of an address's scheme; -1 for a scheme that has no
// button of its own.
int LocationTypeOfScheme(LONG nScheme)
{
    // The results index kTypePrefixes, so both must keep the order of the radio buttons. Text
    // without a scheme counts as HTTP, and OnInitDialog then applies the HTTP prefix to it.
    switch (nScheme) {
    case SCHEME_HTTP:
    case SCHEME_NONE: return 0;
    case SCHEME_GOPHER: return 1;
    case SCHEME_FTP: return 2;
    case SCHEME_MAILTO: return 3;
    case SCHEME_NEWS: return 4;
    default: return -1;
    }
}

// Whether the text names a location the private list would take: a bare
// prefix ("http://", "news:") names none.
BOOL NamesALocation(const CString& strText)
{
    // A host is enough. Without one, only a file address or text without a scheme passes, and then
    // it needs a path.
    const URL address(strText, GetEmptyURL());
    const BOOL bPlace =
        !address.m_host.IsEmpty() ||
        ((address.m_nScheme == SCHEME_FILE || address.m_nScheme == SCHEME_NONE) && !address.m_path.IsEmpty());
    // Adding to a throwaway list applies the list's own rules to the text without touching the
    // private list.
    CCensoredList trial;
    return bPlace && trial.Add(CRating::AO, strText, 0);
}

}  // namespace

CString RemoveAddressCredentials(const CString& strAddress)
{
    const int nScheme = strAddress.Find("://");
    if (nScheme < 0)
        return strAddress;
    const int nStart = nScheme + 3;
    int nEnd = strAddress.GetLength();
    // Leaves nEnd at the nearest of the three delimiters, or at the end of the text if none
    // follows.
    for (const char ch : {'/', '?', '#'})
        if (const int n = strAddress.Find(ch, nStart); n >= 0 && n < nEnd)
            nEnd = n;
    // The last "@" of the authority ends the user name and password.
    int nAt = -1;
    for (int i = nStart; i < nEnd; ++i)
        if (strAddress[i] == '@')
            nAt = i;
    if (nAt < 0)
        return strAddress;
    return strAddress.Left(nStart) + strAddress.Mid(nAt + 1);
}

// The credentials come off before the encoding, because the search for them needs the plain "://"
// and "@". The query is appended directly, so the report address must already end where its
// parameters can begin.
CString FormatRatingReport(const CString& strReportAddress, const CString& strLocation, LONG nRating)
{
    const CString strPlain = RemoveAddressCredentials(strLocation);
    const std::string strEncoded = PercentEncode(strPlain.view());
    CString strQuery;
    strQuery.Format("url=%s&rating=%ld", strEncoded.c_str(), nRating);
    return strReportAddress + strQuery;
}

// ---- Rate URL

BEGIN_MESSAGE_MAP(CRateURLDlg, CDialog)
    ON_BN_CLICKED(IDC_RATEURL_HTTP, OnHttp)
    ON_BN_CLICKED(IDC_RATEURL_GOPHER, OnGopher)
    ON_BN_CLICKED(IDC_RATEURL_FTP, OnFtp)
    ON_BN_CLICKED(IDC_RATEURL_MAIL, OnMail)
    ON_BN_CLICKED(IDC_RATEURL_NEWS, OnNews)
    ON_CBN_SELCHANGE(IDC_RATEURL_RATING, OnSelChangeRating)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CRateURLDlg::CRateURLDlg(CWnd* pParent) : CDialog(IDD_RATE_URL, pParent), m_picture(IDB_RATING_EC) {}

// Serves both directions: UpdateData(TRUE) reads the controls into the members, UpdateData(FALSE)
// writes them back. A location type of -1 leaves every radio button unchecked.
void CRateURLDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RATEURL_PICTURE, m_picture);
    DDX_Text(pDX, IDC_RATEURL_LOCATION, m_strLocation);
    DDX_CBIndex(pDX, IDC_RATEURL_RATING, m_nRating);
    DDX_Radio(pDX, IDC_RATEURL_HTTP, m_nLocationType);
}

CSliderCtrl* CRateURLDlg::GetSlider() const { return static_cast<CSliderCtrl*>(GetDlgItem(IDC_RATEURL_SLIDER)); }

// The type, the rating and the combo box's strings must be ready before the base class call, which
// moves the members into the controls; an index cannot be selected in an empty combo box. The
// slider takes no part in that exchange and is set by hand.
BOOL CRateURLDlg::OnInitDialog()
{
    m_nLocationType = LocationTypeOfScheme(URL(m_strLocation, GetEmptyURL()).m_nScheme);
    // A list entry may carry a rating outside the scale; a 7, for example, opens as AO, 4.
    if (m_nRating < 0 || m_nRating >= CRating::Count)
        m_nRating = CRating::AO;
    if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_RATEURL_RATING))) {
        pCombo->ResetContent();
        for (LONG n = 0; n < CRating::Count; ++n)
            pCombo->AddString(CRating::GetLongText(n));
    }
    CDialog::OnInitDialog();
    if (CSliderCtrl* pSlider = GetSlider()) {
        pSlider->SetRange(0, 4);
        pSlider->SetPos(m_nRating);
        pSlider->SetSelection(0, m_nRating);
    }
    // A location of a scheme without its own button keeps its scheme until
    // the user picks a type.
    if (m_nLocationType >= 0)
        SetLocationType(kTypePrefixes[m_nLocationType]);
    ShowRatingPicture();
    return TRUE;
}

// Reads the controls first, so that text typed since the last exchange is kept and a radio button
// just clicked is not reset by the write at the end. OnInitDialog may call this only after its
// base class call, or the read would replace the members with what the unfilled controls hold.
void CRateURLDlg::SetLocationType(UINT nPrefixID)
{
    UpdateData(TRUE);
    CString strPrefix;
    strPrefix.LoadString(nPrefixID);
    m_strLocation = ReplaceSchemePrefix(m_strLocation, strPrefix);
    UpdateData(FALSE);
}

// The check keeps a rating outside 0 to 4, such as the -1 of a combo box without a selection, from
// indexing the picture table; the picture already shown then stays.
void CRateURLDlg::ShowRatingPicture()
{
    if (m_nRating >= 0 && m_nRating < CRating::Count)
        m_picture.SetBitmap(kRatingPictures[m_nRating], TRUE, TRUE);
}

void CRateURLDlg::OnHttp() { SetLocationType(IDS_PREFIX_HTTP); }
void CRateURLDlg::OnGopher() { SetLocationType(IDS_PREFIX_GOPHER); }
void CRateURLDlg::OnFtp() { SetLocationType(IDS_PREFIX_FTP); }
void CRateURLDlg::OnMail() { SetLocationType(IDS_PREFIX_MAILTO); }
void CRateURLDlg::OnNews() { SetLocationType(IDS_PREFIX_NEWS); }

// Setting the slider's position from code sends no scroll message, so this handler and OnHScroll
// do not call each other in a loop.
void CRateURLDlg::OnSelChangeRating()
{
    auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_RATEURL_RATING));
    if (!pCombo || pCombo->GetCurSel() < 0)
        return;
    m_nRating = pCombo->GetCurSel();
    if (CSliderCtrl* pSlider = GetSlider()) {
        pSlider->SetPos(m_nRating);
        pSlider->SetSelection(0, m_nRating);
        pSlider->Invalidate();
    }
    ShowRatingPicture();
}

void CRateURLDlg::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // The scroll message passes its control as a CScrollBar pointer. It is used here only for its
    // identity, to ignore scrolling that does not come from the slider.
    CSliderCtrl* pSlider = GetSlider();
    if (!pSlider || reinterpret_cast<CWnd*>(pScrollBar) != pSlider)
        return;
    // The slider is asked for its position because the message carries one only while the thumb is
    // dragged or released, not for keys or clicks on the track.
    m_nRating = std::clamp(pSlider->GetPos(), 0, int(CRating::Count) - 1);
    pSlider->SetSelection(0, m_nRating);
    if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_RATEURL_RATING)))
        pCombo->SetCurSel(m_nRating);
    ShowRatingPicture();
    pSlider->Invalidate();
}

// Keeps the dialog open until the text names a location the list would take. On success the
// members already hold the controls' values, so the dialog ends directly and the caller reads them
// from the object.
void CRateURLDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A bare prefix names no location: nothing could be rated.
    if (!NamesALocation(m_strLocation)) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox("Please type the address of the location to rate.", MB_OK | MB_ICONEXCLAMATION);
        if (auto* pEdit = static_cast<CEdit*>(GetDlgItem(IDC_RATEURL_LOCATION))) {
            pEdit->SetFocus();
            // Selects the whole text, so that typing replaces it.
            pEdit->SetSel(0, -1);
        }
        return;
    }
    EndDialog(IDOK);
}

INT_PTR RateURL(CWnd* pParent, LPCTSTR pszText)
{
    if (!CanChangeInstallation())
        return IDCANCEL;
    CRateURLDlg dlg(pParent);
    dlg.m_strLocation = pszText ? pszText : "";
    const INT_PTR nResult = dlg.DoModal();
    // Fetched after the dialog has closed, because messages handled while it was open may have
    // changed which list is current. Without a list the dialog's result is returned, but nothing
    // is stored or reported.
    CCensoredList* pList = ContentFilter().GetPrivateList();
    if (nResult != IDOK || !pList)
        return nResult;
    pList->Add(dlg.m_nRating, dlg.m_strLocation, 0);
    pList->Save();
    // Without an application object or a configured address the rating stays local.
    const CString strReport = g_pApp ? g_pApp->GetStandardUrl(kRatingReportUrl) : CString();
    if (!strReport.IsEmpty())
        BrowserServices().SubmitInBackground(FormatRatingReport(strReport, dlg.m_strLocation, dlg.m_nRating));
    return nResult;
}

// ---- Private Rating List

INT_PTR RunPrivateRatingList(CWnd* pParent)
{
    if (!CanChangeInstallation())
        return IDCANCEL;
    CPrivateRatingListDlg dlg(pParent);
    // Cancel takes nothing back: creating, removing and editing save the list while the dialog is
    // still open.
    const INT_PTR nResult = dlg.DoModal();
    if (nResult == IDOK)
        if (CCensoredList* pList = ContentFilter().GetPrivateList())
            pList->Save();
    return nResult;
}

BEGIN_MESSAGE_MAP(CPrivateRatingListDlg, CDialog)
    ON_BN_CLICKED(IDC_RATINGLIST_CREATE, OnCreateEntry)
    ON_BN_CLICKED(IDC_RATINGLIST_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_RATINGLIST_PROPERTIES, EditEntry)
    ON_LBN_DBLCLK(IDC_RATINGLIST_LIST, EditEntry)
    ON_BN_CLICKED(IDC_RATINGLIST_USERSETUP, OnUserSetup)
END_MESSAGE_MAP()

CPrivateRatingListDlg::CPrivateRatingListDlg(CWnd* pParent)
    : CDialog(IDD_PRIVATE_RATING_LIST, pParent), m_picture(IDB_RATING_LIST)
{
    // The list control's window class has to be registered before DoModal creates the controls
    // from the template.
    RegisterColumnListClass();
}

void CPrivateRatingListDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RATINGLIST_PICTURE, m_picture);
}

BOOL CPrivateRatingListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_picture.SetBitmap(IDB_RATING_LIST);
    if (auto* pList = dynamic_cast<CColumnList*>(GetDlgItem(IDC_RATINGLIST_LIST))) {
        pList->SetColumns({"Rating", "URL"});
        const int cx = ListWidth(*pList);
        // The second column takes the remainder, so rounding loses no pixel: a width of 403 gives
        // 100 and 303.
        pList->SetColumnWidth(0, cx / 4);
        pList->SetColumnWidth(1, cx - cx / 4);
    }
    FillList();
    return TRUE;
}

// Rebuilds the rows from the private list and stores each entry's list index as its row data,
// which OnRemove and EditEntry use to find the entry. A removal shifts the later indices, so the
// rows must be rebuilt after every change to the list.
void CPrivateRatingListDlg::FillList()
{
    auto* pList = dynamic_cast<CColumnList*>(GetDlgItem(IDC_RATINGLIST_LIST));
    if (!pList)
        return;
    const int nSelected = pList->GetSelectedRow();
    pList->DeleteAllRows();
    if (const CCensoredList* pPrivate = ContentFilter().GetPrivateList())
        for (int i = 0; i < pPrivate->GetPathCount(); ++i) {
            CString strText;
            pPrivate->GetPathText(strText, i);
            pList->AddRow({CRating::GetName(pPrivate->GetPath(i)->m_nRating), strText}, DWORD_PTR(i));
        }
    // Keeps the selection at the same row number. After the last of five rows is removed, row 4
    // becomes min(4, 3) = 3; if nothing was selected, nothing is selected now.
    if (pList->GetRowCount() > 0 && nSelected >= 0)
        pList->SelectRow(std::min(nSelected, pList->GetRowCount() - 1));
}

void CPrivateRatingListDlg::OnCreateEntry()
{
    // RateURL does the adding, saving and reporting, so only the rows need refreshing.
    RateURL(this, "");
    FillList();
}

void CPrivateRatingListDlg::OnRemove()
{
    auto* pList = dynamic_cast<CColumnList*>(GetDlgItem(IDC_RATINGLIST_LIST));
    CCensoredList* pPrivate = ContentFilter().GetPrivateList();
    const int nRow = pList ? pList->GetSelectedRow() : -1;
    if (nRow < 0 || !pPrivate || !CanChangeInstallation())
        return;
    pPrivate->RemovePath(int(pList->GetRowData(nRow)));
    // Rating a new location saves the whole list, so every change is saved
    // as it is made.
    pPrivate->Save();
    FillList();
}

void CPrivateRatingListDlg::EditEntry()
{
    auto* pList = dynamic_cast<CColumnList*>(GetDlgItem(IDC_RATINGLIST_LIST));
    CCensoredList* pPrivate = ContentFilter().GetPrivateList();
    const int nRow = pList ? pList->GetSelectedRow() : -1;
    if (nRow < 0 || !pPrivate || !CanChangeInstallation())
        return;
    const int nIndex = int(pList->GetRowData(nRow));
    // Once the dialog has run, this pointer is only compared, never followed, because the entry
    // may be gone by then.
    const CCensorPath* pPath = pPrivate->GetPath(nIndex);
    if (!pPath)
        return;
    CRateURLDlg dlg(this);
    dlg.m_nRating = int(pPath->m_nRating);
    pPrivate->GetPathText(dlg.m_strLocation, nIndex);
    // The list may have changed while the dialog was open (its index with it).
    if (dlg.DoModal() != IDOK || pPrivate != ContentFilter().GetPrivateList() || pPrivate->GetPath(nIndex) != pPath)
        return;
    pPrivate->ReplacePath(nIndex, dlg.m_nRating, dlg.m_strLocation);
    pPrivate->Save();
    FillList();
}

void CPrivateRatingListDlg::OnUserSetup() { EditCurrentUser(this); }

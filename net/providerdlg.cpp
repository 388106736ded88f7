/*
 * Edits the provider database through three nested dialogs. The list dialog loads a CAppData when
 * it opens and ties each line to its record through the line's item data. Creating or editing a
 * provider opens the information dialog, which works on a private copy of the record, and the
 * billing dialog edits that same copy. Confirming therefore moves data outwards one level at a
 * time: billing fields into the copy, the copy into the record, and the records to the file when
 * the list dialog is confirmed. Removing a provider is the exception and writes the file at once.
 */
#include "net/providerdlg.h"
#include "platform/ui/app.h"

#include "common/codec.h"
#include "core/oemdefaults.h"
#include "core/rights.h"
#include "core/settingsources.h"
#include "core/standardurls.h"
#include "net/appdata.h"
#include "net/netbase.h"
#include "platform/base/atom.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "resources/messages.h"

namespace {

CListBox* List(CWnd* pDlg) { return static_cast<CListBox*>(pDlg->GetDlgItem(IDC_PROVIDERS_LIST)); }

void Enable(CWnd* pDlg, UINT nID, BOOL bEnable)
{
    if (CWnd* pCtl = pDlg->GetDlgItem(int(nID)))
        pCtl->EnableWindow(bEnable);
}

CString Trimmed(CString str)
{
    str.TrimLeft();
    str.TrimRight();
    return str;
}

// A dialog member and the provider record's field it edits.
template <class TDlg, class T> struct EntryField {
    // Pointers to members let one table drive the copy in both directions, so a field added to a
    // table is loaded and stored without further code.
    T TDlg::*pMember;
    T CProviderEntry::*pField;
};

template <class TDlg, class T, size_t N>
void LoadFields(TDlg& dlg, const CProviderEntry& entry, const EntryField<TDlg, T> (&fields)[N])
{
    for (const auto& f : fields)
        dlg.*f.pMember = entry.*f.pField;
}

// Copies members, not controls: UpdateData(TRUE) has to succeed first, or stale values go into the
// entry.
template <class TDlg, class T, size_t N>
void StoreFields(const TDlg& dlg, CProviderEntry& entry, const EntryField<TDlg, T> (&fields)[N])
{
    for (const auto& f : fields)
        entry.*f.pField = dlg.*f.pMember;
}

const EntryField<CProviderInfoDlg, CString> kProviderTexts[] = {
    {&CProviderInfoDlg::m_strName, &CProviderEntry::name},
    {&CProviderInfoDlg::m_strUserName, &CProviderEntry::login_name},
    {&CProviderInfoDlg::m_strPassword, &CProviderEntry::login_password},
    {&CProviderInfoDlg::m_strPopServer, &CProviderEntry::mail_server},
    {&CProviderInfoDlg::m_strSmtpServer, &CProviderEntry::smtp_server},
    {&CProviderInfoDlg::m_strNewsServer, &CProviderEntry::news_server},
    {&CProviderInfoDlg::m_strClarinet, &CProviderEntry::clarinet},
};

const EntryField<CBillingInfoDlg, CString> kBillingTexts[] = {
    {&CBillingInfoDlg::m_strHomePage, &CProviderEntry::homepage},
    {&CBillingInfoDlg::m_strBillingMail, &CProviderEntry::billing_mail},
    {&CBillingInfoDlg::m_strBillingPhone, &CProviderEntry::billing_phone},
    {&CBillingInfoDlg::m_strServiceHomePage, &CProviderEntry::service_homepage},
    {&CBillingInfoDlg::m_strServiceMail, &CProviderEntry::service_mail},
    {&CBillingInfoDlg::m_strServicePhone, &CProviderEntry::service_phone},
    {&CBillingInfoDlg::m_strServicePolicy, &CProviderEntry::service_policy},
};

const EntryField<CBillingInfoDlg, float> kBillingFees[] = {
    {&CBillingInfoDlg::m_fMonthlyFee, &CProviderEntry::monthly_fee},
    {&CBillingInfoDlg::m_fFreeHours, &CProviderEntry::free_hours},
    {&CBillingInfoDlg::m_fCostPerHour, &CProviderEntry::cost_per_hour},
};

}  // namespace

// ---- Internet Providers ----

BEGIN_MESSAGE_MAP(CInternetProvidersDlg, CDialog)
    ON_BN_CLICKED(IDC_PROVIDERS_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_PROVIDERS_PROPERTIES, OnProperties)
    ON_BN_CLICKED(IDC_PROVIDERS_CREATE, OnCreate)
    ON_BN_CLICKED(IDC_PROVIDERS_REMOVE, OnRemove)
END_MESSAGE_MAP()

CInternetProvidersDlg::CInternetProvidersDlg(CWnd* pParent) : CDialog(IDD_INTERNET_PROVIDERS, pParent) {}

// Defined here, where CAppData is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
CInternetProvidersDlg::~CInternetProvidersDlg() = default;

BOOL CInternetProvidersDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    FillList();
    const COemDefaults* pOem = GetSettingsOemDefaults();
    if (pOem && pOem->m_bDisableBrowseProviders)
        Enable(this, IDC_PROVIDERS_BROWSE, FALSE);
    return TRUE;
}

void CInternetProvidersDlg::FillList()
{
    // The list lines hold bare pointers to this object's records, so a line is valid only while
    // the object lives and its record is not removed.
    m_pAppData = std::make_unique<CAppData>();
    CListBox* pList = List(this);
    for (int i = 0; pList && i < m_pAppData->GetCount(); ++i) {
        CProviderEntry* pEntry = m_pAppData->GetProvider(i);
        // AddString returns the line the text ended up on, which in a sorted list can differ from
        // i, so the record is tied to that line.
        const int nLine = pList->AddString(pEntry->name);
        if (nLine >= 0)
            pList->SetItemData(nLine, reinterpret_cast<DWORD_PTR>(pEntry));
    }
    UpdateButtons();
}

void CInternetProvidersDlg::UpdateButtons()
{
    CListBox* pList = List(this);
    const BOOL bAny = pList && pList->GetCount() > 0;
    Enable(this, IDC_PROVIDERS_PROPERTIES, bAny);
    Enable(this, IDC_PROVIDERS_REMOVE, bAny);
}

void CInternetProvidersDlg::OnCreate()
{
    // The new record belongs to this function until the dialog is confirmed; on Cancel it is freed
    // with pEntry and the database never sees it.
    auto pEntry = std::make_unique<CProviderEntry>();
    CProviderInfoDlg dlg(pEntry.get(), this, m_pAppData.get());
    if (dlg.DoModal() == IDOK) {
        CProviderEntry* p = pEntry.release();
        m_pAppData->AddProvider(p);
        if (CListBox* pList = List(this)) {
            const int nLine = pList->AddString(p->name);
            if (nLine >= 0)
                pList->SetItemData(nLine, reinterpret_cast<DWORD_PTR>(p));
        }
    }
    UpdateButtons();
}

void CInternetProvidersDlg::OnProperties()
{
    CListBox* pList = List(this);
    if (!pList)
        return;
    int nLine = pList->GetCurSel();
    if (nLine < 0 && pList->GetCount() > 0)
        nLine = 0;  // the first visible line: the list opens scrolled to its top
    if (nLine < 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        NetMessageBox("Please select a provider to edit.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    auto* pEntry = reinterpret_cast<CProviderEntry*>(pList->GetItemData(nLine));
    CProviderInfoDlg dlg(pEntry, this, m_pAppData.get());
    if (dlg.DoModal() == IDOK) {
        // The line keeps its place until the list is filled afresh.
        const BOOL bSelected = pList->GetCurSel() == nLine;
        // A list box has no call to change a line's text, so the line is deleted and inserted
        // again. InsertString uses the given index even in a sorted list. The item data goes with
        // the deleted line and must be set anew.
        pList->DeleteString(UINT(nLine));
        pList->InsertString(nLine, pEntry->name);
        pList->SetItemData(nLine, reinterpret_cast<DWORD_PTR>(pEntry));
        if (bSelected)
            pList->SetCurSel(nLine);
    }
}

void CInternetProvidersDlg::OnRemove()
{
    CListBox* pList = List(this);
    // Unlike OnProperties, no line is assumed when none is selected, so a delete hits only a
    // provider the user picked.
    const int nLine = pList ? pList->GetCurSel() : -1;
    if (nLine < 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        NetMessageBox("Please select a provider to delete.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    MessageBeep(MB_ICONQUESTION);
    if (NetMessageBox("Are you sure you want to delete this provider's information?",
                      MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
        return;
    auto* pEntry = reinterpret_cast<CProviderEntry*>(pList->GetItemData(nLine));
    m_pAppData->RemoveProvider(pEntry);  // deletes the record and writes the file
    pList->DeleteString(UINT(nLine));
    UpdateButtons();
}

void CInternetProvidersDlg::OnBrowse()
{
    const CStandardUrls* pUrls = GetSettingsStandardUrls();
    // Encoding the area code keeps characters such as & or = in it from being read as further
    // parameters.
    const CString strAddress = (pUrls ? pUrls->GetStandardUrl(13) : CString()) + "country=001" +
                               "&area_code=" + CString(PercentEncode(ReadUserAreaCode().view())) + "&autoconnect=false";
    // The atom table and the message stay inside this process; the text has
    // no length limit.
    CWnd* pMain = AfxGetMainWnd();
    const HWND hMain = pMain ? pMain->m_hWnd : nullptr;
    if (!hMain || !CWnd::FromHandlePermanent(hMain))
        return;
    const ATOM atom = GlobalAddAtom(strAddress);
    // Once posted, the atom has to outlive this function, as the receiver gets the address through
    // it. If the post fails nobody will, and it is deleted here.
    if (atom && !::PostMessage(hMain, WM_OPENCOMMANDLINE, WPARAM(atom), 1))
        GlobalDeleteAtom(atom);
}

void CInternetProvidersDlg::OnOK()
{
    m_pAppData->Save();
    EndDialog(IDOK);
}

void CInternetProvidersDlg::OnCancel()
{
    // Escape: what was created or edited since opening is not written.
    EndDialog(IDCANCEL);
}

INT_PTR RunInternetProvidersDialog(CWnd* pParent)
{
    if (!CanChangeInstallation())
        return IDCANCEL;
    CInternetProvidersDlg dlg(pParent);
    return dlg.DoModal();
}

// ---- Internet Provider Information ----

BEGIN_MESSAGE_MAP(CProviderInfoDlg, CDialog)
    ON_BN_CLICKED(IDC_PROVIDER_INFORMATION, OnInformation)
END_MESSAGE_MAP()

CProviderInfoDlg::CProviderInfoDlg(CProviderEntry* pEntry, CWnd* pParent, const CAppData* pAppData)
    : CDialog(IDD_PROVIDER_INFO, pParent), m_pEntry(pEntry), m_pAppData(pAppData)
{}

CProviderInfoDlg::~CProviderInfoDlg() = default;

BOOL CProviderInfoDlg::OnInitDialog()
{
    // The members are loaded before the base call, which fills the controls from them by way of
    // DoDataExchange; fields loaded after it would not show.
    m_pCopy = std::make_unique<CProviderEntry>(*m_pEntry);
    LoadFields(*this, *m_pCopy, kProviderTexts);
    return CDialog::OnInitDialog();
}

void CProviderInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PROVIDER_NAME, m_strName);
    DDX_Text(pDX, IDC_PROVIDER_USERNAME, m_strUserName);
    DDX_Text(pDX, IDC_PROVIDER_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_PROVIDER_POPSERVER, m_strPopServer);
    DDX_Text(pDX, IDC_PROVIDER_SMTPSERVER, m_strSmtpServer);
    DDX_Text(pDX, IDC_PROVIDER_NEWSSERVER, m_strNewsServer);
    DDX_Text(pDX, IDC_PROVIDER_CLARINET, m_strClarinet);
}

void CProviderInfoDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_strName.IsEmpty()) {
        MessageBeep(MB_ICONASTERISK);
        NetMessageBox("You must enter a provider name before saving.", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        return;
    }
    // Providers are found by name: two of one name would hide each other.
    if (m_pAppData) {
        // The record being edited is skipped, so a provider can keep its own name; a new one is
        // not in the database yet and is compared with all. Case and outer blanks do not count:
        // "acme " clashes with "Acme".
        for (int i = 0; i < m_pAppData->GetCount(); ++i) {
            const CProviderEntry* pOther = m_pAppData->GetProvider(i);
            if (pOther != m_pEntry && Trimmed(pOther->name).CompareNoCase(Trimmed(m_strName)) == 0) {
                MessageBeep(MB_ICONASTERISK);
                NetMessageBox("There is already a provider with this name. Please enter another name.",
                              MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
                return;
            }
        }
    }
    // The copy also carries what the billing dialog changed. Writing the texts into it first and
    // then assigning it whole brings both into the record together.
    StoreFields(*this, *m_pCopy, kProviderTexts);
    *m_pEntry = *m_pCopy;
    EndDialog(IDOK);
}

void CProviderInfoDlg::OnInformation()
{
    CBillingInfoDlg dlg(this, m_pCopy.get());
    dlg.DoModal();
    UpdateData(FALSE);
}

// ---- Billing and Service Information ----

BEGIN_MESSAGE_MAP(CBillingInfoDlg, CDialog)
    ON_EN_KILLFOCUS(IDC_BILLING_MONTHLYFEE, OnFeeKillFocus)
    ON_EN_KILLFOCUS(IDC_BILLING_COSTPERHOUR, OnFeeKillFocus)
    ON_EN_KILLFOCUS(IDC_BILLING_FREEHOURS, OnFeeKillFocus)
END_MESSAGE_MAP()

CBillingInfoDlg::CBillingInfoDlg(CWnd* pParent, CProviderEntry* pEntry)
    : CDialog(IDD_BILLING_INFO, pParent), m_pEntry(pEntry)
{}

CBillingInfoDlg::~CBillingInfoDlg() = default;

BOOL CBillingInfoDlg::OnInitDialog()
{
    LoadFields(*this, *m_pEntry, kBillingFees);
    LoadFields(*this, *m_pEntry, kBillingTexts);
    // The member is unsigned, so a negative day would turn into a huge number; anything below 1
    // shows as 0.
    m_nBillingDay = m_pEntry->bill_cycl_day > 0 ? UINT(m_pEntry->bill_cycl_day) : 0;
    // Leaving a fee field writes the fees into the entry before the dialog is confirmed; OnCancel
    // needs these values to undo that.
    m_fSavedMonthlyFee = m_fMonthlyFee;
    m_fSavedFreeHours = m_fFreeHours;
    m_fSavedCostPerHour = m_fCostPerHour;
    m_fCharges = 0;
    return CDialog::OnInitDialog();
}

void CBillingInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_BILLING_HOMEPAGE, m_strHomePage);
    DDX_Text(pDX, IDC_BILLING_MAIL, m_strBillingMail);
    DDX_Text(pDX, IDC_BILLING_PHONE, m_strBillingPhone);
    DDX_Text(pDX, IDC_BILLING_MONTHLYFEE, m_fMonthlyFee);
    DDX_Text(pDX, IDC_BILLING_COSTPERHOUR, m_fCostPerHour);
    DDX_Text(pDX, IDC_BILLING_FREEHOURS, m_fFreeHours);
    DDX_Text(pDX, IDC_BILLING_DAY, m_nBillingDay);
    // Checked only from OnOK: a provider without a billing day starts with 0, and a check on each
    // exchange would complain whenever a fee field is left. The check has to follow its field's
    // DDX call, whose control gets the focus back on a refusal.
    if (m_bCheckDay)
        DDV_MinMaxUInt(pDX, m_nBillingDay, 1, 31);
    DDX_Text(pDX, IDC_BILLING_CHARGES, m_fCharges);
    DDX_Text(pDX, IDC_SERVICE_HOMEPAGE, m_strServiceHomePage);
    DDX_Text(pDX, IDC_SERVICE_MAIL, m_strServiceMail);
    DDX_Text(pDX, IDC_SERVICE_PHONE, m_strServicePhone);
    DDX_Text(pDX, IDC_SERVICE_POLICY, m_strServicePolicy);
}

void CBillingInfoDlg::OnFeeKillFocus()
{
    // A message box of the check takes the focus too.
    if (m_bInFeeCheck || IsEnded())
        return;
    // Set before UpdateData, because bad input makes it show a message box, which takes the focus
    // and calls this handler again.
    m_bInFeeCheck = TRUE;
    if (UpdateData(TRUE)) {
        StoreFields(*this, *m_pEntry, kBillingFees);
        // ComputeCharges works on the entry, so the fees must be stored in it first;
        // UpdateData(FALSE) then shows the result.
        m_fCharges = m_pEntry->ComputeCharges(0);
        UpdateData(FALSE);
    }
    m_bInFeeCheck = FALSE;
}

void CBillingInfoDlg::OnOK()
{
    // The same guard as in OnFeeKillFocus, for the message boxes of this exchange. The day is now
    // checked too, so 0 or 32 keeps the dialog open.
    m_bInFeeCheck = TRUE;
    m_bCheckDay = TRUE;
    const BOOL bRead = UpdateData(TRUE);
    m_bCheckDay = FALSE;
    m_bInFeeCheck = FALSE;
    if (!bRead)
        return;
    StoreFields(*this, *m_pEntry, kBillingFees);
    StoreFields(*this, *m_pEntry, kBillingTexts);
    m_pEntry->bill_cycl_day = LONG(m_nBillingDay);
    EndDialog(IDOK);
}

void CBillingInfoDlg::OnCancel()
{
    // Only the fees need undoing; the texts and the day reach the entry in OnOK alone.
    m_pEntry->monthly_fee = m_fSavedMonthlyFee;
    m_pEntry->free_hours = m_fSavedFreeHours;
    m_pEntry->cost_per_hour = m_fSavedCostPerHour;
    EndDialog(IDCANCEL);
}

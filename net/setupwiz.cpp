/*
 * Runs a modal wizard of seven pages and then acts on what they hold: it opens the local set-up
 * page, or dials the sign-up number and opens the sign-up page, or does nothing more. Pages name
 * their successor by returning a template ID from OnWizardNext or OnWizardBack, so past the first
 * page the order of adding does not set the route. The wizard buttons belong to the sheet, and a
 * page that does not set them on activation relies on the page before it. ExecuteSetupWizard owns
 * the pages and reads their members after the sheet has closed.
 */
#include "net/setupwiz.h"

#include "common/trace.h"
#include "core/appservices.h"
#include "core/rights.h"
#include "platform/ui/app.h"
#include "common/codec.h"
#include "core/oemdefaults.h"
#include "core/settingsources.h"
#include "core/standardurls.h"
#include "core/userdlgs.h"
#include "core/velnaroapp.h"
#include "net/netbase.h"
#include "net/rasmanager.h"
#include "platform/ui/afxres.h"
#include "platform/draw/dc.h"
#include "platform/base/damagedfile.h"
#include "platform/base/file.h"
#include "platform/draw/look.h"
#include "platform/ui/msgbox.h"
#include "resources/bitmaps.h"

namespace {

constexpr DWORD kNext = PSWIZB_NEXT, kBackNext = PSWIZB_BACK | PSWIZB_NEXT, kBack = PSWIZB_BACK,
                kBackFinish = PSWIZB_BACK | PSWIZB_FINISH;
// Returned from OnWizardNext or OnWizardBack, -1 keeps the current page; 0 would move to the
// neighbouring page in the order of adding.
constexpr LRESULT kStay = -1;
const char kAutoIspFile[] = "autoisp.htm";

// The installation's sign-up number and provider name; empty without
// installation defaults.
CString ISPConfigNumber()
{
    const COemDefaults* pOem = GetSettingsOemDefaults();
    return pOem ? pOem->m_strISPConfigNumber : CString();
}
CString ISPName()
{
    const COemDefaults* pOem = GetSettingsOemDefaults();
    return pOem ? pOem->m_strISPName : CString();
}
CString StandardUrl(int nIndex)
{
    const CStandardUrls* pUrls = GetSettingsStandardUrls();
    return pUrls ? pUrls->GetStandardUrl(nIndex) : CString();
}

void SetButtons(CPropertyPage* pPage, DWORD dwButtons)
{
    if (CPropertySheet* pSheet = pPage->GetSheet())
        pSheet->SetWizardButtons(dwButtons);
}

// A fresh look at the modem devices.
int CountDevices()
{
    CRasManager manager;
    // Zero counts as "not one" in the callers, which then lead to the device list page instead of
    // skipping it.
    if (!manager.IsBound())
        return 0;
    CStringArray names, types;
    return manager.EnumDevices(names, types);
}

// The local set-up page, which counts only when it can be read: the
// installation's own copy, whose tags run, else one in the data folder,
// shown without running its tags (every account writes there). Empty when
// there is none.
CString AutoIspPath()
{
    const CString strInstalled = GetInstalledDataDirectory();
    // An unknown installation directory gives an empty path, which the loop skips. The data
    // directory is joined without a slash and so has to bring its own.
    const CString paths[] = {strInstalled.IsEmpty() ? CString() : strInstalled + "/" + kAutoIspFile,
                             GetNetBaseDirectory() + kAutoIspFile};
    for (const CString& strPath : paths) {
        CFile file;
        // Opening the file is the test, so one that exists but may not be read falls through to
        // the next place.
        if (!strPath.IsEmpty() && file.Open(strPath, CFile::modeRead | CFile::shareDenyNone)) {
            file.Close();
            return strPath;
        }
    }
    return CString();
}
BOOL AutoIspPresent() { return !AutoIspPath().IsEmpty(); }

// Each page shows its picture at its left on control 1293, at the picture's
// own size.
void ShowPicture(CPropertyPage* pPage, CBitmapStatic& picture)
{
    if (!picture.m_hWnd && !picture.SubclassDlgItem(IDC_SETUPWIZ_PICTURE, pPage))
        return;
    picture.SizeToBitmap();
}

}  // namespace

// ---- Welcome ----

BEGIN_MESSAGE_MAP(CSetupWizWelcome, CPropertyPage)
    ON_BN_CLICKED(IDC_SETUPWIZ_SETUPUSERS, OnSetUpUsers)
END_MESSAGE_MAP()

CSetupWizWelcome::CSetupWizWelcome() : CPropertyPage(IDD_SETUPWIZ_WELCOME), m_picture(IDB_SETUPWIZ_WELCOME) {}

// SetFont does not copy the font, so it has to outlive the title's window; it goes with the page
// object, after the sheet has closed.
CSetupWizWelcome::~CSetupWizWelcome() { delete m_pTitleFont; }

BOOL CSetupWizWelcome::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ShowPicture(this, m_picture);
    if (!m_pTitleFont) {
        // Arial, 14 points, bold.
        m_pTitleFont = new CFont;
        // A negative height asks for the height of the characters without the leading. At 96
        // pixels per inch 14 * 96 / 72 gives 18 after integer division.
        m_pTitleFont->CreateFont(-(14 * kLogPixels / 72), 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "arial");
    }
    if (CWnd* pTitle = GetDlgItem(IDC_SETUPWIZ_TITLE))
        pTitle->SetFont(m_pTitleFont);
    // The User Setup dialog can make administrators and change screening.
    if (CWnd* pButton = GetDlgItem(IDC_SETUPWIZ_SETUPUSERS))
        pButton->EnableWindow(CanChangeInstallation());
    return TRUE;
}

BOOL CSetupWizWelcome::OnSetActive()
{
    CPropertySheet* pSheet = GetSheet();
    // Setting the buttons on each activation means that pages leading back here need not set them.
    SetButtons(this, pSheet && pSheet->GetPageIndex(this) == 0 ? kNext : kBackNext);
    return CPropertyPage::OnSetActive();
}

LRESULT CSetupWizWelcome::OnWizardNext()
{
    // With a local set-up page neither area code nor modem is needed. The page led to does not set
    // its own buttons, hence Finish is put up here.
    if (AutoIspPresent()) {
        SetButtons(this, kBackFinish);
        return IDD_SETUPWIZ_NOPROVIDER;
    }
    return IDD_SETUPWIZ_TELNUM;
}

LRESULT CSetupWizWelcome::OnWizardBack() { return kStay; }

// Refused inside for a user who may not (the button is disabled for him).
void CSetupWizWelcome::OnSetUpUsers() { RunUserSetup(this); }

// ---- Telephone Number ----

BEGIN_MESSAGE_MAP(CSetupWizTelNumPg, CPropertyPage)
    ON_EN_CHANGE(IDC_SETUPWIZ_AREACODE, OnAreaCodeChange)
END_MESSAGE_MAP()

CSetupWizTelNumPg::CSetupWizTelNumPg() : CPropertyPage(IDD_SETUPWIZ_TELNUM), m_picture(IDB_SETUPWIZ_TELNUM) {}

void CSetupWizTelNumPg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SETUPWIZ_AREACODE, m_strAreaCode);
}

BOOL CSetupWizTelNumPg::OnInitDialog()
{
    // Read before the base call, whose UpdateData(FALSE) copies the member into the edit control;
    // read afterwards, the field would stay empty.
    m_strAreaCode = ReadUserAreaCode();
    const BOOL bResult = CPropertyPage::OnInitDialog();
    ShowPicture(this, m_picture);
    return bResult;
}

void CSetupWizTelNumPg::UpdateButtons()
{
    UpdateData(TRUE);
    SetButtons(this, m_strAreaCode.IsEmpty() ? kBack : kBackNext);
}

BOOL CSetupWizTelNumPg::OnSetActive()
{
    const BOOL bResult = CPropertyPage::OnSetActive();
    UpdateButtons();
    return bResult;
}

void CSetupWizTelNumPg::OnAreaCodeChange()
{
    // Filling the control from code also reports a change. Changes that come while another page is
    // active are ignored, since they would alter that page's buttons.
    if (GetSheet() && GetSheet()->GetActivePage() == this)
        UpdateButtons();
}

LRESULT CSetupWizTelNumPg::OnWizardNext()
{
    UpdateData(TRUE);
    if (m_strAreaCode.IsEmpty())
        return kStay;
    SetButtons(this, kBackFinish);
    return IDD_SETUPWIZ_DIALIN;
}

LRESULT CSetupWizTelNumPg::OnWizardBack()
{
    SetButtons(this, kBackNext);
    // Going back counts the devices anew: with exactly one there is nothing to select, so the
    // provider question comes next; with none or several the device list does.
    return CountDevices() == 1 ? IDD_SETUPWIZ_ASKPROVIDER : IDD_SETUPWIZ_SELECTPORT;
}

// ---- Select Com Port ----

BEGIN_MESSAGE_MAP(CSetupWizSelectPortPg, CPropertyPage)
    ON_LBN_SELCHANGE(IDC_SETUPWIZ_DEVICES, OnSelectionChange)
END_MESSAGE_MAP()

CSetupWizSelectPortPg::CSetupWizSelectPortPg()
    : CPropertyPage(IDD_SETUPWIZ_SELECTPORT), m_picture(IDB_SETUPWIZ_SELECTPORT)
{}

BOOL CSetupWizSelectPortPg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ShowPicture(this, m_picture);
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_SETUPWIZ_DEVICES));
    m_deviceNames.RemoveAll();
    m_deviceTypes.RemoveAll();
    {
        CRasManager manager;
        if (manager.IsBound())
            manager.EnumDevices(m_deviceNames, m_deviceTypes);
    }
    if (!pList)
        return TRUE;
    // The list is sorted: each line carries its device's index.
    for (int i = 0; i < m_deviceNames.GetSize(); ++i) {
        const int nLine = pList->AddString(m_deviceNames[i]);
        if (nLine >= 0)
            pList->SetItemData(nLine, DWORD_PTR(i));
    }
    for (int nLine = 0; nLine < pList->GetCount(); ++nLine) {
        if (pList->GetItemData(nLine) == 0) {
            pList->SetCurSel(nLine);
            m_strDeviceName = m_deviceNames[0];
            m_strDeviceType = m_deviceTypes.GetSize() > 0 ? m_deviceTypes[0] : CString();
        }
    }
    return TRUE;
}

void CSetupWizSelectPortPg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_SETUPWIZ_DEVICES));
    pDX->PrepareCtrl(IDC_SETUPWIZ_DEVICES);
    if (!pList || !pDX->m_bSaveAndValidate)
        return;
    const int nLine = pList->GetCurSel();
    m_strDeviceName.Empty();
    m_strDeviceType.Empty();
    if (nLine < 0)
        return;
    pList->GetText(nLine, m_strDeviceName);
    const DWORD_PTR nDevice = pList->GetItemData(nLine);
    // Guards against a device whose type is missing, and against the -1 that GetItemData returns
    // on failure, which becomes a huge unsigned number. The type then stays empty, and
    // OnSelectionChange offers no Next.
    if (nDevice < DWORD_PTR(m_deviceTypes.GetSize()))
        m_strDeviceType = m_deviceTypes[int(nDevice)];
}

void CSetupWizSelectPortPg::OnSelectionChange()
{
    UpdateData(TRUE);
    SetButtons(this, m_strDeviceType.IsEmpty() ? kBack : kBackNext);
}

LRESULT CSetupWizSelectPortPg::OnWizardNext()
{
    UpdateData(TRUE);
    return IDD_SETUPWIZ_TELNUM;
}

LRESULT CSetupWizSelectPortPg::OnWizardBack() { return IDD_SETUPWIZ_WELCOME; }

// ---- The three last pages ----

CSetupWizSetupCompleteAutomac::CSetupWizSetupCompleteAutomac()
    : CPropertyPage(IDD_SETUPWIZ_NOPROVIDER), m_picture(IDB_SETUPWIZ_PROVIDER)
{}
BOOL CSetupWizSetupCompleteAutomac::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ShowPicture(this, m_picture);
    return TRUE;
}
LRESULT CSetupWizSetupCompleteAutomac::OnWizardNext() { return kStay; }
LRESULT CSetupWizSetupCompleteAutomac::OnWizardBack()
{
    SetButtons(this, kBackNext);
    return IDD_SETUPWIZ_WELCOME;
}

CSetupWizProviderInfoSavedPg::CSetupWizProviderInfoSavedPg()
    : CPropertyPage(IDD_SETUPWIZ_INFOSAVED), m_picture(IDB_SETUPWIZ_DIALIN)
{}
BOOL CSetupWizProviderInfoSavedPg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ShowPicture(this, m_picture);
    return TRUE;
}
LRESULT CSetupWizProviderInfoSavedPg::OnWizardNext() { return kStay; }
LRESULT CSetupWizProviderInfoSavedPg::OnWizardBack()
{
    // The provider question has no OnSetActive of its own, so Finish has to be replaced by Next
    // here or it would stay up on that page.
    SetButtons(this, kBackNext);
    return IDD_SETUPWIZ_ASKPROVIDER;
}

CSetupWizProviderDialinPg::CSetupWizProviderDialinPg()
    : CPropertyPage(IDD_SETUPWIZ_DIALIN), m_picture(IDB_SETUPWIZ_DIALIN)
{}
BOOL CSetupWizProviderDialinPg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ShowPicture(this, m_picture);
    return TRUE;
}
LRESULT CSetupWizProviderDialinPg::OnWizardNext() { return kStay; }
LRESULT CSetupWizProviderDialinPg::OnWizardBack()
{
    SetButtons(this, kBackNext);
    return IDD_SETUPWIZ_TELNUM;
}

// ---- Ask about Internet Provider ----

BEGIN_MESSAGE_MAP(CSetupWizProviderAskPg, CPropertyPage)
    ON_BN_CLICKED(IDC_SETUPWIZ_SELECTPROVIDER, OnChoice)
    ON_BN_CLICKED(IDC_SETUPWIZ_EXISTING, OnChoice)
END_MESSAGE_MAP()

CSetupWizProviderAskPg::CSetupWizProviderAskPg()
    : CPropertyPage(IDD_SETUPWIZ_ASKPROVIDER), m_picture(IDB_SETUPWIZ_PROVIDER)
{}

BOOL CSetupWizProviderAskPg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ShowPicture(this, m_picture);
    return TRUE;
}

void CSetupWizProviderAskPg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_SETUPWIZ_SELECTPROVIDER, m_nProviderChoice);
}

void CSetupWizProviderAskPg::OnChoice() { UpdateData(TRUE); }

LRESULT CSetupWizProviderAskPg::OnWizardNext()
{
    UpdateData(TRUE);
    if (m_nProviderChoice == 1) {
        SetButtons(this, kBackFinish);
        return IDD_SETUPWIZ_INFOSAVED;
    }
    return CountDevices() == 1 ? IDD_SETUPWIZ_TELNUM : IDD_SETUPWIZ_SELECTPORT;
}

LRESULT CSetupWizProviderAskPg::OnWizardBack() { return IDD_SETUPWIZ_WELCOME; }

// ---- The wizard ----

void SplitSignUpNumber(const CString& strNumber, CString& strAreaCode, CString& strLocalNumber)
{
    // Keeps digits only, so "(555) 010-0123" gives the area code "555" and the local number
    // "0100123". Three digits or fewer all go to the area code and leave the local number empty.
    // The number has to begin with its area code.
    CString strDigits;
    for (int i = 0; i < strNumber.GetLength(); ++i)
        if (strNumber[i] >= '0' && strNumber[i] <= '9')
            strDigits += strNumber[i];
    strAreaCode = strDigits.Left(3);
    strLocalNumber = strDigits.GetLength() > 3 ? strDigits.Mid(3) : CString();
}

CString BuildSignUpAddress(const CString& strBase, const CString& strAreaCode, const CString& strOem)
{
    // The query is joined directly, so the base has to end where a parameter can follow.
    // Percent-encoding keeps an & in the provider name from starting a parameter of its own.
    return strBase + "country=001" + "&area_code=" + CString(PercentEncode(strAreaCode.view())) + "&autoconnect=true" +
           "&oem=" + CString(PercentEncode(strOem.view()));
}

int ExecuteSetupWizard(CWnd* pParent, int nFlags)
{
    TraceMessage("__SETUPWIZ: beginning of ExecuteSetupWizard");

    CPropertySheet sheet("Setup Wizard", pParent);
    CSetupWizWelcome welcome;
    CSetupWizTelNumPg telNum;
    CSetupWizSelectPortPg selectPort;
    CSetupWizSetupCompleteAutomac noProvider;
    CSetupWizProviderInfoSavedPg infoSaved;
    CSetupWizProviderDialinPg dialIn;
    CSetupWizProviderAskPg ask;
    if (nFlags & SETUPWIZ_USERSETUP) {
        TraceMessage("__SETUPWIZ: adding USERSETUP pages");
        sheet.AddPage(&welcome);
        sheet.AddPage(&telNum);
        sheet.AddPage(&selectPort);
        sheet.AddPage(&noProvider);
        sheet.AddPage(&infoSaved);
        sheet.AddPage(&dialIn);
        sheet.AddPage(&ask);
    }
    sheet.SetWizardMode();
    // A sheet without pages would wait for nothing.
    const INT_PTR nResult = sheet.GetPageCount() > 0 ? sheet.DoModal() : INT_PTR(IDCANCEL);
    if (nResult != ID_WIZFINISH) {
        TraceMessage("__SETUPWIZ: finished");
        return 2;
    }
    TraceMessage("__SETUPWIZ: IDOK -- user finished");

    if (nFlags & SETUPWIZ_USERSETUP) {
        // Looked up again instead of remembering what Welcome found: the file present at this
        // moment decides. If there is one, no call is made whatever the pages say.
        if (const CString strAutoIsp = AutoIspPath(); !strAutoIsp.IsEmpty()) {
            g_pApp->m_bStartNetProcessing = FALSE;
            g_pApp->OpenURL("file://" + strAutoIsp);
        } else if (ask.m_nProviderChoice != 1) {
            // Reached with any choice but the existing connection; for that one nothing is dialed,
            // and the function still returns 1.
            CRasManager manager;
            g_pApp->m_bStartNetProcessing = FALSE;
            CString strDeviceName = selectPort.m_strDeviceName, strDeviceType = selectPort.m_strDeviceType;
            CStringArray names, types;
            // A single device overrides the selection, because the device list may never have been
            // shown and its members would be empty.
            if (manager.IsBound() && manager.EnumDevices(names, types) == 1) {
                strDeviceName = names[0];
                strDeviceType = types[0];
            }
            CString strAreaCode, strLocalNumber;
            SplitSignUpNumber(ISPConfigNumber(), strAreaCode, strLocalNumber);
            for (;;) {
                TraceMessage("__SETUPWIZ: dealing with ras about to connect to dm");
                // The number dialed is the installation's; the area code typed by the user goes
                // only into the address of the sign-up page.
                const DWORD dwResult = manager.ConnectSignUp(strDeviceName, strDeviceType, strAreaCode, strLocalNumber);
                if (dwResult == 0) {
                    if (AfxGetMainWnd())
                        g_pApp->OpenURL(BuildSignUpAddress(StandardUrl(13), telNum.m_strAreaCode, ISPName()));
                    break;
                }
                // Cancelling the call or keeping an open connection is the
                // user's own decision, not a dialing error.
                if (dwResult == IDCANCEL || dwResult == RASMGR_SIGNUPREFUSED)
                    break;
                // A true answer dials again with the same device and number; otherwise the loop
                // ends without opening the sign-up page.
                if (!manager.ShowDialError(dwResult, TRUE))
                    break;
            }
        }
    }
    TraceMessage("__SETUPWIZ: finished");
    // Tells only that Finish was pressed: a call that failed or was cancelled gives 1 too.
    return 1;
}

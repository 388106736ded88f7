/*
 * Runs the Preferences sheet on a user's settings records. ShowPreferences builds the pages that
 * the mask selects, fills them from the records, runs the dialog and, only on OK, copies the
 * values back and saves. Values travel in two stages: TransferData moves them between record and
 * page members, DoDataExchange between members and controls. Pages from other layers come through
 * a registry of create and transfer functions and follow the same path.
 */
#include "core/prefsheet.h"

#include "core/appservices.h"
#include "core/colorpicker.h"
#include "core/dirmanager.h"
#include "core/oemdefaults.h"
#include "core/settingsources.h"
#include "core/userprefs.h"
#include "core/velnaroapp.h"
#include "platform/ui/msgbox.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <map>
#include <memory>

IMPLEMENT_DYNCREATE(CPrefsGeneralPg, CPropertyPage)
IMPLEMENT_DYNCREATE(CPrefsMailPg, CPropertyPage)

namespace {
// The map is built on first use, so a page can be registered during static initialisation,
// whatever order the source files are initialised in.
std::map<UINT, PREFSPAGEDEF>& RegisteredPages()
{
    static std::map<UINT, PREFSPAGEDEF> pages;
    return pages;
}
}  // namespace

void RegisterPreferencePage(UINT nMaskBit, const PREFSPAGEDEF& def) { RegisteredPages()[nMaskBit] = def; }

CPrefsGeneralPg::CPrefsGeneralPg() : CPropertyPage(IDD_PREFS_GENERAL) {}

// The page works on its own copies, so the record stays untouched until the values are copied
// back. A new setting needs a line in both branches and one in DoDataExchange.
void CPrefsGeneralPg::TransferData(CGeneralData& data, int nDirection)
{
    if (nDirection == 1) {
        m_bToolbarText = data.m_bToolbarText;
        m_bSpellCheckSearch = data.m_bSpellCheckSearch;
        m_bConfirmExit = data.m_bConfirmExit;
        m_bSceneAnimation = data.m_bSceneAnimation;
        m_bAnimateInBackground = data.m_bAnimateInBackground;
        m_bDefaultBrowser = data.m_bDefaultBrowser;
        m_bStretchScenes = data.m_bStretchScenes;
    } else {
        data.m_bToolbarText = m_bToolbarText;
        data.m_bSpellCheckSearch = m_bSpellCheckSearch;
        data.m_bConfirmExit = m_bConfirmExit;
        data.m_bSceneAnimation = m_bSceneAnimation;
        data.m_bAnimateInBackground = m_bAnimateInBackground;
        data.m_bDefaultBrowser = m_bDefaultBrowser;
        data.m_bStretchScenes = m_bStretchScenes;
    }
}

void CPrefsGeneralPg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_GENERAL_TOOLBAR_TEXT, m_bToolbarText);
    DDX_Check(pDX, IDC_GENERAL_SPELLCHECK_SEARCH, m_bSpellCheckSearch);
    DDX_Check(pDX, IDC_GENERAL_CONFIRM_EXIT, m_bConfirmExit);
    DDX_Check(pDX, IDC_GENERAL_SCENE_ANIMATION, m_bSceneAnimation);
    DDX_Check(pDX, IDC_GENERAL_ANIMATE_BACKGROUND, m_bAnimateInBackground);
    DDX_Check(pDX, IDC_GENERAL_DEFAULT_BROWSER, m_bDefaultBrowser);
    DDX_Check(pDX, IDC_GENERAL_STRETCH_SCENES, m_bStretchScenes);
}

BEGIN_MESSAGE_MAP(CPrefsMailPg, CPropertyPage)
    ON_COMMAND(IDC_MAILPG_FONT, OnFont)
    ON_COMMAND(IDC_MAILPG_BACKGROUND, OnBackgroundColor)
    ON_COMMAND(IDC_MAILPG_ENABLE_ACCOUNT, OnEnableAccount)
    ON_COMMAND(IDC_MAILPG_DISABLE_ACCOUNT, OnDisableAccount)
END_MESSAGE_MAP()

CPrefsMailPg::CPrefsMailPg() : CPropertyPage(IDD_PREFS_MAIL) {}

// The address and password pass through the record's accessors in both directions, while the other
// fields are copied directly.
void CPrefsMailPg::TransferData(CMailData& data, int nDirection)
{
    if (nDirection == 1) {
        m_strFullName = data.m_strFullName;
        data.GetReturnAddress(m_strReturnAddress);
        data.GetPassword(m_strPassword);
        m_strMailServer = data.m_strMailServer;
        // Only the page gets the installation's server at this point. Pressing OK then stores it
        // in the record as if the user had typed it.
        if (m_strMailServer.IsEmpty())
            if (const COemDefaults* pOem = GetSettingsOemDefaults())
                m_strMailServer = pOem->m_strMailServer;
        m_strAccount = data.m_strAccount;
        m_bNotifyNewMail = data.m_bNotifyNewMail;
        m_bRemoveFromServer = data.m_bRemoveFromServer;
        m_bKeepBackup = data.m_bKeepBackup;
        m_bCheckAutomatically = data.m_bCheckAutomatically;
        // 10 is the lower limit that DoDataExchange checks: a stored 5 is shown as 10 and goes
        // back as 10 on OK.
        m_nCheckInterval = data.m_nCheckInterval < 10 ? 10 : int(data.m_nCheckInterval);
        m_crBackground = data.m_crBackground;
        m_fontDisplay = data.m_fontDisplay;
        m_strSignature = data.m_strSignature;
    } else {
        data.m_strFullName = m_strFullName;
        data.SetReturnAddress(m_strReturnAddress);
        data.SetPassword(m_strPassword);
        data.m_strMailServer = m_strMailServer;
        data.m_strAccount = m_strAccount;
        data.m_bNotifyNewMail = m_bNotifyNewMail;
        data.m_bRemoveFromServer = m_bRemoveFromServer;
        data.m_bKeepBackup = m_bKeepBackup;
        data.m_bCheckAutomatically = m_bCheckAutomatically;
        data.m_nCheckInterval = m_nCheckInterval;
        data.m_crBackground = m_crBackground;
        data.m_fontDisplay = m_fontDisplay;
        data.m_strSignature = m_strSignature;
    }
}

void CPrefsMailPg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // This attaches m_sample to its control on the first exchange, so it must stand before the
    // uses of m_sample below.
    DDX_Control(pDX, IDC_MAILPG_SAMPLE, m_sample);
    DDX_Text(pDX, IDC_MAILPG_FULLNAME, m_strFullName);
    DDX_Text(pDX, IDC_MAILPG_RETURN_ADDRESS, m_strReturnAddress);
    DDX_Text(pDX, IDC_MAILPG_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_MAILPG_SERVER, m_strMailServer);
    DDX_Text(pDX, IDC_MAILPG_ACCOUNT, m_strAccount);
    DDX_Check(pDX, IDC_MAILPG_CHECK_AUTOMATICALLY, m_bCheckAutomatically);
    DDX_Check(pDX, IDC_MAILPG_REMOVE_FROM_SERVER, m_bRemoveFromServer);
    DDX_Check(pDX, IDC_MAILPG_KEEP_BACKUP, m_bKeepBackup);
    DDX_Check(pDX, IDC_MAILPG_NOTIFY, m_bNotifyNewMail);
    DDX_Text(pDX, IDC_MAILPG_INTERVAL, m_nCheckInterval);
    // The check must directly follow the exchange of the same control, so that a refused value
    // puts the focus back on that field.
    DDV_MinMaxInt(pDX, m_nCheckInterval, 10, 60);
    DDX_Text(pDX, IDC_MAILPG_SIGNATURE, m_strSignature);
    // The colour is read back from the sample control, so code that changes it must keep the
    // sample and m_crBackground in step. The font needs no reading back, because OnFont changes
    // m_fontDisplay itself.
    if (pDX->m_bSaveAndValidate) {
        m_crBackground = m_sample.GetColor();
    } else {
        m_sample.SetColor(m_crBackground);
        m_sample.SetFontInfo(m_fontDisplay, TRUE);
        m_sample.ShowText(TRUE);
    }
}

BOOL CPrefsMailPg::OnInitDialog()
{
    // The base call runs the first data exchange, so the controls are filled before the changes
    // below.
    CPropertyPage::OnInitDialog();
    // The range repeats the limits checked in DoDataExchange; change both together.
    if (auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_MAILPG_INTERVAL_SPIN)))
        pSpin->SetRange(10, 60);
    CFontInfo courier;
    courier.Init("courier new");
    courier.m_nSize = 10;
    // The font is a member because the edit control uses it without owning it, so it has to last
    // as long as the control.
    courier.CreateFont(m_fontSignature);
    if (CWnd* pSignature = GetDlgItem(IDC_MAILPG_SIGNATURE))
        pSignature->SetFont(&m_fontSignature);
    // What the installation allows and how it names the address fields.
    CWnd* pRemove = GetDlgItem(IDC_MAILPG_REMOVE_FROM_SERVER);
    // Without installation defaults the box and the labels stay as the dialog template has them.
    if (const COemDefaults* pOem = GetSettingsOemDefaults()) {
        if (pOem->m_bDisableDeleteServerMail && pRemove)
            pRemove->EnableWindow(FALSE);
        if (!pOem->m_strReturnAddressLabel.IsEmpty())
            SetDlgItemText(IDC_MAILPG_RETURN_LABEL, pOem->m_strReturnAddressLabel);
        if (!pOem->m_strEmailAccountLabel.IsEmpty())
            SetDlgItemText(IDC_MAILPG_ACCOUNT_LABEL, pOem->m_strEmailAccountLabel);
    }
    // This concerns only a box that is disabled at this point. Once removal is unlocked it is
    // enabled and also ticked, whatever the record held; a box that was enabled all along keeps
    // the record's value.
    if (pRemove && !pRemove->IsWindowEnabled() && MailServices().IsServerMailRemovalUnlocked()) {
        pRemove->EnableWindow(TRUE);
        // The member too: the sheet fills the page from it again when it is shown.
        m_bRemoveFromServer = TRUE;
        CheckDlgButton(IDC_MAILPG_REMOVE_FROM_SERVER, BST_CHECKED);
    }
    return TRUE;
}

void CPrefsMailPg::EnableAccountControls(BOOL bEnable)
{
    // Only the controls listed here are switched; the check boxes, the interval and the signature
    // stay as they are. The state is not stored in any member.
    for (UINT nID : {IDC_MAILPG_FULLNAME, IDC_MAILPG_RETURN_ADDRESS, IDC_MAILPG_PASSWORD, IDC_MAILPG_SERVER,
                     IDC_MAILPG_ACCOUNT, IDC_MAILPG_FONT, IDC_MAILPG_BACKGROUND, IDC_MAILPG_SAMPLE})
        if (CWnd* pControl = GetDlgItem(int(nID)))
            pControl->EnableWindow(bEnable);
}

void CPrefsMailPg::OnEnableAccount() { EnableAccountControls(TRUE); }

void CPrefsMailPg::OnDisableAccount() { EnableAccountControls(FALSE); }

void CPrefsMailPg::OnFont()
{
    // The controls are read first, because UpdateData(FALSE) refills them all from the members and
    // would otherwise discard text just typed.
    UpdateData(TRUE);
    if (m_fontDisplay.ChooseFont(this) == 1)
        UpdateData(FALSE);
}

void CPrefsMailPg::OnBackgroundColor()
{
    // Input that fails validation ends the command before the picker opens, so the refill at the
    // end starts from accepted values.
    if (!UpdateData(TRUE))
        return;
    CWnd* pButton = GetDlgItem(IDC_MAILPG_BACKGROUND);
    CWnd* pSheet = GetParent() ? GetParent() : this;
    CRect rect;
    if (pButton) {
        pButton->GetWindowRect(&rect);
        // The picker gets the sheet as its parent, so the button's place is turned from screen
        // into sheet coordinates.
        pSheet->ScreenToClient(&rect);
    }
    CColorPickerDlg dlg(pSheet, rect.left, rect.top, 1);
    dlg.m_crColor = m_crBackground;
    if (dlg.DoModal() == IDOK) {
        m_crBackground = dlg.m_crColor;
        m_sample.SetColor(m_crBackground);
        UpdateData(FALSE);
    }
}

int ShowPreferences(CWnd* pParent, UINT nMask)
{
    // Without an application object there are no records to edit, and the caller sees the same
    // result as for a cancelled sheet.
    if (!g_pApp)
        return IDCANCEL;
    return ShowPreferences(pParent, nMask, *g_pApp->GetUserPreferences(), g_pApp->GetUserDirectory());
}

int ShowPreferences(CWnd* pParent, UINT nMask, CUserPreferences& prefs, const CString& strUserDirectory)
{
    CPropertySheet sheet(IDS_PREFERENCES_TITLE, pParent);
    CPrefsGeneralPg general;
    CPrefsMailPg mail;
    // This map owns the registered pages until the function ends. They must outlive DoModal, since
    // their values are read after it returns.
    std::map<UINT, std::unique_ptr<CPropertyPage>> others;
    for (const auto& [bit, def] : RegisteredPages())
        if ((nMask & bit) && def.pfnCreate)
            if (CPropertyPage* pPage = def.pfnCreate())
                others[bit].reset(pPage);

    // The result is null for a page that was not asked for, not registered or not created.
    auto other = [&](UINT bit) -> CPropertyPage* {
        auto it = others.find(bit);
        return it == others.end() ? nullptr : it->second.get();
    };
    // Does nothing when the page is absent, so callers need not test the mask. A page that exists
    // came from the registry, so the lookup by bit finds its entry.
    auto transfer = [&](UINT bit, int nDirection) {
        if (CPropertyPage* pPage = other(bit))
            RegisteredPages()[bit].pfnTransfer(pPage, prefs, nDirection);
    };

    // The tabs come in this order.
    for (UINT bit :
         {UINT(PREFS_BROWSER), UINT(PREFS_HELPERS), UINT(PREFS_MAIL), UINT(PREFS_GENERAL), UINT(PREFS_NEWS)}) {
        // The order is that of the list, not of the bit values: a mask of 0x09 shows Mail before
        // General.
        if (!(nMask & bit))
            continue;
        if (bit == PREFS_GENERAL) {
            // Pages are filled before the sheet runs, because their first data exchange shows
            // whatever the members hold.
            general.TransferData(prefs.m_general, 1);
            sheet.AddPage(&general);
        } else if (bit == PREFS_MAIL) {
            mail.TransferData(prefs.m_mail, 1);
            sheet.AddPage(&mail);
        } else if (CPropertyPage* pPage = other(bit)) {
            transfer(bit, 1);
            sheet.AddPage(pPage);
        }
    }
    const int nResult = int(sheet.DoModal());
    // Leaving here skips both the copying back and the saving.
    if (nResult != IDOK)
        return nResult;

    if (nMask & PREFS_GENERAL)
        general.TransferData(prefs.m_general, 0);
    transfer(PREFS_BROWSER, 0);
    transfer(PREFS_HELPERS, 0);
    if (nMask & PREFS_MAIL) {
        CString strOldAddress, strNewAddress, strAccount;
        // The old address has to be fetched before TransferData overwrites it; afterwards there is
        // nothing to compare with.
        prefs.m_mail.GetReturnAddress(strOldAddress);
        mail.TransferData(prefs.m_mail, 0);
        prefs.m_mail.GetReturnAddress(strNewAddress);
        // The account is read after the transfer, so the name just entered decides, not the
        // previous one.
        strAccount = prefs.m_mail.m_strAccount;
        // The mailbox list follows the address while no account name is set.
        if (strOldAddress != strNewAddress && strAccount.IsEmpty()) {
            // Changing one address to another releases the old mailbox and then adds the new one.
            // Going from empty to an address only adds, and clearing the address only releases;
            // the list is saved in each case.
            if (!strOldAddress.IsEmpty())
                MailServices().ReleaseMailbox(strOldAddress);
            if (!strNewAddress.IsEmpty())
                MailServices().FindOrAddMailbox(strNewAddress);
            MailServices().SaveMailboxes();
        }
    }
    transfer(PREFS_NEWS, 0);
    // With an empty directory the records are changed in memory only, and the result is still
    // IDOK.
    if (!strUserDirectory.IsEmpty())
        prefs.Save(strUserDirectory);
    return nResult;
}

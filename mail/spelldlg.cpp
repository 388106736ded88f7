/*
 * Walks a text, shows a dialog for each word the engine refuses, and puts the chosen replacement
 * into the text. SpellCheckText opens one CSpellCheck for the whole walk and lends it to each
 * CMisspellingDlg, so a word added in one dialog is accepted from then on. The dialog's end code
 * steers the walk: IDOK replaces, kSkip goes on and IDCANCEL stops it. Inside the dialog,
 * UpdateData carries the word and its replacement between members and controls.
 */
#include "mail/spelldlg.h"

#include "core/dirmanager.h"
#include "core/velnaroapp.h"
#include "mail/spellcheck.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include <memory>

namespace {
constexpr char kMainDictionary[] = "iens9311.dat";
constexpr char kCannotOpen[] = "The dictionary is unable to be opened. Spell checking is turned off.";
constexpr char kCannotAdd[] =
    "There was a problem adding the word to your personal dictionary. If this problem persists, please contact "
    "customer support.";
}  // namespace

BEGIN_MESSAGE_MAP(CMisspellingDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_SPELL_SUGGESTIONS, OnSelectSuggestion)
    ON_BN_CLICKED(IDC_SPELL_SKIP, OnSkip)
    ON_BN_CLICKED(IDC_SPELL_ADD_WORD, OnAddWord)
END_MESSAGE_MAP()

CMisspellingDlg::CMisspellingDlg(const CString& strWord, const CStringArray& suggestions, CWnd* pParent)
    : CDialog(IDD_MISSPELLING, pParent), m_strWord(strWord), m_suggestions(suggestions)
{}

void CMisspellingDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SPELL_REPLACEMENT, m_strReplacement);
    DDX_Text(pDX, IDC_SPELL_WORD, m_strWord);
}

BOOL CMisspellingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_SPELL_SUGGESTIONS));
    if (pList) {
        for (int i = 0; i < m_suggestions.GetSize(); ++i) {
            const int nItem = pList->AddString(m_suggestions[i]);
            if (nItem >= 0)
                pList->SetItemData(nItem, DWORD_PTR(i));
        }
    }
    m_strReplacement.Empty();
    // Read from the list box, not from m_suggestions, so the proposal is the top entry as shown.
    // With no suggestions it stays empty, and Change then leaves the text as it is.
    if (pList && pList->GetCount() > 0)
        pList->GetText(0, m_strReplacement);
    UpdateData(FALSE);
    return TRUE;
}

void CMisspellingDlg::OnSelectSuggestion()
{
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_SPELL_SUGGESTIONS));
    const int nItem = pList ? pList->GetCurSel() : LB_ERR;
    if (nItem == LB_ERR)
        return;
    // Reads the controls first, so that the UpdateData(FALSE) below does not undo an edit of the
    // word. GetText must follow, or this read would overwrite the choice.
    UpdateData(TRUE);
    pList->GetText(nItem, m_strReplacement);
    UpdateData(FALSE);
}

void CMisspellingDlg::OnSkip() { EndDialog(kSkip); }

// Adds the word as it now stands in its control, edits included. Success ends the dialog like
// Skip, leaving the text unchanged; on failure the dialog stays open for another choice.
void CMisspellingDlg::OnAddWord()
{
    UpdateData(TRUE);
    if (!m_pSpell)
        return;
    if (m_pSpell->AddWord(m_strWord)) {
        EndDialog(kSkip);
        return;
    }
    AfxMessageBox(kCannotAdd, MB_TASKMODAL | MB_ICONWARNING);
}

int SpellCheckText(CString& rText, CWnd* pParent, BOOL bForce)
{
    if (!bForce && rText.Find("://") >= 0)
        return 1;
    if (pParent)
        pParent->UpdateData(TRUE);

    CString strDirectory = g_pApp && g_pApp->GetDirManager() ? g_pApp->GetDirManager()->GetBaseDirectory()
                                                             : CDirManager::DefaultBaseDirectory();
    // CSpellCheck joins directory and file name with nothing between, so the slash must be there.
    if (!strDirectory.IsEmpty() && strDirectory[strDirectory.GetLength() - 1] != '/')
        strDirectory += '/';
    CSpellCheck spell(strDirectory, kMainDictionary);
    if (!spell.IsOpen()) {
        AfxMessageBox(kCannotOpen, MB_TASKMODAL | MB_ICONWARNING);
        return 2;
    }

    CString strWorking = rText;
    CString strWord;
    CStringArray suggestions;
    int nPos = CSpellCheck::NextWord(strWord, 0, strWorking);
    std::unique_ptr<CWaitCursor> pWait = std::make_unique<CWaitCursor>();
    while (nPos < strWorking.GetLength()) {
        int nNext = nPos + strWord.GetLength();
        if (!spell.CheckWord(strWord, suggestions)) {
            CMisspellingDlg dlg(strWord, suggestions, pParent);
            dlg.SetConnection(&spell);
            // The wait cursor is given up while the dialog waits for the user, and taken again
            // afterwards.
            pWait.reset();
            const INT_PTR nResult = dlg.DoModal();
            if (nResult == IDCANCEL)
                return 2;
            if (nResult == IDOK && !dlg.m_strReplacement.IsEmpty()) {
                // The word found is replaced, whatever was typed over it in
                // the dialog.
                ReplaceRange(nPos, strWord.GetLength(), dlg.m_strReplacement, rText);
                if (pParent)
                    pParent->UpdateData(FALSE);
                // Positions from here on count in the corrected text, so the working copy must
                // follow rText.
                strWorking = rText;
                // Goes on behind the inserted text, which is not checked itself: "alot" at 0
                // replaced by "a lot" gives 5, not 4.
                nNext = nPos + dlg.m_strReplacement.GetLength();
            }
            pWait = std::make_unique<CWaitCursor>();
        }
        strWord.Empty();
        nPos = CSpellCheck::NextWord(strWord, nNext, strWorking);
    }
    return 1;
}

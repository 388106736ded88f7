/*
 * Runs the attachment list of one message in two modes, and opens attachment text in an editor.
 * Each row carries a pointer to its message part as item data, or 0 when it is only a name or
 * path; opening, saving and OK all decide by that pointer. When saving, rows are written out one
 * at a time and the header's names stay as they are. Otherwise added files exist only as rows
 * until OK rebuilds the header's list of names. The free functions at the end write text to a
 * scratch file and start the editor on it.
 */
#include "mail/attachdlg.h"

#include "mail/attachinfo.h"
#include "mail/mailboxes.h"
#include "mail/msgheader.h"
#include "mail/msgtext.h"
#include "platform/base/file.h"
#include "platform/base/exceptions.h"
#include "platform/base/filesystem.h"
#include "platform/base/lasterror.h"
#include "platform/system/process.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "resources/controls.h"
#include "resources/strings.h"
#include "resources/templates.h"

#include <cstdlib>
#include <string>
#include <unordered_set>

namespace {
constexpr char kSaveFailed[] =
    "The file was empty or there was a problem with saving the file. Possible problems include a full hard drive, "
    "the file was in use, or an invalid file name";
}  // namespace

BEGIN_MESSAGE_MAP(CAttachmentsDlg, CDialog)
    ON_BN_CLICKED(IDC_ATTACH_SAVE_AS, OnSaveAs)
    ON_BN_CLICKED(IDC_ATTACH_ADD_FILE, OnAddFile)
    ON_LBN_DBLCLK(IDC_ATTACH_LIST, OnOpenRow)
END_MESSAGE_MAP()

CAttachmentsDlg::CAttachmentsDlg(int nMode, CMsgHeader* pHeader, CWnd* pParent, LPCTSTR lpszBodyPath)
    : CDialog(IDD_ATTACHMENTS, pParent),
      m_nMode(nMode),
      m_pHeader(pHeader),
      m_strBodyPath(lpszBodyPath ? lpszBodyPath : "")
{}

CListBox* CAttachmentsDlg::List() { return static_cast<CListBox*>(GetDlgItem(IDC_ATTACH_LIST)); }

// The base call comes first because the controls must exist before they are looked up. Saving mode
// enables only Save As and turns Cancel into Close, since there is nothing to confirm; the other
// mode enables Add File and OK instead.
BOOL CAttachmentsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_strTitle.IsEmpty())
        SetWindowText(m_strTitle);
    const BOOL bSaving = m_nMode == modeSaving;
    if (CWnd* p = GetDlgItem(IDC_ATTACH_SAVE_AS))
        p->EnableWindow(bSaving);
    if (CWnd* p = GetDlgItem(IDC_ATTACH_ADD_FILE))
        p->EnableWindow(!bSaving);
    if (CWnd* p = GetDlgItem(IDOK))
        p->EnableWindow(!bSaving);
    if (bSaving)
        SetDlgItemText(IDCANCEL, "Close");

    CListBox* pList = List();
    if (!pList || !m_pHeader)
        return TRUE;
    // A file already listed is the one of exactly that name: a path that
    // differs in case is another file, and one that begins a listed name
    // is not that name.
    std::unordered_set<std::string> listed;
    // Parts without a file name get no row. Two parts of the same name both get one, because the
    // result of the insert into the set is not checked here, so each part can still be picked.
    for (int i = 0; i < m_pHeader->GetAttachmentCount(); ++i) {
        CAttachmentInfo* pPart = m_pHeader->GetPartAt(i);
        if (!pPart || pPart->m_strFileName.IsEmpty())
            continue;
        const int nRow = pList->AddString(pPart->m_strFileName);
        if (nRow >= 0)
            pList->SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pPart));
        listed.insert(pPart->m_strFileName.str());
    }
    // Names already on the header are added after the parts, skipping those listed. With a part
    // a.txt and the names a.txt and b.txt, the rows are a.txt with its part and b.txt with 0.
    if (!bSaving) {
        for (int i = 0; i < m_pHeader->m_attachmentNames.GetSize(); ++i) {
            const CString& strName = m_pHeader->m_attachmentNames[i];
            if (!listed.insert(strName.str()).second)
                continue;
            const int nRow = pList->AddString(strName);
            if (nRow >= 0)
                pList->SetItemData(nRow, 0);
        }
    }
    pList->SetCurSel(0);
    return TRUE;
}

// The header changes only here, so leaving by Cancel drops the added rows. Clearing the names
// first loses none that had a row: OnInitDialog listed them, and a name that matched an attachment
// part comes back through that part's row. The mode is tested again although the button is
// disabled when saving.
void CAttachmentsDlg::OnOK()
{
    if (m_nMode != modeSaving && m_pHeader) {
        if (CListBox* pList = List()) {
            // The rows in list order: a forward's files stay attached (the
            // sending takes their names for the message's own parts), and
            // the files added are paths. A row of a part that is not sent
            // as a file names no file to read.
            m_pHeader->m_attachmentNames.RemoveAll();
            for (int i = 0; i < pList->GetCount(); ++i) {
                const auto* pPart = reinterpret_cast<const CAttachmentInfo*>(pList->GetItemData(i));
                if (pPart && pPart->m_nKind != CAttachmentInfo::kindAttachment)
                    continue;
                CString strName;
                pList->GetText(i, strName);
                m_pHeader->m_attachmentNames.Add(strName);
            }
        }
    }
    CDialog::OnOK();
}

void CAttachmentsDlg::OnAddFile()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "All files (*.*)|*.*||", this);
    dlg.m_ofn.lpstrTitle = "Select File";
    if (dlg.DoModal() != IDOK)
        return;
    CListBox* pList = List();
    if (!pList)
        return;
    const CString strPath = dlg.GetPathName();
    // Listed already when a row has exactly that path.
    for (int i = 0; i < pList->GetCount(); ++i) {
        CString strRow;
        pList->GetText(i, strRow);
        if (strRow == strPath)
            return;
    }
    const int nRow = pList->AddString(strPath);
    if (nRow >= 0) {
        // The 0 marks the row as a path, which OnOK keeps and OnOpenRow hands straight to the
        // editor.
        pList->SetItemData(nRow, 0);
        pList->SetCurSel(nRow);
    }
}

void CAttachmentsDlg::OnOpenRow()
{
    CListBox* pList = List();
    const int nRow = pList ? pList->GetCurSel() : LB_ERR;
    if (nRow == LB_ERR)
        return;
    auto* pPart = reinterpret_cast<CAttachmentInfo*>(pList->GetItemData(nRow));
    // Without a part the row's text is itself the path to open. With one, the content has to be
    // taken out of the message first.
    if (!pPart) {
        CString strPath;
        pList->GetText(nRow, strPath);
        OpenFileInEditor(strPath);
        return;
    }
    if (!m_pHeader || !ViewAttachment(*m_pHeader, *pPart, m_strBodyPath.IsEmpty() ? nullptr : m_strBodyPath.c_str())) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox(IDS_MAIL_NO_VIEWER, MB_ICONWARNING);
    }
}

void CAttachmentsDlg::OnSaveAs()
{
    CListBox* pList = List();
    const int nRow = pList ? pList->GetCurSel() : LB_ERR;
    if (nRow == LB_ERR) {
        MessageBeep(0);
        AfxMessageBox(IDS_MAIL_NO_ATTACHMENT, MB_ICONWARNING);
        return;
    }
    SaveAttachmentAt(nRow);
}

// Returns TRUE only once the part is written. A row without a part, a cancelled file dialog and a
// failed save all give FALSE.
BOOL CAttachmentsDlg::SaveAttachmentAt(int nRow)
{
    CListBox* pList = List();
    auto* pPart = pList ? reinterpret_cast<CAttachmentInfo*>(pList->GetItemData(nRow)) : nullptr;
    if (!pPart || !m_pHeader)
        return FALSE;
    CString strName;
    pList->GetText(nRow, strName);
    // The name comes from the message: only a bare file name is proposed.
    const CString strProposed =
        strName.CompareNoCase("No name was provided") == 0 ? CString() : SuggestAttachmentFileName(strName);
    // The placeholder "No name was provided", in any case, leaves the proposal empty, so that it
    // is not offered as a file name.
    CFileDialog dlg(FALSE, nullptr, strProposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    dlg.m_ofn.lpstrTitle = "Save Attachment As File";
    if (dlg.DoModal() != IDOK)
        return FALSE;
    if (!SaveAttachment(*m_pHeader, dlg.GetPathName(), *pPart,
                        m_strBodyPath.IsEmpty() ? nullptr : m_strBodyPath.c_str())) {
        // This one error returns without the general failure text. It is read right after the
        // save, before another call can change the last error.
        if (GetLastError() == ERROR_OWN_FILE)
            return FALSE;
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox(kSaveFailed, MB_ICONWARNING);
        return FALSE;
    }
    return TRUE;
}

// Gives 1 when the program started and 0 when it did not; the call does not report on the file
// itself.
int OpenFileInEditor(const CString& strPath) { return StartProgram({"notepad", NativePath(strPath)}) != 0 ? 1 : 0; }

// Returns 1 once the editor is started, else 0. A start equal to the text's size is allowed and
// gives an empty file; a larger one is refused because substr would throw. A length running past
// the end is cut to what is there.
int ShowTextInEditor(std::string_view text, int nStart, int nLength)
{
    const CString strDir = GetMailScratchDirectory();
    if (strDir.IsEmpty() || nStart < 0 || nLength < 0 || size_t(nStart) > text.size())
        return 0;
    const CString strPath = CreateUniqueFile(strDir + "tempview-", ".txt");
    CFile file;
    if (strPath.IsEmpty() || !file.Open(strPath, CFile::modeWrite))
        return 0;
    std::string_view part = text.substr(size_t(nStart), size_t(nLength));
    // Leading line breaks are dropped: "\r\n\r\nHi" skips 4 characters and writes "Hi". Breaks
    // further on stay.
    size_t nSkip = 0;
    while (nSkip < part.size() && (part[nSkip] == '\r' || part[nSkip] == '\n'))
        ++nSkip;
    part.remove_prefix(nSkip);
    // Closing belongs inside the try, as a write error may surface only then, and it must be done
    // before the editor reads the file.
    try {
        file.Write(part.data(), UINT(part.size()));
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        return 0;
    }
    return StartProgram({"notepad", NativePath(strPath)}) != 0 ? 1 : 0;
}

// Only text encodings can be shown: the name is lowercased and matched at its start, so "7BIT"
// counts as plain. Any other encoding, base64 or an empty one included, returns 0, and OnOpenRow
// then tells the user. Plain parts are shown as stored, quoted-printable ones after decoding.
int ViewAttachment(CMsgHeader& header, const CAttachmentInfo& part, LPCTSTR lpszBodyPath)
{
    CString strEncoding = part.m_strEncoding;
    strEncoding.MakeLower();
    const bool bPlain = strEncoding.Find("7bit") == 0 || strEncoding.Find("8bit") == 0 || strEncoding.Find("text") == 0;
    const bool bQuoted = strEncoding.Find("quoted-printable") == 0;
    if (!bPlain && !bQuoted)
        return 0;
    const CString strPart = GetPartText(header, part, lpszBodyPath);
    if (bPlain)
        return ShowTextInEditor(strPart.view(), 0, strPart.GetLength());
    const std::string decoded = DecodePartBytes(strPart.view(), strEncoding);
    return ShowTextInEditor(decoded, 0, int(decoded.size()));
}

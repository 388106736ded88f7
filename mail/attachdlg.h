// "Attachments": the files to attach in a compose window (adding mode) or
// the attachments of a received message (saving mode); and the viewer of a
// text attachment.
#pragma once
#include "platform/ui/dialog.h"

#include <string_view>

class CAttachmentInfo;
class CMsgHeader;

class CAttachmentsDlg : public CDialog {
public:
    enum Mode { modeAdding = 0, modeSaving = 1 };
    CAttachmentsDlg(int nMode, CMsgHeader* pHeader, CWnd* pParent, LPCTSTR lpszBodyPath = nullptr);

    BOOL OnInitDialog() override;
    // Adding mode: the rows become the message's files to attach, a
    // forward's own files among them.
    void OnOK() override;
    // Saves the row's attachment through a file dialog; FALSE when nothing
    // was saved.
    BOOL SaveAttachmentAt(int nRow);

    CString m_strTitle;

protected:
    afx_msg void OnSaveAs();
    afx_msg void OnAddFile();
    afx_msg void OnOpenRow();
    DECLARE_MESSAGE_MAP()

private:
    CListBox* List();

    int m_nMode;
    CMsgHeader* m_pHeader;
    CString m_strBodyPath;
};

// Shows an attachment: text and quoted-printable parts open in the text
// editor; 0 for any other (the caller says it cannot be shown).
int ViewAttachment(CMsgHeader& header, const CAttachmentInfo& part, LPCTSTR lpszBodyPath);
// Writes nLength characters of the text from nStart (leading line breaks
// skipped) to a new file of the user's scratch directory, named
// "tempview-XXXXXX.txt", and opens it with the text editor. 1 when the
// editor was started, 0 otherwise.
int ShowTextInEditor(std::string_view text, int nStart, int nLength);
// The text editor started on a file (an argument vector, never a shell).
int OpenFileInEditor(const CString& strPath);

// The attachments dialog as a test reads and answers it: the rows of its
// list, the file chosen when it asks for one, and Save Attachments answered
// by saving the first file it lists.
#pragma once
#include "platform/ui/commdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/responder.h"
#include "resources/controls.h"

#include <string>
#include <vector>

// The rows of a list box, top to bottom.
inline std::vector<std::string> ListBoxRows(CListBox* pList)
{
    std::vector<std::string> rows;
    for (int i = 0; i < pList->GetCount(); ++i) {
        CString s;
        pList->GetText(i, s);
        rows.push_back(s.str());
    }
    return rows;
}

// The next file dialog answered with path chosen.
inline void AnswerFileDialog(CModalResponder& responder, const std::string& path)
{
    responder.AnswerDialog([path](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(path.c_str());
        return IDOK;
    });
}

// The next Save Attachments answered: the files it lists go to rows, the
// first of them is saved as target through Save As, and the dialog is
// cancelled. rows must outlive the answer.
inline void AnswerSaveFirstListedFile(CModalResponder& responder, const std::string& target,
                                      std::vector<std::string>& rows)
{
    responder.AnswerDialog([&responder, &rows, target](CWnd* pDlg) {
        auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(IDC_ATTACH_LIST));
        rows = ListBoxRows(pList);
        pList->SetCurSel(0);
        AnswerFileDialog(responder, target);
        pDlg->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_ATTACH_SAVE_AS), WORD(BN_CLICKED)), 0);
        return IDCANCEL;
    });
}

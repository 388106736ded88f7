// "Possible Misspelling": the word found, the replacement and the engine's
// suggestions; and the one routine that walks a text word by word.
#pragma once
#include "platform/base/collections.h"
#include "platform/ui/dialog.h"

class CSpellCheck;

class CMisspellingDlg : public CDialog {
public:
    // Ends with IDOK (Change), kSkip (also after Add Word) or IDCANCEL.
    static constexpr int kSkip = 6;
    static constexpr int kAddWord = 7;

    CMisspellingDlg(const CString& strWord, const CStringArray& suggestions, CWnd* pParent);
    // Without a connection Add Word does nothing.
    void SetConnection(CSpellCheck* pSpell) { m_pSpell = pSpell; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strReplacement;
    CString m_strWord;

protected:
    afx_msg void OnSelectSuggestion();
    afx_msg void OnSkip();
    afx_msg void OnAddWord();
    DECLARE_MESSAGE_MAP()

private:
    const CStringArray& m_suggestions;
    CSpellCheck* m_pSpell = nullptr;
};

// Checks rText word by word, correcting it in place; the parent's controls
// are read before and filled after each correction. A text holding "://"
// is left alone unless bForce. 1 when the walk ended (or was skipped), 2
// when the user cancelled (earlier corrections stay) or the dictionary
// could not be opened.
int SpellCheckText(CString& rText, CWnd* pParent, BOOL bForce);

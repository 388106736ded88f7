// One open connection with the spelling engine (Hunspell): the main
// dictionary, named as the installation names it and mapped to a Hunspell
// dictionary, and the user's personal word list "vnopd.dat". Words are
// Windows-1252 text; they reach the engine as UTF-8.
#pragma once
#include "platform/base/object.h"
#include "platform/base/str.h"
#include "platform/base/collections.h"

#include <memory>

class Hunspell;

class CSpellCheck : public CObject {
    DECLARE_DYNCREATE(CSpellCheck)
public:
    // Builds the empty object and opens nothing.
    CSpellCheck();
    // Opens the main dictionary strMainFile of strDirectory and the personal
    // word list (the logged-in user's "vnopd.dat" when strPersonalPath is
    // empty). IsOpen tells the outcome.
    CSpellCheck(const CString& strDirectory, const CString& strMainFile, const CString& strPersonalPath = CString());
    ~CSpellCheck() override;

    BOOL IsOpen() const { return m_bOpened; }

    // 1 accepted, 0 misspelled (or the connection is not open). The
    // suggestions for a misspelled word, at most what fits the engine's
    // 240-byte area; a suggestion that equals the word but for its case
    // makes it accepted, with no suggestions.
    int CheckWord(const CString& strWord, CStringArray& suggestions);
    // 1 when the personal word list took the word (later connections accept
    // it), 0 otherwise.
    int AddWord(const CString& strWord);

    // Where the next word starts at or after nStart (the text's length when
    // there is none): characters other than letters are skipped, then
    // letters, hyphens and apostrophes make the word.
    static int NextWord(CString& strWord, int nStart, const CString& strText);
    // Windows-1252 letters (what IsCharAlpha answers for that code page).
    static bool IsLetter(BYTE ch);

    // The Hunspell dictionary (path without ".aff"/".dic") a main dictionary
    // name stands for: the first line of that file when the installation
    // has one, else the system's American English dictionary.
    static CString MapMainDictionary(const CString& strDirectory, const CString& strMainFile);

    static constexpr int kSuggestionArea = 240;

private:
    BOOL Open();
    BOOL LoadPersonalWords();

    BOOL m_bResult = FALSE;
    BOOL m_bOpened = FALSE;
    CString m_strDirectory;
    CString m_strMainFile;
    CString m_strPersonalPath;
    std::unique_ptr<Hunspell> m_pEngine;
    CStringArray m_suggestions;
    int m_nSuggestions = 0;
};

// Replaces nLength characters at nPos of rText by strReplacement (nothing
// of what followed survives when nPos + nLength is past the end); the new
// length.
int ReplaceRange(int nPos, int nLength, const CString& strReplacement, CString& rText);

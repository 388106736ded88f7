/*
 * Checks single words with Hunspell and the user's own list, and finds and replaces words inside a
 * text. The constructor with arguments runs Open, which maps the dictionary name, loads the engine
 * and feeds it the personal words; without that success CheckWord and AddWord answer 0. Words go
 * to the engine as UTF-8 and suggestions come back in the code page. NextWord and ReplaceRange
 * need no connection and share the same positions, so a caller can use the one's result in the
 * other.
 */
#include "mail/spellcheck.h"

#include "core/appservices.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/safefile.h"

#include <hunspell/hunspell.hxx>

#include <cerrno>

IMPLEMENT_DYNCREATE(CSpellCheck, CObject)

namespace {

constexpr char kDefaultDictionary[] = "/usr/share/hunspell/en_US";

// Reads the whole file; FALSE when it exists but cannot be read. A missing
// file reads as empty (*pbExists tells which).
BOOL ReadWordFile(const CString& strPath, std::string& out, bool* pbExists)
{
    out.clear();
    DirectoryEntry info;
    *pbExists = GetPathInfo(strPath, info, fsExactName);
    // errno is read with no other call after GetPathInfo, which could change it. ENOENT alone
    // means a missing file; any other error makes the read fail.
    if (!*pbExists)
        return errno == ENOENT;
    return info.kind == PathKind::file && ReadWholeFile(strPath, out, fsExactName);
}

bool IsReadableFile(const CString& strPath) { return CanAccessPath(strPath, accessRead, fsExactName); }

}  // namespace

CSpellCheck::CSpellCheck() = default;

CSpellCheck::CSpellCheck(const CString& strDirectory, const CString& strMainFile, const CString& strPersonalPath)
    : m_strDirectory(strDirectory), m_strMainFile(strMainFile), m_strPersonalPath(strPersonalPath)
{
    if (m_strPersonalPath.IsEmpty()) {
        const CString strUserDir = UserServices().GetCurrentUserDirectory();
        // With no user directory the path stays empty: LoadPersonalWords then has nothing to load,
        // and AddWord refuses.
        if (!strUserDir.IsEmpty())
            m_strPersonalPath = strUserDir + "vnopd.dat";
    }
    m_suggestions.RemoveAll();
    m_bOpened = Open();
}

CSpellCheck::~CSpellCheck() = default;

CString CSpellCheck::MapMainDictionary(const CString& strDirectory, const CString& strMainFile)
{
    std::string text;
    bool bExists = false;
    if (!ReadWordFile(strDirectory + strMainFile, text, &bExists))
        return CString();  // there, but unreadable: no dictionary
    if (!bExists)
        return CString(kDefaultDictionary);
    // Without a line end nEnd is npos and substr takes the whole text. An empty file or a blank
    // first line gives an empty prefix, which Open treats as no dictionary.
    const size_t nEnd = text.find_first_of("\r\n");
    CString strPrefix(text.substr(0, nEnd));
    strPrefix.TrimLeft();
    strPrefix.TrimRight();
    return strPrefix;
}

BOOL CSpellCheck::Open()
{
    m_bResult = FALSE;
    const CString strPrefix = MapMainDictionary(m_strDirectory, m_strMainFile);
    if (strPrefix.IsEmpty())
        return FALSE;
    const std::string aff = NativePath(strPrefix + ".aff");
    const std::string dic = NativePath(strPrefix + ".dic");
    // Hunspell itself takes a missing file for an empty dictionary.
    if (!IsReadableFile(strPrefix + ".aff") || !IsReadableFile(strPrefix + ".dic"))
        return FALSE;
    m_pEngine = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    // A missing personal list passes as empty, but an unreadable one fails the whole opening.
    if (!LoadPersonalWords()) {
        m_pEngine.reset();
        return FALSE;
    }
    return TRUE;
}

BOOL CSpellCheck::LoadPersonalWords()
{
    if (m_strPersonalPath.IsEmpty())
        return TRUE;
    std::string text;
    bool bExists = false;
    if (!ReadWordFile(m_strPersonalPath, text, &bExists))
        return FALSE;
    size_t nPos = 0;
    // Takes lines ended by "\n" or "\r\n", and a last one without an end. "cat\r\ndog" gives "cat"
    // with nEnd 4, then "dog" from 5 to the text's end.
    while (nPos < text.size()) {
        size_t nEnd = text.find('\n', nPos);
        if (nEnd == std::string::npos)
            nEnd = text.size();
        std::string word = text.substr(nPos, nEnd - nPos);
        if (!word.empty() && word.back() == '\r')
            word.pop_back();
        if (!word.empty())
            m_pEngine->add(ToUtf8(word));
        nPos = nEnd + 1;
    }
    return TRUE;
}

int CSpellCheck::CheckWord(const CString& strWord, CStringArray& suggestions)
{
    m_suggestions.RemoveAll();
    suggestions.RemoveAll();
    m_nSuggestions = 0;
    m_bResult = FALSE;
    if (!m_bOpened || !m_pEngine || strWord.IsEmpty())
        return 0;

    const std::string word = ToUtf8(strWord.c_str());
    if (m_pEngine->spell(word)) {
        m_bResult = TRUE;
    } else {
        // Only what fits the suggestion area, each with its terminating zero;
        // a suggestion the code page cannot hold is dropped.
        int nUsed = 0;
        for (const std::string& s : m_pEngine->suggest(word)) {
            const CString strSuggestion = FromUtf8(s);
            if (ToUtf8(strSuggestion.c_str()) != s)
                continue;
            // Six-letter suggestions take 7 bytes each: 34 fill 238 of the 240, and the next one
            // ends the list, even if a shorter one follows.
            const int nSize = strSuggestion.GetLength() + 1;
            if (nUsed + nSize > kSuggestionArea)
                break;
            nUsed += nSize;
            m_suggestions.Add(strSuggestion);
        }
        m_nSuggestions = int(m_suggestions.GetSize());
    }

    // For a word the engine accepted this list is empty and the loop does nothing. For "paris"
    // with the suggestion "Paris" the answer is 1, though m_bResult stays FALSE.
    for (int i = 0; i < m_suggestions.GetSize(); ++i) {
        if (EqualNoCase1252(m_suggestions[i].c_str(), strWord.c_str())) {
            suggestions.RemoveAll();
            return 1;
        }
        suggestions.Add(m_suggestions[i]);
    }
    return m_bResult ? 1 : 0;
}

int CSpellCheck::AddWord(const CString& strWord)
{
    if (!m_bOpened || !m_pEngine || m_strPersonalPath.IsEmpty() || strWord.IsEmpty())
        return 0;
    // One word a line: a word holding a line break cannot be stored.
    if (strWord.FindOneOf("\r\n") >= 0)
        return 0;
    std::string text;
    bool bExists = false;
    // The list is rewritten whole below, so going on after a failed read would lose the words it
    // holds.
    if (!ReadWordFile(m_strPersonalPath, text, &bExists))
        return 0;
    // Ends an unfinished last line first, or the new word would run into the one before it.
    if (!text.empty() && text.back() != '\n')
        text += "\r\n";
    text += strWord.c_str();
    text += "\r\n";
    if (!WriteFileSafely(m_strPersonalPath, text))
        return 0;
    // Told to the engine only once the file holds the word; this connection then accepts it
    // without being reopened.
    m_pEngine->add(ToUtf8(strWord.c_str()));
    return 1;
}

bool CSpellCheck::IsLetter(BYTE ch)
{
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return true;
    switch (ch) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA: return true;
    // 0xD7 and 0xF7 are the multiplication and division signs among the accented letters. The
    // range test needs an unsigned byte, hence the casts in NextWord.
    default: return ch >= 0xC0 && ch != 0xD7 && ch != 0xF7;
    }
}

// A hyphen or apostrophe can continue or end a word but not start one: "'tis so" from 0 gives
// "tis" at 1, and from 4 gives "so" at 5. At the end of the text strWord comes back empty.
int CSpellCheck::NextWord(CString& strWord, int nStart, const CString& strText)
{
    const int nLength = strText.GetLength();
    int nPos = nStart < 0 ? 0 : nStart;
    while (nPos < nLength && !IsLetter(BYTE(strText[nPos])))
        ++nPos;
    int nEnd = nPos;
    while (nEnd < nLength) {
        const BYTE ch = BYTE(strText[nEnd]);
        if (!IsLetter(ch) && ch != '-' && ch != '\'')
            break;
        ++nEnd;
    }
    strWord = nPos < nLength ? strText.Mid(nPos, nEnd - nPos) : CString();
    return nPos < nLength ? nPos : nLength;
}

// Built in a separate string, so strReplacement may be rText itself. A position outside the text
// is moved to its nearer end, and a negative nLength drops all that follows nPos. "alot of" with
// 0, 4 and "a lot" becomes "a lot of", length 8.
int ReplaceRange(int nPos, int nLength, const CString& strReplacement, CString& rText)
{
    const int nTotal = rText.GetLength();
    if (nPos < 0)
        nPos = 0;
    if (nPos > nTotal)
        nPos = nTotal;
    CString strResult = rText.Left(nPos) + strReplacement;
    if (nLength >= 0 && nPos + nLength < nTotal)
        strResult += rText.Mid(nPos + nLength);
    rText = strResult;
    return rText.GetLength();
}

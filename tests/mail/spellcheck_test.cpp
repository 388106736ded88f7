// Spell checking with the real Hunspell American English dictionary: the
// word scanner, the connection, the personal word list across connections,
// and the whole walk with the Possible Misspelling dialog answered by script.
#include "mail/spellcheck.h"
#include "mail/spelldlg.h"

#include "core/appservices.h"
#include "platform/tempdir.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "support/freshhome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Hands the spell checker a user directory of the test's choosing, which is where the personal
// word list is kept.
class CTestUser : public IUserServices {
public:
    CString GetCurrentUserDirectory() override { return m_strDirectory; }
    CString m_strDirectory;
};

// Collects the words by calling NextWord until it returns the text's length, its sign for "no
// more". The return value is where the word starts, so the next search begins at that plus the
// word's length. For "abc123def" it returns 0 with "abc", then 6 with "def", then 9, the end.
std::vector<std::string> Words(const char* pszText)
{
    std::vector<std::string> words;
    const CString strText(pszText);
    CString strWord;
    int nPos = CSpellCheck::NextWord(strWord, 0, strText);
    while (nPos < strText.GetLength()) {
        words.push_back(strWord.str());
        nPos = CSpellCheck::NextWord(strWord, nPos + strWord.GetLength(), strText);
    }
    EXPECT_TRUE(strWord.IsEmpty());
    return words;
}

// An apostrophe or hyphen may stand inside or at the end of a word but does not start one, so
// "'quoted'" gives "quoted'". The literals are broken after \x9A because a hex escape takes in any
// hex digits that follow, and the "a" is one.
TEST(SpellWords, NextWordTable)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"don't re-enter 12 times", {"don't", "re-enter", "times"}},
        {"", {}},
        {"  12, 3.5 -- !", {}},
        {"abc123def", {"abc", "def"}},
        {"'quoted' -dash", {"quoted'", "dash"}},
        // Windows-1252 letters: e acute, o umlaut, s caron; the multiplication
        // sign separates.
        {"caf\xE9 sch\xF6n \x9A"
         "a x\xD7"
         "y",
         {"caf\xE9", "sch\xF6n",
          "\x9A"
          "a",
          "x", "y"}},
        {"see http://example.org/a_b", {"see", "http", "example", "org", "a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(c.text), c.words) << c.text;
}

// The text is changed in place and the return value is its new length. In the fourth row 2 + 9
// passes the end of the 5 letters, so the tail is empty and "a x" gives 3.
TEST(SpellWords, ReplaceRangeTable)
{
    struct Case {
        const char* text;
        int pos, length;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"teh cat", 0, 3, "the", "the cat"},
        {"a teh b", 2, 3, "thee", "a thee b"},
        {"a teh", 2, 3, "tea", "a tea"},
        {"a teh", 2, 9, "x", "a x"},  // past the end: nothing follows
        {"", 0, 0, "new", "new"},
    };
    for (const Case& c : cases) {
        CString s(c.text);
        EXPECT_EQ(ReplaceRange(c.pos, c.length, c.replacement, s), int(strlen(c.result)));
        EXPECT_EQ(s.str(), c.result);
    }
}

class SpellCheck : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        m_strBase = (m_dir.path() + "/").c_str();
        std::filesystem::create_directories(m_dir / "user");
        // The slash at the end matters: file names are put straight after the directory.
        m_user.m_strDirectory = (m_dir.path() + "/user/").c_str();
        RegisterUserServices(&m_user);
    }
    // The registered pointer is to a member of this fixture, so it has to be withdrawn before the
    // fixture goes.
    void TearDown() override { RegisterUserServices(nullptr); }
    std::string Personal() const { return m_dir / "user/vnopd.dat"; }

    CFreshHome m_dir;
    CString m_strBase;
    CTestUser m_user;
};

TEST_F(SpellCheck, CheckWordWithTheRealDictionary)
{
    // The test writes no "iens9311.dat", and the connection opens all the same.
    // ConnectionsThatCannotOpen writes one to point it at other files.
    CSpellCheck spell(m_strBase, "iens9311.dat");
    ASSERT_TRUE(spell.IsOpen());
    CStringArray suggestions;
    struct Case {
        const char* word;
        int accepted;
    } cases[] = {
        {"house", 1}, {"House", 1}, {"don't", 1}, {"re-enter", 1}, {"teh", 0}, {"recieve", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spell.CheckWord(c.word, suggestions), c.accepted) << c.word;
        if (c.accepted) {
            EXPECT_EQ(suggestions.GetSize(), 0) << c.word;
        }
    }

    ASSERT_EQ(spell.CheckWord("recieve", suggestions), 0);
    bool bFound = false;
    int nBytes = 0;
    for (int i = 0; i < suggestions.GetSize(); ++i) {
        bFound = bFound || suggestions[i] == "receive";
        // Counts one byte more than the letters for each suggestion, so "receive" takes 8 of the
        // area.
        nBytes += suggestions[i].GetLength() + 1;
    }
    EXPECT_TRUE(bFound);
    EXPECT_LE(nBytes, CSpellCheck::kSuggestionArea);

    // Nothing like it in the dictionary: no suggestions.
    EXPECT_EQ(spell.CheckWord("qzxjvkqzxjvkqzxj", suggestions), 0);
    // The array still held the suggestions for "recieve", so an empty one shows that the call
    // clears what it is given.
    EXPECT_EQ(suggestions.GetSize(), 0);
}

TEST_F(SpellCheck, AddedWordsPersistIntoTheNextConnection)
{
    CStringArray suggestions;
    {
        CSpellCheck spell(m_strBase, "iens9311.dat");
        ASSERT_TRUE(spell.IsOpen());
        // Must fail before the word is added, or the acceptance below would prove nothing about
        // AddWord.
        EXPECT_EQ(spell.CheckWord("Velnaro", suggestions), 0);
        EXPECT_EQ(spell.AddWord("Velnaro"), 1);
        EXPECT_EQ(spell.CheckWord("Velnaro", suggestions), 1);
        EXPECT_EQ(spell.AddWord("blorptastic"), 1);
        // The list holds one word per line, so a word with a line break would come back as two.
        EXPECT_EQ(spell.AddWord("two\nlines"), 0);
    }
    // Read after the first connection has gone out of scope. The words stand in the order added,
    // and the refused one left no trace.
    EXPECT_EQ(ReadAll(Personal()), "Velnaro\r\nblorptastic\r\n");
    CSpellCheck again(m_strBase, "iens9311.dat");
    ASSERT_TRUE(again.IsOpen());
    EXPECT_EQ(again.CheckWord("Velnaro", suggestions), 1);
    EXPECT_EQ(again.CheckWord("blorptastic", suggestions), 1);
}

TEST_F(SpellCheck, ConnectionsThatCannotOpen)
{
    CStringArray suggestions;
    // The main dictionary mapped to files that are not there.
    std::ofstream(m_dir / "iens9311.dat") << (m_dir / "nothere/en_XX") << "\r\n";
    CSpellCheck missing(m_strBase, "iens9311.dat");
    EXPECT_FALSE(missing.IsOpen());
    // A closed connection answers 0 even for a correct word, the same as for a misspelling; IsOpen
    // tells the two apart.
    EXPECT_EQ(missing.CheckWord("house", suggestions), 0);
    EXPECT_EQ(missing.AddWord("house"), 0);

    // Mapped to the real one, a personal list that cannot be read fails too.
    std::ofstream(m_dir / "iens9311.dat", std::ios::trunc) << "/usr/share/hunspell/en_US\n";
    // Shows that the mapping works, so the failure after the next line can come from the personal
    // list alone.
    EXPECT_TRUE(CSpellCheck(m_strBase, "iens9311.dat").IsOpen());
    // A directory in the list's place exists but cannot be read as a file.
    std::filesystem::create_directories(Personal());
    EXPECT_FALSE(CSpellCheck(m_strBase, "iens9311.dat").IsOpen());

    CSpellCheck empty;
    EXPECT_FALSE(empty.IsOpen());
    EXPECT_EQ(empty.CheckWord("house", suggestions), 0);
    EXPECT_EQ(empty.AddWord("house"), 0);
}

// What the dialog showed, and the answer it gave.
struct Shown {
    std::string word;
    std::string replacement;
    int suggestions;
};

// Makes a script that notes what the dialog shows before touching it, then answers. The vector is
// held by reference and must outlive the script. Without pszTo the replacement box keeps what the
// dialog put there.
CModalResponder::DialogScript Answer(std::vector<Shown>& shown, int nResult, const char* pszTo = nullptr)
{
    return [&shown, nResult, pszTo](CWnd* pDlg) {
        CString strWord;
        CString strTo;
        pDlg->GetDlgItemText(IDC_SPELL_WORD, strWord);
        pDlg->GetDlgItemText(IDC_SPELL_REPLACEMENT, strTo);
        auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(IDC_SPELL_SUGGESTIONS));
        // -1 marks a missing list control, as opposed to an empty list.
        shown.push_back({strWord.str(), strTo.str(), pList ? pList->GetCount() : -1});
        if (pszTo)
            pDlg->SetDlgItemText(IDC_SPELL_REPLACEMENT, pszTo);
        // These two go through the dialog's own command handling, as a click on the button would.
        if (nResult == CMisspellingDlg::kAddWord || nResult == CMisspellingDlg::kSkip) {
            pDlg->SendMessage(WM_COMMAND, MAKELONG(WORD(nResult), WORD(BN_CLICKED)), 0);
            return nResult;
        }
        // OnOK is called directly so that the dialog takes over the replacement; a cancel just
        // returns its result.
        if (nResult == IDOK)
            static_cast<CDialog*>(pDlg)->OnOK();
        return nResult;
    };
}

TEST_F(SpellCheck, ChangesSkipsAndCancel)
{
    CModalResponder answers;
    std::vector<Shown> shown;
    // "teh" becomes the longer "thee"; the check goes on with "wrold" from
    // its first letter. "sey" is skipped; a one-letter replacement is
    // applied too.
    answers.AnswerDialog(Answer(shown, IDOK, "thee"));
    answers.AnswerDialog(Answer(shown, IDOK, "world"));
    answers.AnswerDialog(Answer(shown, CMisspellingDlg::kSkip));
    answers.AnswerDialog(Answer(shown, IDOK, "a"));
    // The scripts are used in the order queued. After "thee" the text is one letter longer and
    // "wrold" starts at 5, not 4, so the walk has to go on from the changed text. A position from
    // the old text would be off by one.
    CString strText("teh wrold sey, is tehh.");
    EXPECT_EQ(SpellCheckText(strText, nullptr, TRUE), 1);
    EXPECT_EQ(strText.str(), "thee world sey, is a.");
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].word, "teh");
    EXPECT_EQ(shown[1].word, "wrold");
    EXPECT_EQ(shown[2].word, "sey");
    EXPECT_EQ(shown[3].word, "tehh");
    EXPECT_GT(shown[0].suggestions, 0);
    EXPECT_FALSE(shown[0].replacement.empty());  // the top suggestion
}

TEST_F(SpellCheck, CancelKeepsEarlierChanges)
{
    CModalResponder answers;
    std::vector<Shown> shown;
    answers.AnswerDialog(Answer(shown, IDOK, "the"));
    answers.AnswerDialog(Answer(shown, IDCANCEL));
    CString strText("teh wrold is teh same");
    // 2 means the check was broken off, 1 that it reached the end. The second "teh" was never
    // reached and stays.
    EXPECT_EQ(SpellCheckText(strText, nullptr, TRUE), 2);
    EXPECT_EQ(strText.str(), "the wrold is teh same");
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(SpellCheck, ChangeReplacesTheWordFoundWhateverTheChangeBoxHolds)
{
    CModalResponder answers;
    std::vector<Shown> shown;
    answers.AnswerDialog([&](CWnd* pDlg) {
        // The range to replace comes from the word found, 3 letters long. Taking the length of the
        // typed "t" would replace one letter and give "theeh end".
        pDlg->SetDlgItemText(IDC_SPELL_WORD, "t");  // typed over
        pDlg->SetDlgItemText(IDC_SPELL_REPLACEMENT, "the");
        static_cast<CDialog*>(pDlg)->OnOK();
        return IDOK;
    });
    CString strText("teh end");
    EXPECT_EQ(SpellCheckText(strText, nullptr, TRUE), 1);
    EXPECT_EQ(strText.str(), "the end");
}

TEST_F(SpellCheck, AddWordThroughTheDialogSkipsAndPersists)
{
    CModalResponder answers;
    std::vector<Shown> shown;
    answers.AnswerDialog(Answer(shown, CMisspellingDlg::kAddWord));
    // One answer is queued for two occurrences, so the added word has to count within the same
    // walk, not just in the next connection.
    CString strText("Zorblax met Zorblax");
    EXPECT_EQ(SpellCheckText(strText, nullptr, TRUE), 1);
    EXPECT_EQ(strText.str(), "Zorblax met Zorblax");
    EXPECT_EQ(shown.size(), 1u);  // the second one is known now
    EXPECT_EQ(ReadAll(Personal()), "Zorblax\r\n");
}

TEST_F(SpellCheck, AddressesAreLeftAloneUnlessForced)
{
    CModalResponder answers;
    std::vector<Shown> shown;
    CString strText("see http://exampel.org teh");
    // Without force a text with an address in it is passed over whole: even the plain "teh" raises
    // no dialog, and the result is still 1.
    EXPECT_EQ(SpellCheckText(strText, nullptr, FALSE), 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(answers.Unanswered(), 0);

    // A default script answers however many dialogs come, so the list of words shown is what the
    // check really stopped at.
    answers.SetDefaultDialogScript(Answer(shown, CMisspellingDlg::kSkip));
    EXPECT_EQ(SpellCheckText(strText, nullptr, TRUE), 1);
    std::vector<std::string> words;
    for (const Shown& s : shown)
        words.push_back(s.word);
    EXPECT_EQ(words, (std::vector<std::string>{"exampel", "teh"}));
}

TEST_F(SpellCheck, AMissingDictionaryIsReportedAndAnswersTwo)
{
    std::ofstream(m_dir / "iens9311.dat") << (m_dir / "nothere/en_XX");
    CModalResponder answers;
    CString strText("teh");
    // The same answer as for a cancel, but with a message box, and the text is left as it was.
    EXPECT_EQ(SpellCheckText(strText, nullptr, TRUE), 2);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "The dictionary is unable to be opened. Spell checking is turned off.");
    EXPECT_EQ(strText.str(), "teh");
}

}  // namespace

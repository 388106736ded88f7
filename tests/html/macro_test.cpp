// The macro tag and its machine over parsed page fixtures: the order of the
// steps and of the words in one tag, conditions, stop, the administrator
// guard and the questions.
#include "html/macrotag.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/appservices.h"
#include "htmltestdoc.h"
#include "platform/system/process.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "support/freshhome.h"

namespace {

// Runs CMacroMachine over parsed pages with both of its outside services replaced: one answers the
// administrator question from a flag, the other records which word ran for which tag. The fixture
// registers both before a test and takes them away after it. A test builds a machine from page
// text, calls Execute until it returns TRUE, and compares the recorded calls with the order it
// expects. Waiting, download state and step list belong to the machine, while the recorded calls
// belong to the fixture and pile up across the machines of one test.
class AdminSwitch : public IUserServices {
public:
    BOOL IsAdministrator() override { return m_bAdmin; }
    // TRUE by default, so a test that leaves it alone sees the guarded words run too.
    BOOL m_bAdmin = TRUE;
};

// Every word records "word:id attribute value" so the order of the calls
// shows.
class CWordRecorder : public IMacroTools {
public:
// Each override passes only its MACRO_ constant, so the recorded name comes from g_aszMacroWords
// and not from the method: BrowserClose is recorded as "browser".
#define RECORD_WORD(Function, nWord) \
    void Function(Element_VELNARO& step) override { Record(nWord, step); }
    RECORD_WORD(DownloadFiles, MACRO_DOWNLOADFILES)
    RECORD_WORD(UpdateFiles, MACRO_UPDATEFILES)
    RECORD_WORD(Restart, MACRO_RESTART)
    RECORD_WORD(UpdateWardlyne, MACRO_UPDATEWARDLYNE)
    RECORD_WORD(Library, MACRO_LIBRARY)
    RECORD_WORD(Tutorial, MACRO_TUTORIAL)
    RECORD_WORD(Provider, MACRO_PROVIDER)
    RECORD_WORD(Dialer, MACRO_DIALER)
    RECORD_WORD(AddressBook, MACRO_ADDRESSBOOK)
    RECORD_WORD(EMail, MACRO_EMAIL)
    RECORD_WORD(Newsroom, MACRO_NEWSROOM)
    RECORD_WORD(UserInfo, MACRO_USERINFO)
    RECORD_WORD(MailFolder, MACRO_MAIL_FOLDER)
    RECORD_WORD(BrowserClose, MACRO_BROWSER)
    RECORD_WORD(SetUrl, MACRO_SETURL)
    RECORD_WORD(FtpSite, MACRO_FTP_SITE)
    RECORD_WORD(TelnetSite, MACRO_TELNET_SITE)
    RECORD_WORD(Profile, MACRO_PROFILE)
    RECORD_WORD(Setup, MACRO_SETUP)
#undef RECORD_WORD

    std::vector<std::string> calls;

private:
    void Record(int nWord, Element_VELNARO& step)
    {
        // The id tells apart calls of the same word from different tags: <VELNARO library id=1>
        // gives "library:1". A tag without an id records "library:", since a missing attribute
        // reads as an empty string.
        calls.push_back(std::string(g_aszMacroWords[nWord]) + ":" + step.GetTextOrEmpty("id").str());
    }
};

class MacroFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // The services are registered by address and live in the fixture, so they have to stay
        // registered no longer than the fixture itself.
        RegisterUserServices(&m_user);
        RegisterMacroTools(&m_words);
    }
    void TearDown() override
    {
        // Cleared before the members are destroyed; otherwise the registered pointers would
        // outlive m_words and m_user.
        RegisterMacroTools(nullptr);
        RegisterUserServices(nullptr);
    }

    // The machine over the page; the page is gone before it runs.
    std::unique_ptr<CMacroMachine> Machine(const std::string& page)
    {
        auto doc = ParsePage(page, 7);
        // An EXPECT and not an ASSERT, because a gtest ASSERT can't be used in a function that
        // returns a value. The helper is therefore only for pages with at least one macro tag.
        EXPECT_TRUE(doc->m_bMacro);
        // The document dies when this returns, so the machine must have copied its steps in the
        // constructor. A step that still pointed into the page would dangle on the first Execute.
        return std::make_unique<CMacroMachine>(doc->m_elements);
    }
    // Visits until the machine finishes; the number of visits.
    int RunToEnd(CMacroMachine& machine)
    {
        // The count includes the visit that returns TRUE, so a page of two tags that both get
        // their turn gives 3. The limit of 100 keeps a machine that never finishes from hanging
        // the test.
        int n = 1;
        while (!machine.Execute() && n < 100)
            ++n;
        return n;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    CFreshHome m_home;
    AdminSwitch m_user;
    CWordRecorder m_words;
    // Another name for the recorder's own list: clearing it here empties the recorder. It has to
    // be declared after m_words, which it refers to.
    std::vector<std::string>& m_calls = m_words.calls;
};

TEST_F(MacroFixture, StepsRunInPageOrderOnePerVisit)
{
    // The tag name is written in three different cases, and each spelling must give a step; the
    // ordinary markup between them gives none.
    auto machine = Machine("<P>Welcome<VELNARO library id=1><P>more<velnaro provider id=2>"
                           "<B>x</B><VelNaro seturl id=3>");
    // Stops the test on a wrong count, because the steps are fetched by index further down.
    ASSERT_EQ(machine->GetStepCount(), 3);
    EXPECT_FALSE(machine->Execute());
    EXPECT_EQ(m_calls, std::vector<std::string>{"library:1"});
    EXPECT_FALSE(machine->Execute());
    EXPECT_FALSE(machine->Execute());
    EXPECT_EQ(m_calls, (std::vector<std::string>{"library:1", "provider:2", "seturl:3"}));
    EXPECT_TRUE(machine->Execute());  // the fourth visit finishes
    EXPECT_EQ(machine->m_nState, 7);
    // Each step is a copy linked to the one before.
    EXPECT_EQ(machine->GetStep(0)->m_pPrevious, nullptr);
    EXPECT_EQ(machine->GetStep(2)->m_pPrevious, machine->GetStep(1));
    EXPECT_EQ(machine->GetStep(1)->m_pMachine, machine.get());
}

TEST_F(MacroFixture, WordsOfOneTagRunInTheFixedOrder)
{
    // Written backwards; "stop" is absent, "browser" without "close" is not a command.
    auto machine = Machine("<VELNARO id=7 setup Profile Telnet_Site FTP_Site seturl browser close mail_folder "
                           "userinfo newsroom e-mail addressbook dialer provider tutorial library "
                           "updatewardlyne restart updatefiles downloadfiles><VELNARO browser id=8>");
    // The nineteen words of the first tag all run in one visit. The second tag runs nothing but
    // still takes a visit of its own, and the third visit finishes.
    EXPECT_EQ(RunToEnd(*machine), 3);
    const std::vector<std::string> expected = {"downloadfiles:7", "updatefiles:7", "restart:7",  "updatewardlyne:7",
                                               "library:7",       "tutorial:7",    "provider:7", "dialer:7",
                                               "addressbook:7",   "e-mail:7",      "newsroom:7", "userinfo:7",
                                               "mail_folder:7",   "browser:7",     "seturl:7",   "FTP_Site:7",
                                               "Telnet_Site:7",   "Profile:7",     "setup:7"};
    EXPECT_EQ(m_calls, expected);
}

TEST_F(MacroFixture, StopEndsTheMachineAfterTheWordsBeforeIt)
{
    // "restart" and "library" share the tag with "stop" but come after it, so only "downloadfiles"
    // gets its turn.
    auto machine = Machine("<VELNARO downloadfiles stop restart library id=1><VELNARO library id=2>");
    EXPECT_TRUE(machine->Execute() == FALSE);
    EXPECT_EQ(m_calls, std::vector<std::string>{"downloadfiles:1"});
    // The visit that met "stop" still returned FALSE; the end is reported one visit later, without
    // touching the second tag.
    EXPECT_TRUE(machine->Execute());
    EXPECT_EQ(m_calls.size(), 1u);
}

TEST_F(MacroFixture, GuardedWordsNeedAnAdministrator)
{
    // What every account shares (program files, filter lists, providers,
    // installation defaults, standard addresses, setup program, new
    // accounts) is the administrator's; the user's own data is the user's.
    const std::string page = "<VELNARO downloadfiles updatefiles restart updatewardlyne library tutorial provider "
                             "dialer addressbook e-mail newsroom mail_folder browser close seturl FTP_Site "
                             "Telnet_Site Profile setup id=1>"
                             "<VELNARO userinfo adduser=TRUE id=2><VELNARO userinfo adduser=Yes id=3>"
                             "<VELNARO userinfo adduser=no id=4><VELNARO userinfo id=5>";
    // A refused word is passed over by itself: the other ten words of the first tag still run. For
    // "userinfo" the guard depends on adduser, where TRUE and Yes both ask for a new account,
    // while "no" or no attribute at all leaves the word open to everyone.
    const std::vector<std::string> everyone = {"library:1",  "tutorial:1",    "dialer:1",      "addressbook:1",
                                               "e-mail:1",   "newsroom:1",    "mail_folder:1", "browser:1",
                                               "FTP_Site:1", "Telnet_Site:1", "userinfo:4",    "userinfo:5"};
    m_user.m_bAdmin = FALSE;
    // The temporary machine lives until the end of the whole statement, so it outlasts the run.
    RunToEnd(*Machine(page));
    EXPECT_EQ(m_calls, everyone);

    // Without this the calls of the first run would stand in front of those of the second.
    m_calls.clear();
    m_user.m_bAdmin = TRUE;
    RunToEnd(*Machine(page));
    EXPECT_EQ(m_calls, (std::vector<std::string>{"downloadfiles:1", "updatefiles:1", "restart:1",  "updatewardlyne:1",
                                                 "library:1",       "tutorial:1",    "provider:1", "dialer:1",
                                                 "addressbook:1",   "e-mail:1",      "newsroom:1", "mail_folder:1",
                                                 "browser:1",       "seturl:1",      "FTP_Site:1", "Telnet_Site:1",
                                                 "Profile:1",       "setup:1",       "userinfo:2", "userinfo:3",
                                                 "userinfo:4",      "userinfo:5"}));
}

TEST_F(MacroFixture, ConditionsSkipTheNextTag)
{
    struct Case {
        const char* condition;
        // Also the number of boxes expected: a case with no answers must ask nothing.
        std::vector<int> answers;  // message boxes
        // Concerns only the tag right after the condition; the tag after that one runs in every
        // case.
        bool bRunsNext;
    };
    // An unknown value or an empty condition counts as false, and "not" turns the result round, so
    // a bare "if not" is true. The version is compared as text: 1.50 does not match 1.5 although
    // the numbers are equal.
    const Case cases[] = {
        {"<VELNARO if downloadfiles=ok>", {}, false},  // no batch has ended yet
        {"<VELNARO if not downloadfiles=OK>", {}, true},
        {"<VELNARO if downloadfiles=fail>", {}, false},
        {"<VELNARO if downloadfiles=maybe>", {}, false},
        {"<VELNARO if version=1.5>", {}, true},
        {"<VELNARO if version=1.50>", {}, false},
        {"<VELNARO if message=\"Go on?\">", {IDYES}, true},
        {"<VELNARO if message=\"Go on?\">", {IDNO}, false},
        {"<VELNARO if not message=\"Go on?\">", {IDYES}, false},
        {"<VELNARO if>", {}, false},
        {"<VELNARO if not>", {}, true},
        {"<VELNARO if library>", {}, false},  // a condition runs no command
    };
    for (const Case& c : cases) {
        m_calls.clear();
        // New for each case, so Asked holds only the boxes of this one.
        CModalResponder responder;
        for (int a : c.answers)
            responder.Answer(a);
        auto machine = Machine(std::string(c.condition) + "<VELNARO provider id=2><VELNARO seturl id=3>");
        // A skipped tag takes no visit. With the condition true there are three tags and the
        // finishing visit, 4 in all; with it false the provider tag drops out, which leaves 3.
        EXPECT_EQ(RunToEnd(*machine), c.bRunsNext ? 4 : 3) << c.condition;
        const std::vector<std::string> expected =
            c.bRunsNext ? std::vector<std::string>{"provider:2", "seturl:3"} : std::vector<std::string>{"seturl:3"};
        EXPECT_EQ(m_calls, expected) << c.condition;
        EXPECT_EQ(responder.Asked().size(), c.answers.size()) << c.condition;
        for (const ModalQuestion& q : responder.Asked()) {
            EXPECT_EQ(q.text, "Go on?");
            EXPECT_EQ(q.caption, "Question");
            // The low four bits of a message box type hold the button set; the mask leaves out
            // icon and other flags.
            EXPECT_EQ(q.type & 0xF, UINT(MB_YESNO));
        }
    }
}

TEST_F(MacroFixture, DownloadStateDecidesTheDownloadConditions)
{
    auto machine = Machine("<VELNARO if downloadfiles=fail><VELNARO library id=1>"
                           "<VELNARO if downloadfiles=ok><VELNARO library id=2>");
    // Set by hand, so no download has to run. An outdated result counts as "fail" and not as "ok":
    // the first condition lets library 1 run, the second skips library 2.
    machine->m_nDownloadState = MACRO_DL_OUTDATED;
    RunToEnd(*machine);
    EXPECT_EQ(m_calls, std::vector<std::string>{"library:1"});
}

TEST_F(MacroFixture, VersionConditionWarnsOnlyWhenTheRestartProgramIsMissing)
{
    // A file of that name in the base directory is nothing this system can start.
    WriteAll(m_home / "restart.exe", "x");
    // This file exists but can't be started, which shows that being there is not enough.
    WriteAll(m_home / "notes.txt", "not a program");
    struct Case {
        // The program comes first, its arguments after it.
        std::vector<std::string> command;  // none: the default, this program itself
        std::string missing;               // the file the warning names, or none
    };
    // A bare name is searched for on the PATH, a path is taken as it stands. The warning names
    // only the program, so "-q" does not appear in it.
    const Case cases[] = {
        {{}, ""},
        {{"true"}, ""},  // found on the PATH
        {{m_home / "notes.txt"}, m_home / "notes.txt"},
        {{m_home / "gone/velnaro", "-q"}, m_home / "gone/velnaro"},
    };
    for (const Case& c : cases) {
        // Drops the command of the case before; the first case needs the default.
        ClearNamedPrograms();
        if (!c.command.empty())
            SetNamedProgram("restart.exe", c.command);
        m_calls.clear();
        CModalResponder responder;
        auto machine = Machine("<VELNARO if version=1.5><VELNARO library id=1>");
        RunToEnd(*machine);
        // The warning does not change the answer.
        EXPECT_EQ(m_calls, std::vector<std::string>{"library:1"});
        if (c.missing.empty()) {
            EXPECT_TRUE(responder.Asked().empty()) << (c.command.empty() ? "this program" : c.command[0]);
            continue;
        }
        ASSERT_EQ(responder.Asked().size(), 1u) << c.missing;
        EXPECT_EQ(responder.Asked()[0].text, "Your copy of Velnaro (version 1.5) is out of date, but the file " +
                                                 c.missing + " needed to update it is missing.");
    }
    // The setting is not part of the fixture, so it is put back for the tests that follow.
    // ConditionsSkipTheNextTag also has a version condition and expects no box from it.
    ClearNamedPrograms();
}

TEST_F(MacroFixture, MachineWaitsForPendingDownloads)
{
    auto machine = Machine("<VELNARO library id=1><VELNARO library id=2>");
    // While the count is above zero a visit returns FALSE and runs no step.
    machine->m_nPendingDownloads = 1;
    EXPECT_FALSE(machine->Execute());
    EXPECT_FALSE(machine->Execute());
    EXPECT_TRUE(m_calls.empty());
    machine->m_nPendingDownloads = 0;
    // Two tags and the finishing visit: the visits spent waiting used up no step.
    EXPECT_EQ(RunToEnd(*machine), 3);
    EXPECT_EQ(m_calls.size(), 2u);
    // The machine has already finished, so Cancel returns FALSE.
    EXPECT_FALSE(machine->Cancel());
}

TEST_F(MacroFixture, AttributeValues)
{
    auto doc = ParsePage("<VELNARO a=\"  12x\" b=-7 c=abc d e=\"\" f=45 g=Yes>", 100);
    CMacroMachine machine(doc->m_elements);
    ASSERT_EQ(machine.GetStepCount(), 1);
    const Element_VELNARO& step = *machine.GetStep(0);
    // Leading blanks are skipped and the text after the digits is ignored. Without any digits,
    // without a value or without the attribute, the default is returned.
    EXPECT_EQ(step.GetInteger("a", 5), 12);
    EXPECT_EQ(step.GetInteger("b", 5), -7);
    EXPECT_EQ(step.GetInteger("c", 5), 5);
    EXPECT_EQ(step.GetInteger("d", 5), 5);
    EXPECT_EQ(step.GetInteger("zz", 5), 5);
    EXPECT_EQ(step.GetClampedInteger("f", 0, 1, 31), 31);
    // The default is clamped as well: the attribute is missing, so 0 is taken and raised to the
    // lower bound 1.
    EXPECT_EQ(step.GetClampedInteger("zz", 0, 1, 31), 1);
    CString s;
    EXPECT_FALSE(step.ReadText("d", s));
    // An empty value is treated like an attribute with no value: both return FALSE.
    EXPECT_FALSE(step.ReadText("e", s));
    EXPECT_TRUE(step.ReadText("c", s));
    EXPECT_EQ(s, CString("abc"));
    // The page says "Yes", so the comparison ignores case.
    EXPECT_TRUE(step.ValueIs("g", "yes"));
    EXPECT_EQ(step.GetTextOrEmpty("zz"), CString());
}

TEST(MacroPageTest, PageWithoutTagsIsNotMarked)
{
    auto doc = ParsePage("<P>plain page<BR>", 5);
    EXPECT_FALSE(doc->m_bMacro);
    CMacroMachine machine(doc->m_elements);
    EXPECT_EQ(machine.GetStepCount(), 0);
    // With no steps the very first visit finishes.
    EXPECT_TRUE(machine.Execute());
}

}  // namespace

/*
 * Exercises the news document: opening monitor files in an older and the current layout, saving in
 * the current one, rejecting damaged files, adding sources under the content filter, and choosing
 * the title. The fixture saves a small filter list in a temporary directory, loads it into the
 * shared filter, and registers a site object through which the free Add functions reach the
 * document. Monitor files are built byte by byte in the MFC archive format, so their object and
 * class numbers depend on the order of writing. The filter, site and editor registrations are
 * global, so each test sets them up and takes them down again.
 */
#include "news/newsdoc.h"
#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/filtertexts.h"
#include "core/filteruser.h"
#include "news/newssource.h"
#include "news/nntpheader.h"
#include "newstestbytes.h"
#include "platform/tempdir.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "resources/commands.h"
#include "resources/resources.h"
#include "scene/monitors.h"
#include "support/keptaside.h"
#include "support/scenedirs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace newsbytes;

namespace {

// Gives the filter the same user in each test. The record is reset first, so nothing the caller
// left in it survives except what is set here.
class CScreenedUser : public IFilterUserAccess {
public:
    BOOL GetFilterUser(CFilterUser& user) const override
    {
        user = CFilterUser();
        user.m_nScreening = 2;
        return TRUE;
    }
};

// Stands in for the program around the document. Update requests are only recorded, so no
// connection is made, and a null document pointer plays the case where no news document is open.
class CTestSite : public INewsSourceSite {
public:
    CNewsDoc* GetNewsDocument() override { return m_pDoc; }
    CString GetFirstNewsServer() override { return m_strServer; }
    void UpdateSource(CNNTPNewsSource* pSource) override { m_updated.push_back(pSource); }
    CNewsDoc* m_pDoc = nullptr;
    CString m_strServer;
    std::vector<CNNTPNewsSource*> m_updated;
};

// Fills in its values even when the answer is IDCANCEL, so a cancelled dialog shows that the
// result code, not the contents, decides whether a source is added. One counter serves both
// dialogs.
class CTestEditor : public INewsSourceEditor {
public:
    int EditWebNews(CString& strName, CString& strUrl, CWnd*) override
    {
        ++m_nAsked;
        strName = "Edited";
        strUrl = "http://example.com/news";
        return m_nAnswer;
    }
    int EditNewsgroup(CNNTPNewsSource& source, CWnd*) override
    {
        ++m_nAsked;
        source.SetGroup("alt.edited");
        return m_nAnswer;
    }
    int m_nAnswer = IDOK;
    int m_nAsked = 0;
};

class NewsDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        // The slash is needed because file names are appended to this string directly.
        m_strBase = CString((m_dir.path() + "/").c_str());
        // Base and user directory are the same, so a monitor saved under a bare name can be found
        // again through Path.
        m_dirs.base = m_strBase;
        m_dirs.user = m_strBase;
        {
            CCensoredList list;
            list.SetFilePath(m_strBase + kPrivateListFile);
            list.Add(4, "news:alt.x", 0);
            list.Add(4, "http://bad.example/", 0);
            ASSERT_TRUE(list.Save());
        }
        ContentFilter().SetUserAccess(&m_user);
        // Reads the list from disk, so it must come after the Save above.
        ContentFilter().BuildLists(m_strBase);
        m_site.m_pDoc = &m_doc;
        SetNewsSourceSite(&m_site);
    }
    void TearDown() override
    {
        // The globals hold plain pointers to objects of the test; clearing them keeps the next
        // test from reaching one that is gone.
        SetNewsSourceSite(nullptr);
        SetNewsSourceEditor(nullptr);
        ContentFilter().DeleteLists();
        ContentFilter().SetUserAccess(nullptr);
    }
    std::string Path(const char* name) const { return m_dir / name; }

    TempDir m_dir;
    CString m_strBase;
    CTestSceneDirs m_dirs;
    CScreenedUser m_user;
    CModalResponder m_responder;
    CNewsDoc m_doc;
    CTestSite m_site;
};

// The older layout: the tree's rows, then the objects they point at. The
// first row is an article before any source; a row points at an article
// group, which is dropped.
Bytes OldLayoutMonitor()
{
    Bytes b;
    // Six rows: the one written out next and the five from the loop.
    b.u16(6);
    // 0xFFFF introduces a class with its schema number, name length and name. The fields after it
    // make this row kind 2 (an article) for object 5, counted from zero: the header <c@x>, which
    // has no source before it.
    b.u16(0xFFFF).u16(1).u16(19).raw("CNewsSourceNodeInfo").i32(2).u16(0).i32(5).i32(0).i32(0);
    // Each pair is a row's kind and the index of its object: source 0, article 1, article group 2,
    // article 3, source 4. 0x8001 means the class already stored as number 1 in the archive.
    for (const auto& [kind, index] : std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 2}, {2, 3}, {1, 4}})
        b.u16(0x8001).i32(kind).u16(0).i32(index).i32(7).i32(8);
    b.u16(6);
    b.u16(0xFFFF).u16(1).u16(15).raw("CNNTPNewsSource");
    // The trailing 0 says that no articles are stored inside the source; in this layout the rows
    // tie them to it.
    GroupFields(b, 1, "Group", "news.example", 1000, "alt.test", 30, 10, 1).i32(0);
    Header(b, 0xFFFF, "<b@x>", "B");
    b.u16(0xFFFF).u16(1).u16(17).raw("CNewsArticleGroup").i32(2).str("Thread").i32(0).i32(0).i32(0).i32(-1).i32(0);
    // Classes and objects share one numbering across both lists. The row class is 1 and its six
    // objects 2 to 7, the group source's class is 8 and its object 9, so the header class is 10,
    // written as 0x800A. Adding a row or object before it shifts this number.
    Header(b, 0x800A, "<a@x>", "A");
    b.u16(0xFFFF).u16(1).u16(14).raw("CURLNewsSource").i32(1).str("Web").str("http://example.com/").i32(0).i32(3);
    Header(b, 0x800A, "<c@x>", "C");
    return b;
}

Bytes CurrentLayoutMonitor()
{
    Bytes b;
    b.u16(2);
    b.u16(0xFFFF).u16(1).u16(15).raw("CNNTPNewsSource");
    // Here the trailing 2 counts the articles that follow inside the source. With the source class
    // as 1 and its object as 2, the header class becomes 3, hence 0x8003 below.
    GroupFields(b, 2, "Group", "news.example", 1000, "alt.test", 30, 10, 1).i32(2);
    Header(b, 0xFFFF, "<a@x>", "A");
    Header(b, 0x8003, "<b@x>", "B");
    b.u16(0xFFFF).u16(1).u16(14).raw("CURLNewsSource").i32(1).str("Web").str("http://example.com/").i32(0).i32(3);
    return b;
}

}  // namespace

TEST_F(NewsDocTest, OldLayoutOpensWithItsSourcesAndHeadersAndIsSavedInTheCurrentOne)
{
    testbytes::WriteBytes(Path("old.mon"), OldLayoutMonitor().data());
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("old.mon").c_str()));
    // An older file counts as changed as soon as it is opened, so that it gets saved in the
    // current layout.
    EXPECT_TRUE(m_doc.IsModified());
    ASSERT_EQ(m_doc.GetSourceCount(), 2);
    auto* pGroup = dynamic_cast<CNNTPNewsSource*>(m_doc.GetSource(0));
    ASSERT_NE(pGroup, nullptr);
    EXPECT_STREQ(pGroup->GetGroup(), "alt.test");
    ASSERT_EQ(pGroup->GetArticleCount(), 2);  // the article before the first source is gone
    // The rows name <b@x> before <a@x>, yet the articles come out as a, then b, the same order as
    // in the saved file.
    EXPECT_EQ(pGroup->GetArticle(0)->m_strMessageId, CString("<a@x>"));
    EXPECT_EQ(pGroup->GetArticle(1)->m_strMessageId, CString("<b@x>"));
    ASSERT_NE(dynamic_cast<CURLNewsSource*>(m_doc.GetSource(1)), nullptr);
    EXPECT_EQ(m_doc.GetSource(1)->m_nUnread, 3);

    // Saved under its bare name: into the user's directory.
    m_doc.m_strPathName = "saved.mon";
    EXPECT_TRUE(m_doc.SaveModified());
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_doc.GetPathName(), CString("saved.mon"));
    // Compares whole files, so a changed field, order or class number in the writer shows up here.
    EXPECT_EQ(testbytes::ReadBytes(Path("saved.mon")), CurrentLayoutMonitor().data());

    CNewsDoc again;
    ASSERT_TRUE(again.OnOpenDocument(Path("saved.mon").c_str()));
    EXPECT_FALSE(again.IsModified());
    EXPECT_EQ(again.GetSourceCount(), 2);
}

TEST_F(NewsDocTest, OldLayoutUnderAnOldPreferenceFile)
{
    // The headers there were written before the format word existed.
    PrefsFormat oldPrefs(CUserPreferences::formatOld);
    Bytes b;
    b.u16(2);
    b.u16(0xFFFF).u16(1).u16(19).raw("CNewsSourceNodeInfo").i32(1).u16(0).i32(0).i32(0).i32(0);
    b.u16(0x8001).i32(2).u16(0).i32(1).i32(0).i32(0);
    b.u16(2);
    b.u16(0xFFFF).u16(1).u16(15).raw("CNNTPNewsSource");
    GroupFields(b, 1, "Group", "news.example", 0, "alt.test", 3, 1, 1);
    // This header is written out by hand, with schema number 2, because its fields have to follow
    // the older form.
    b.u16(0xFFFF).u16(2).u16(14).raw("CNNTPMsgHeader").i32(0).i32(0).i32(0).i32(0).i32(0);
    b.u16(0).u16(0).u16(0).str("alt.test").i32(2).str("").str("<o@x>").i32(1).str("");
    testbytes::WriteBytes(Path("older.mon"), b.data());
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("older.mon").c_str()));
    auto* pGroup = dynamic_cast<CNNTPNewsSource*>(m_doc.GetSource(0));
    ASSERT_NE(pGroup, nullptr);
    ASSERT_EQ(pGroup->GetArticleCount(), 1);
    EXPECT_EQ(pGroup->GetArticle(0)->m_strMessageId, CString("<o@x>"));
}

TEST_F(NewsDocTest, EmptyAndDamagedFiles)
{
    testbytes::WriteBytes(Path("empty.mon"), "");
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("empty.mon").c_str()));
    EXPECT_EQ(m_doc.GetSourceCount(), 0);
    EXPECT_TRUE(m_doc.IsModified());
    // The length is given because a literal that starts with a zero would make an empty string and
    // only repeat the case above. These two bytes are a count of 0.
    testbytes::WriteBytes(Path("none.mon"), std::string("\0\0", 2));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path("none.mon").c_str()));
    EXPECT_TRUE(m_doc.IsModified());

    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string current = CurrentLayoutMonitor().data();
    Bytes twice;  // one source listed twice by a back reference
    // The class is number 1 and the source number 2, so the closing 2 refers to that same source
    // again. Accepting it would put one object into the list twice.
    twice.u16(2).u16(0xFFFF).u16(1).u16(14).raw("CURLNewsSource").i32(1).str("W").str("u").i32(0).i32(0).u16(2);
    Bytes stranger;  // an article group where a source belongs
    stranger.u16(1).u16(0xFFFF).u16(1).u16(17).raw("CNewsArticleGroup").i32(0);
    Bytes row;  // an old-layout row whose empty object is a reference back to the row before
    row.u16(2).u16(0xFFFF).u16(1).u16(19).raw("CNewsSourceNodeInfo").i32(1).u16(0).i32(0).i32(0).i32(0);
    // The first row is object 2, and the second row names it where the empty object belongs. The
    // final 0 is the count of the object list.
    row.u16(0x8001).i32(2).u16(2).i32(1).i32(0).i32(0).u16(0);
    const Case cases[] = {
        {"cut.mon", current.substr(0, current.size() - 5)},
        {"twice.mon", twice.data()},
        {"stranger.mon", stranger.data()},
        {"row.mon", row.data()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testbytes::WriteBytes(Path(c.name), c.bytes);
        // Puts something into the document first, so the count of 0 afterwards proves that a
        // failed open empties it.
        m_doc.AddSource(new CFolderNewsSource(0));
        EXPECT_FALSE(m_doc.OnOpenDocument(Path(c.name).c_str()));
        EXPECT_EQ(m_doc.GetSourceCount(), 0);
        // Kept before anything can be saved over it.
        EXPECT_EQ(KeptAsideBytes(Path(c.name)), c.bytes);
    }
}

TEST_F(NewsDocTest, ANewMonitorAsksBeforeItCloses)
{
    EXPECT_TRUE(m_doc.OnNewDocument());
    EXPECT_TRUE(m_doc.SaveModified());
    m_doc.AddSource(new CFolderNewsSource(0));
    ASSERT_TRUE(m_doc.IsModified());
    // Cancel makes SaveModified return false, which keeps the monitor open; No lets it close
    // without saving.
    m_responder.Answer(IDCANCEL);
    EXPECT_FALSE(m_doc.SaveModified());
    m_responder.Answer(IDNO);
    EXPECT_TRUE(m_doc.SaveModified());
    // Two questions for three calls: the untouched new document did not ask.
    EXPECT_EQ(m_responder.Asked().size(), 2u);
}

TEST_F(NewsDocTest, TheFilterRefusesSourcesWithTheNewsText)
{
    // A refused source stays with the caller, so a unique_ptr frees it. The accepted ones further
    // down are passed as plain new objects, which the document takes over.
    auto pRefused = std::make_unique<CNNTPNewsSource>(0);
    pRefused->SetGroup("alt.x");
    EXPECT_EQ(m_doc.AddSource(pRefused.get()), -1);
    ASSERT_EQ(m_responder.Asked().size(), 1u);
    const ModalQuestion& q = m_responder.Asked().back();
    EXPECT_EQ(q.text, "This news group has been censored based on your rating.  Access denied.");
    EXPECT_EQ(q.caption, "Velnaro");
    EXPECT_EQ(q.type, UINT(MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL));
    EXPECT_EQ(m_doc.GetSourceCount(), 0);
    EXPECT_FALSE(m_doc.IsModified());

    auto pWeb = std::make_unique<CURLNewsSource>(0);
    pWeb->SetLocation("http://bad.example/page");
    EXPECT_EQ(m_doc.AddSource(pWeb.get()), -1);
    EXPECT_EQ(m_responder.Asked().back().text, filtertexts::kNewsCensored);

    // A null pointer and an object that is not a source are turned away without a message; the
    // count of two questions at the end confirms it.
    EXPECT_EQ(m_doc.AddSource(nullptr), -1);
    CNewsArticleGroup notASource;
    EXPECT_EQ(m_doc.AddSource(&notASource), -1);
    // No group, no address to check; a mail folder is never checked.
    EXPECT_EQ(m_doc.AddSource(new CNNTPNewsSource(0)), 0);
    EXPECT_EQ(m_doc.AddSource(new CFolderNewsSource(0)), 1);
    auto* pAllowed = new CNNTPNewsSource(0);
    pAllowed->SetGroup("alt.y");
    EXPECT_EQ(m_doc.AddSource(pAllowed), 2);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_responder.Asked().size(), 2u);
}

TEST_F(NewsDocTest, CreationRoutines)
{
    m_site.m_strServer = "news.example";
    // Without a name the source is called after its group, and its server comes from the site. The
    // last argument of 1 asks for an update at once; the next call passes 0 and adds no entry to
    // m_updated.
    AddNNTPNewsSource("alt.y", nullptr, 1);
    ASSERT_EQ(m_doc.GetSourceCount(), 1);
    auto* pGroup = dynamic_cast<CNNTPNewsSource*>(m_doc.GetSource(0));
    ASSERT_NE(pGroup, nullptr);
    EXPECT_STREQ(pGroup->GetName(), "alt.y");
    EXPECT_STREQ(pGroup->GetLocation(), "news.example");
    EXPECT_EQ(m_site.m_updated, std::vector<CNNTPNewsSource*>{pGroup});
    AddNNTPNewsSource("alt.z", "Zed", 0);
    EXPECT_STREQ(m_doc.GetSource(1)->GetName(), "Zed");
    EXPECT_EQ(m_site.m_updated.size(), 1u);

    // Names a GROUP line cannot carry, and refused groups, add nothing.
    for (const char* bad : {"two words", "id@host.example", "", "alt.x\r\nQUIT", static_cast<const char*>(nullptr)})
        AddNNTPNewsSource(bad, nullptr, 1);
    AddNNTPNewsSource("alt.x", nullptr, 1);
    EXPECT_EQ(m_doc.GetSourceCount(), 2);
    EXPECT_EQ(m_site.m_updated.size(), 1u);

    AddURLNewsSource("http://example.com/", "Web", 0);
    ASSERT_EQ(m_doc.GetSourceCount(), 3);
    EXPECT_EQ(m_doc.GetSource(2)->GetStatusText(), CString("Not visited yet"));
    AddURLNewsSource("http://bad.example/", "Bad", 1);
    // Neither a null address nor, in the next call, a null folder name adds anything, so the
    // fourth source comes from the complete folder call alone.
    AddURLNewsSource(nullptr, "None", 1);
    AddFolderNewsSource(9, "Lists", nullptr, 1);
    AddFolderNewsSource(9, "Lists", "List", 1);
    ASSERT_EQ(m_doc.GetSourceCount(), 4);
    auto* pFolder = dynamic_cast<CFolderNewsSource*>(m_doc.GetSource(3));
    ASSERT_NE(pFolder, nullptr);
    EXPECT_EQ(pFolder->m_nFolderId, 9);
    EXPECT_NE(pFolder->m_lastUpdate.GetTime(), 0);

    // Without a news document nothing is made.
    m_site.m_pDoc = nullptr;
    AddNNTPNewsSource("alt.w", nullptr, 1);
    AddURLNewsSource("http://example.com/", "Web", 0);
    EXPECT_EQ(m_doc.GetSourceCount(), 4);
}

TEST_F(NewsDocTest, AddCommandsGoThroughThePropertiesDialogs)
{
    CTestEditor editor;
    SetNewsSourceEditor(&editor);
    // TRUE means that the document handled the command itself.
    EXPECT_TRUE(m_doc.OnCmdMsg(ID_NEWS_ADD_WEB_SOURCE, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(m_doc.OnCmdMsg(ID_NEWS_ADD_GROUP_SOURCE, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(m_doc.GetSourceCount(), 2);
    EXPECT_STREQ(m_doc.GetSource(0)->GetLocation(), "http://example.com/news");
    EXPECT_STREQ(static_cast<CNNTPNewsSource*>(m_doc.GetSource(1))->GetGroup(), "alt.edited");
    editor.m_nAnswer = IDCANCEL;
    m_doc.OnCmdMsg(ID_NEWS_ADD_WEB_SOURCE, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(m_doc.GetSourceCount(), 2);
    // The third request did reach the editor, so it was the cancelled answer that kept the count
    // at two.
    EXPECT_EQ(editor.m_nAsked, 3);
}

TEST_F(NewsDocTest, TitleIsTheOpenMonitorsName)
{
    CMonitorList monitors;
    monitors.GetMonitor(0)->m_strName = "Scratch";
    monitors.GetMonitor(3)->m_strName = "Sports";
    // The names have to be on disk before SetTitle is called, because the document is never handed
    // this list.
    ASSERT_TRUE(monitors.Save());
    m_doc.m_strTitle = "before";
    m_doc.SetTitle("ignored");
    // No monitor index has been set, so the title stays as it was and the argument has no effect.
    EXPECT_EQ(m_doc.GetTitle(), CString("before"));
    m_doc.SetMonitorIndex(3);
    m_doc.SetTitle("ignored");
    EXPECT_EQ(m_doc.GetTitle(), CString("Sports"));
    m_doc.SetMonitorIndex(0);
    // The title comes from the monitor's name, so a null argument does no harm.
    m_doc.SetTitle(nullptr);
    EXPECT_EQ(m_doc.GetTitle(), CString("Scratch"));
    // Index 9 was given no name here, and the previous title remains.
    m_doc.SetMonitorIndex(9);
    m_doc.SetTitle("ignored");
    EXPECT_EQ(m_doc.GetTitle(), CString("Scratch"));
}

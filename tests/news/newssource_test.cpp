/*
 * Checks the news source records: how a server's group line is parsed, how articles are kept in
 * Message-ID order, how records are stored and loaded in both versions, and which damaged streams
 * are refused. Golden bytes are put together with the helpers of newsbytes, then compared with
 * what StoreObject writes or fed to LoadObject. Adding articles at once and adding them for later
 * are run side by side and must end in the same order. The last test covers the other kinds of
 * source, their status texts and copying.
 */
#include "news/newssource.h"
#include "news/nntpheader.h"
#include "newstestbytes.h"
#include "platform/base/exceptions.h"
#include "platform/tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace newsbytes;

TEST(NewsSource, GroupListLines)
{
    struct Case {
        const char* line;
        const char* group;  // null: stays empty
        LONG last, first, estimate, posting;
    };
    // The estimate is last minus first, as in 12345 - 10000 = 2345, and stays 0 when no first
    // number is given. Posting needs a y among the flags, so "xy" allows it and "m" does not.
    // Without a blank after the name there is no group at all. Numbers too large for 32 bits stop
    // at the ends of the range, and 2147483647 - (-2147483648) then wraps round to -1.
    const Case cases[] = {
        {"alt.big 12345 10000 y", "alt.big", 12345, 10000, 2345, 1},
        {"alt.big 12345 10000 n", "alt.big", 12345, 10000, 2345, 0},
        {"alt.big 12345 10000 m", "alt.big", 12345, 10000, 2345, 0},
        {"alt.big 12345 10000   xy  ", "alt.big", 12345, 10000, 2345, 1},
        {"alt.one 5 5 y", "alt.one", 5, 5, 0, 1},
        {"alt.noflags 7 3", "alt.noflags", 7, 3, 4, 0},
        {"alt.nofirst 7", "alt.nofirst", 7, 0, 0, 0},
        {"alt.blank ", "alt.blank", 0, 0, 0, 0},
        {"alt.lonely", nullptr, 0, 0, 0, 0},
        {"", nullptr, 0, 0, 0, 0},
        {"alt.huge 99999999999 -99999999999 y", "alt.huge", 2147483647, -2147483647 - 1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CNNTPNewsSource source("Name", "news.example", c.line, 0);
        if (c.group)
            EXPECT_STREQ(source.GetGroup(), c.group);
        else
            EXPECT_EQ(source.GetGroup(), nullptr);
        EXPECT_EQ(source.m_nLastAvailable, c.last);
        EXPECT_EQ(source.m_nFirstAvailable, c.first);
        EXPECT_EQ(source.m_nEstimatedCount, c.estimate);
        EXPECT_EQ(source.m_bPostingAllowed, c.posting);
        EXPECT_EQ(source.m_nFirstRetrieved, 0);
        EXPECT_EQ(source.m_nLastRetrieved, 0);
        // A source built from a list line counts as modified, since it has not been stored yet.
        EXPECT_EQ(source.m_bModified, 1);
        EXPECT_STREQ(source.GetName(), "Name");
        EXPECT_STREQ(source.GetLocation(), "news.example");
    }
    // A line far longer than a line buffer keeps its group name whole.
    const std::string longName = "alt." + std::string(600, 'x');
    CNNTPNewsSource source(nullptr, nullptr, (longName + " 3 1 y").c_str(), 0);
    EXPECT_STREQ(source.GetGroup(), longName.c_str());
    EXPECT_EQ(source.m_nEstimatedCount, 2);
}

TEST(NewsSource, StoredAndLoadedWithHeadersInMessageIdOrder)
{
    TempDir dir;
    CNNTPNewsSource source(0);
    source.SetName("Tests");
    source.SetLocation("news.example");
    source.SetGroup("alt.test");
    source.m_lastUpdate = CTime(1000);
    source.m_nLastAvailable = 30;
    source.m_nFirstAvailable = 10;
    source.m_nEstimatedCount = 20;
    source.m_bPostingAllowed = 1;
    // The ids go in as c, a, b, while the golden bytes below hold them as a, b, c: the order comes
    // from AddArticle and not from the order of arrival.
    for (const char* id : {"<c@x>", "<a@x>", "<b@x>"}) {
        auto* pHeader = new CNNTPMsgHeader;
        // The values given to each article have to match those Header() writes: read 1, state 1,
        // group alt.test, number 42.
        pHeader->AddField("Subject", "S");
        pHeader->m_bRead = 1;
        pHeader->m_nState = 1;
        pHeader->m_strNewsgroup = "alt.test";
        pHeader->m_nArticleNumber = 42;
        pHeader->m_strMessageId = id;
        pHeader->m_strBaseSubject = "S";
        source.AddArticle(pHeader);
    }
    Bytes golden;
    golden.u16(0xFFFF).u16(1).u16(15).raw("CNNTPNewsSource");
    GroupFields(golden, 2, "Tests", "news.example", 1000, "alt.test", 30, 10, 1).i32(3);
    Header(golden, 0xFFFF, "<a@x>", "S");
    // The source's class has index 1, the source 2, the header class 3 and the first header 4.
    // Later headers therefore refer to their class as 0x8003.
    Header(golden, 0x8003, "<b@x>", "S");
    Header(golden, 0x8003, "<c@x>", "S");
    EXPECT_EQ(StoreObject(dir / "out.bin", &source), golden.data());
    // Storing clears the modified mark, so a source just written does not ask to be written again.
    EXPECT_EQ(source.m_bModified, 0);

    std::unique_ptr<CNNTPNewsSource> pBack(LoadObject<CNNTPNewsSource>(dir / "in.bin", golden.data()));
    ASSERT_NE(pBack, nullptr);
    EXPECT_STREQ(pBack->GetGroup(), "alt.test");
    EXPECT_EQ(pBack->m_nEstimatedCount, 20);
    EXPECT_EQ(pBack->m_lastUpdate.GetTime(), 1000);
    EXPECT_EQ(pBack->m_bModified, 0);
    ASSERT_EQ(pBack->GetArticleCount(), 3);
    EXPECT_EQ(pBack->GetArticle(0)->m_strMessageId, CString("<a@x>"));
    EXPECT_EQ(pBack->GetArticle(2)->m_strMessageId, CString("<c@x>"));
    EXPECT_EQ(pBack->FindArticle("<b@x>"), pBack->GetArticle(1));
    // Storing the loaded source again gives the same bytes, so nothing was lost or reordered on
    // the way in.
    EXPECT_EQ(StoreObject(dir / "again.bin", pBack.get()), golden.data());
}

TEST(NewsSource, EqualMessageIdGoesBeforeTheHeldOne)
{
    CNNTPNewsSource source;
    auto* pFirst = new CNNTPMsgHeader;
    pFirst->m_strMessageId = "<same@x>";
    auto* pSecond = new CNNTPMsgHeader;
    pSecond->m_strMessageId = "<same@x>";
    EXPECT_EQ(source.AddArticle(pFirst), 0);
    EXPECT_EQ(source.AddArticle(pSecond), 0);
    EXPECT_EQ(source.GetArticle(0), pSecond);
    // Removal goes by pointer and not by id: both headers are called <same@x>, and just the first
    // one leaves. A removed header belongs to the caller again, hence the delete below.
    EXPECT_TRUE(source.RemoveArticle(pFirst));
    EXPECT_EQ(source.GetArticleCount(), 1);
    delete pFirst;
}

// Headers added for later go where AddArticle puts them, equal ids
// included, however they mix with those held and with looks between.
TEST(NewsSource, HeadersAddedLaterTakeTheSamePlaces)
{
    CNNTPNewsSource now;
    CNNTPNewsSource later;
    std::vector<std::pair<CNNTPMsgHeader*, CNNTPMsgHeader*>> pairs;
    // A fixed seed gives the same sequence of ids on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int i = 0; i < 600; ++i) {
        // Ids short and long, some alike in their first eight bytes or more,
        // some with bytes past ASCII.
        const unsigned n = rng() % 150;
        static const char* const kForms[] = {"<", "<article.", "<\xE9t\xE9.", ""};
        // The remainder chooses the form: 5 gives <article.5@x>, and 7 gives the bare text 7. With
        // 600 draws from 150 numbers repeated ids are certain, which puts the rule for equal ids
        // to work.
        const std::string id = kForms[n % 4] + std::to_string(n) + (n % 4 == 3 ? "" : "@x>");
        auto* pNow = new CNNTPMsgHeader;
        auto* pLater = new CNNTPMsgHeader;
        pNow->m_strMessageId = pLater->m_strMessageId = id.c_str();
        // The number tells articles of equal id apart, so the comparison at the end notices two of
        // them in the wrong order.
        pNow->m_nArticleNumber = pLater->m_nArticleNumber = i;
        pairs.emplace_back(pNow, pLater);
        now.AddArticle(pNow);
        // One article in seven is placed at once while others may still be waiting, so both ways
        // of adding meet in one list.
        if (i % 7 == 0)
            later.AddArticle(pLater);
        else
            later.AddArticleLater(pLater);
        // The count has to include the headers still waiting to be sorted in.
        ASSERT_EQ(later.GetArticleCount(), now.GetArticleCount());
        if (i % 97 == 0) {
            // A look sorts in what waited; a removal of one waiting too.
            EXPECT_EQ(later.FindArticle(id.c_str())->m_nArticleNumber, now.FindArticle(id.c_str())->m_nArticleNumber);
            // The pair is copied, because erase_if below takes its entry out of the vector.
            // Without that erase a later draw could pick pointers already deleted.
            const auto gone = pairs[rng() % pairs.size()];
            CNNTPMsgHeader* pGoneNow = gone.first;
            CNNTPMsgHeader* pGoneLater = gone.second;
            if (later.RemoveArticle(pGoneLater)) {
                EXPECT_TRUE(now.RemoveArticle(pGoneNow));
                delete pGoneNow;
                delete pGoneLater;
                std::erase_if(pairs, [&](auto& p) { return p.first == pGoneNow; });
            }
        }
    }
    ASSERT_EQ(later.GetArticleCount(), now.GetArticleCount());
    // Position by position, the list filled with delays must match the one kept in order all
    // along.
    for (int i = 0; i < now.GetArticleCount(); ++i)
        ASSERT_EQ(later.GetArticle(i)->m_nArticleNumber, now.GetArticle(i)->m_nArticleNumber) << i;
}

// The older record (version 1) keeps its headers inline; whether they are
// there follows the user's preference file. A version-2 record's headers
// carry their format word, so it reads the same for every user.
TEST(NewsSource, OldRecordsAndTheOldPreferenceFormat)
{
    TempDir dir;
    Bytes v1;
    v1.u16(0xFFFF).u16(1).u16(15).raw("CNNTPNewsSource");
    GroupFields(v1, 1, "Old", "news.example", 0, "alt.old", 9, 1, 0).i32(1);
    {
        // The inline header: the header's own form, no object record.
        Bytes h;
        Header(h, 0xFFFF, "<old@x>", "S");
        // Drops the object record's opening: class tag, schema and name length of 2 bytes each and
        // the 14 letters of CNNTPMsgHeader, 20 bytes together. What remains is the header as
        // version 1 holds it inline.
        v1.raw(h.data().substr(2 + 2 + 2 + 14));
    }
    {
        std::unique_ptr<CNNTPNewsSource> p(LoadObject<CNNTPNewsSource>(dir / "v1.bin", v1.data()));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->GetArticleCount(), 1);
        EXPECT_EQ(p->GetArticle(0)->m_strMessageId, CString("<old@x>"));
        EXPECT_EQ(p->GetArticle(0)->m_strBaseSubject, CString("S"));
    }
    Bytes v2;
    v2.u16(0xFFFF).u16(1).u16(15).raw("CNNTPNewsSource");
    GroupFields(v2, 2, "New", "news.example", 0, "alt.new", 9, 1, 1).i32(1);
    Header(v2, 0xFFFF, "<new@x>", "Subject");
    // Lasts until the end of the test, so both blocks below run under the old preference format;
    // its destructor then puts the saved format back.
    PrefsFormat oldPrefs(CUserPreferences::formatOld);
    {
        SCOPED_TRACE("version 2 under an old preference file");
        std::unique_ptr<CNNTPNewsSource> p(LoadObject<CNNTPNewsSource>(dir / "v2.bin", v2.data()));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->GetArticleCount(), 1);
        EXPECT_EQ(p->GetArticle(0)->m_strMessageId, CString("<new@x>"));
        EXPECT_EQ(p->GetArticle(0)->m_strBaseSubject, CString("Subject"));
        EXPECT_EQ(p->m_bPostingAllowed, 1);
    }
    {
        SCOPED_TRACE("version 1 under an old preference file: no inline headers are read");
        Bytes bare;
        bare.u16(0xFFFF).u16(1).u16(15).raw("CNNTPNewsSource");
        // The stream ends right after the group's fields, without even a header count, so any
        // attempt to read inline headers would run past its end.
        GroupFields(bare, 1, "Old", "news.example", 0, "alt.old", 9, 1, 0);
        std::unique_ptr<CNNTPNewsSource> p(LoadObject<CNNTPNewsSource>(dir / "bare.bin", bare.data()));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetArticleCount(), 0);
        EXPECT_STREQ(p->GetGroup(), "alt.old");
    }
}

TEST(NewsSource, DamagedHeaderListsAreRefused)
{
    TempDir dir;
    {
        SCOPED_TRACE("negative count");
        Bytes b;
        b.u16(0xFFFF).u16(1).u16(15).raw("CNNTPNewsSource");
        // The group's fields are whole and just the count is impossible, so the refusal has to
        // come from checking the count itself.
        GroupFields(b, 2, "N", "s", 0, "g", 1, 1, 0).i32(-1);
        EXPECT_THROW(LoadObject<CNNTPNewsSource>(dir / "neg.bin", b.data()), CArchiveException);
    }
    {
        SCOPED_TRACE("one header named twice by a back reference");
        Bytes b;
        b.u16(0xFFFF).u16(1).u16(15).raw("CNNTPNewsSource");
        GroupFields(b, 2, "N", "s", 0, "g", 1, 1, 0).i32(2);
        // This header gets index 4, after the source's class 1, the source 2 and the header class
        // 3. The 4 that follows names the same object again, and two places in the list would
        // share one header.
        Header(b, 0xFFFF, "<a@x>", "S");
        b.u16(4);  // the header read just before
        EXPECT_THROW(LoadObject<CNNTPNewsSource>(dir / "twice.bin", b.data()), CArchiveException);
    }
    {
        SCOPED_TRACE("a record of another class where a header belongs");
        Bytes b;
        b.u16(0xFFFF).u16(1).u16(15).raw("CNNTPNewsSource");
        GroupFields(b, 2, "N", "s", 0, "g", 1, 1, 0).i32(1);
        // The record is well formed and its class is known, so what has to fail is the check that
        // a header stands in this place.
        b.u16(0xFFFF).u16(1).u16(14).raw("CURLNewsSource").i32(1).str("").str("").i32(0).i32(0);
        EXPECT_THROW(LoadObject<CNNTPNewsSource>(dir / "class.bin", b.data()), CArchiveException);
    }
}

TEST(NewsSource, OtherKindsStatusTextsAndCopies)
{
    TempDir dir;
    CFolderNewsSource folder(0);
    folder.SetName("List");
    folder.m_nFolderId = 77;
    Bytes golden;
    // The folder id follows the fields common to the sources, as the last number of the record.
    golden.u16(0xFFFF).u16(1).u16(17).raw("CFolderNewsSource").i32(1).str("List").str("").i32(0).i32(0).i32(77);
    EXPECT_EQ(StoreObject(dir / "folder.bin", &folder), golden.data());
    std::unique_ptr<CFolderNewsSource> pFolder(LoadObject<CFolderNewsSource>(dir / "f.bin", golden.data()));
    ASSERT_NE(pFolder, nullptr);
    EXPECT_EQ(pFolder->m_nFolderId, 77);

    CURLNewsSource web(0);
    EXPECT_EQ(web.GetStatusText(), CString("Not visited yet"));
    EXPECT_EQ(folder.GetStatusText(), CString("Not checked yet"));
    CNewsSource plain(0);
    EXPECT_EQ(plain.GetStatusText(), CString("Not updated yet"));
    plain.m_lastUpdate = CTime(2026, 12, 15, 14, 5, 9);
    // The hour is shown on a twelve-hour clock: 14:05:09 becomes 02:05:09PM. The wording before it
    // depends on the kind of source.
    EXPECT_EQ(plain.GetStatusText(), CString("Last updated Tue, 12/15/26 02:05:09PM"));
    web.m_lastUpdate = plain.m_lastUpdate;
    EXPECT_EQ(web.GetStatusText(), CString("Last visited Tue, 12/15/26 02:05:09PM"));
    CNNTPNewsSource group(nullptr, nullptr, "alt.x 12 2 y", 0);
    // The ten articles are the estimate, 12 - 2, and not headers held: this source has none.
    EXPECT_EQ(group.GetStatusText(), CString("10 Articles, Not updated yet"));

    // Nobody registered the dialogs: every edit is cancelled and nothing changes.
    plain.SetName("Keep");
    // The 2 is IDCANCEL, the same answer a user gives by closing the dialog without OK.
    EXPECT_EQ(plain.EditProperties(nullptr), 2);
    EXPECT_EQ(group.EditProperties(nullptr), 2);
    EXPECT_STREQ(plain.GetName(), "Keep");

    // A copy takes names, times and counters, neither unread count nor articles.
    group.SetName("Group");
    group.m_nUnread = 5;
    group.AddArticle(new CNNTPMsgHeader);
    CNNTPNewsSource copy(group);
    EXPECT_STREQ(copy.GetName(), "Group");
    EXPECT_STREQ(copy.GetGroup(), "alt.x");
    EXPECT_EQ(copy.m_nEstimatedCount, 10);
    EXPECT_EQ(copy.m_bPostingAllowed, 1);
    // The copy counts as modified, as it has not been stored anywhere under its own name.
    EXPECT_EQ(copy.m_bModified, 1);
    EXPECT_EQ(copy.m_nUnread, 0);
    EXPECT_EQ(copy.GetArticleCount(), 0);
    // Reset clears the group and the estimate but leaves the source marked as modified, since
    // emptying it is a change too.
    copy.Reset();
    EXPECT_EQ(copy.GetGroup(), nullptr);
    EXPECT_EQ(copy.m_nEstimatedCount, 0);
    EXPECT_EQ(copy.m_bModified, 1);
}

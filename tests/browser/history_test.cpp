#include "browser/history.h"

#include "common/url.h"
#include "platform/ui/responder.h"
#include "support/bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

using testbytes::Bytes;

// The links of every entry, as "title visits prev next", and the current one.
std::vector<std::string> Chain(const CURLHistory& h)
{
    std::vector<std::string> rows;
    for (int i = 0; i < h.GetCount(); ++i) {
        const CURLInfo* p = h.GetAt(i);
        rows.push_back(p->m_strAddress.str() + " " + std::to_string(p->m_nVisits) + " " +
                       std::to_string(p->m_nPrevious) + " " + std::to_string(p->m_nNext));
    }
    rows.push_back("current " + std::to_string(h.GetCurrentPosition()));
    return rows;
}

// Two entries and a timeline record, as the file holds them after the mark
// and the current position (or, in the older form, from the start).
Bytes Body()
{
    Bytes b;
    b.i32(2);
    b.str("http://a/").str("A").str("").str("my notes").u32(0x01020304).i32(2).i32(1).i32(-1).i32(1);
    b.str("http://b/").str("http://b/").str("").str("").u32(0x01020310).i32(1).i32(0).i32(0).i32(-1);
    b.i32(1).i32(0).u32(0x11223344);
    return b;
}

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string Path(const char* name) const { return m_dir.path().toStdString() + "/" + name; }
    QTemporaryDir m_dir;
    CModalResponder m_responder;  // the damaged-file notice
};

TEST_F(HistoryTest, FileBytesInTheNewForm)
{
    CURLHistory h;
    h.RecordVisit("http://a/", CTime(0x01020304));
    h.RecordVisit("http://b/", CTime(0x01020310));
    h.RecordVisit("http://a/", CTime(0x01020304));
    // Back to the layout of Body(): A visited twice, last visit unchanged.
    h.GetAt(0)->m_tLastVisit = CTime(0x01020304);
    h.GetAt(0)->m_nPrevious = -1;
    h.GetAt(0)->m_nNext = 1;
    h.GetAt(0)->m_nHotlist = 1;
    h.GetAt(0)->m_strComments = "my notes";
    h.SetTitle("http://a/", "A");
    h.GetAt(1)->m_nNext = -1;
    h.MoveTo(1);
    // Timeline records are only read and written; one is made by hand.
    {
        Bytes with;
        with.u32(0x80000001).i32(1).raw(Body().data());
        testbytes::WriteBytes(Path("in.cbh"), with.data());
    }
    ASSERT_TRUE(h.Save(Path("History.cbh").c_str()));
    Bytes expected;
    expected.u32(0x80000001).i32(1).raw(Body().data());
    // The hand-made history has no timeline record: the count is 0.
    std::string bytes = expected.data();
    bytes.replace(bytes.size() - 12, 12, std::string("\0\0\0\0", 4));
    EXPECT_EQ(testbytes::ReadBytes(Path("History.cbh")), bytes);
    EXPECT_FALSE(h.IsModified());

    // Read back and written again: the same bytes, timeline record included.
    CURLHistory again;
    ASSERT_TRUE(again.Load(Path("in.cbh").c_str()));
    EXPECT_EQ(again.GetCurrentPosition(), 1);
    ASSERT_EQ(again.GetTimelineCount(), 1);
    EXPECT_EQ(again.GetTimelineAt(0)->m_tTime.GetTime(), 0x11223344);
    EXPECT_EQ(again.GetAt(0)->m_strComments.str(), "my notes");
    EXPECT_EQ(again.Find("http://b/"), 1);
    ASSERT_TRUE(again.Save(Path("out.cbh").c_str()));
    EXPECT_EQ(testbytes::ReadBytes(Path("out.cbh")), expected.data());
}

// A file without the mark is the older form: no current position.
TEST_F(HistoryTest, FileInTheOlderForm)
{
    testbytes::WriteBytes(Path("old.cbh"), Body().data());
    CURLHistory h;
    ASSERT_TRUE(h.Load(Path("old.cbh").c_str()));
    EXPECT_EQ(h.GetCurrentPosition(), -1);
    EXPECT_EQ(Chain(h), (std::vector<std::string>{"http://a/ 2 -1 1", "http://b/ 1 0 -1", "current -1"}));
    EXPECT_EQ(h.GetAt(0)->m_strTitle.str(), "A");
    EXPECT_EQ(h.GetAt(1)->m_tLastVisit.GetTime(), 0x01020310);
    // Written back in the new form.
    ASSERT_TRUE(h.Save(Path("new.cbh").c_str()));
    Bytes expected;
    expected.u32(0x80000001).i32(-1).raw(Body().data());
    EXPECT_EQ(testbytes::ReadBytes(Path("new.cbh")), expected.data());
}

// Visiting A, B, A; recording the current address again; Previous and Next.
TEST_F(HistoryTest, NavigationChain)
{
    CURLHistory h;
    const CTime t1(1000), t2(2000), t3(3000);
    h.RecordVisit("A", t1);
    h.RecordVisit("B", t2);
    h.RecordVisit("A", t3);
    EXPECT_EQ(Chain(h), (std::vector<std::string>{"A 2 1 -1", "B 1 0 0", "current 0"}));
    EXPECT_EQ(h.GetAt(0)->m_tLastVisit.GetTime(), 3000);
    // The current address again: one more visit, links and time unchanged.
    h.RecordVisit("A", CTime(4000));
    EXPECT_EQ(Chain(h), (std::vector<std::string>{"A 3 1 -1", "B 1 0 0", "current 0"}));
    EXPECT_EQ(h.GetAt(0)->m_tLastVisit.GetTime(), 3000);

    // Previous from A is B, Next from B is A; nothing past the ends.
    EXPECT_EQ(h.GetNeighbour(+1), -1);
    EXPECT_EQ(h.GetNeighbour(-1), 1);
    h.MoveTo(1);
    EXPECT_EQ(h.GetNeighbour(+1), 0);
    h.RecordVisit("C", t3);
    EXPECT_EQ(Chain(h), (std::vector<std::string>{"A 3 1 -1", "B 1 0 2", "C 1 1 -1", "current 2"}));
    EXPECT_EQ(h.GetNeighbour(+1), -1);
}

// A redirect takes the entry its navigation added (the last) out before
// the target is recorded; a failed page leaves the chain but stays listed.
TEST_F(HistoryTest, RedirectAndFailureUnlink)
{
    CURLHistory h;
    h.RecordVisit("start", CTime(1));
    h.RecordVisit("A", CTime(2));
    CURLInfo* pRemoved = h.GetAt(1);
    h.RemoveLast();
    h.RecordVisit("C", CTime(3));
    EXPECT_EQ(Chain(h), (std::vector<std::string>{"start 1 -1 1", "C 1 0 -1", "current 1"}));
    EXPECT_EQ(h.Find("A"), -1);
    EXPECT_EQ(pRemoved->m_strAddress.str(), "A") << "still valid for an open History dialog";

    h.RecordVisit("broken", CTime(4));
    h.UnlinkAddress("broken", TRUE);
    EXPECT_EQ(Chain(h), (std::vector<std::string>{"start 1 -1 1", "C 1 0 -1", "broken 1 1 -1", "current 1"}));
}

// A damaged file gives an empty history and is kept aside; a missing one
// is simply empty. Links that point outside the list are cut.
TEST_F(HistoryTest, DamagedAndMissingFiles)
{
    CURLHistory h;
    EXPECT_TRUE(h.Load(Path("none.cbh").c_str()));
    EXPECT_EQ(h.GetCount(), 0);
    EXPECT_EQ(h.GetCurrentPosition(), -1);

    Bytes cut;
    cut.u32(0x80000001).i32(0).raw(Body().data());
    const std::string whole = cut.data();
    testbytes::WriteBytes(Path("cut.cbh"), whole.substr(0, whole.size() - 3));
    EXPECT_FALSE(h.Load(Path("cut.cbh").c_str()));
    EXPECT_EQ(h.GetCount(), 0);
    EXPECT_FALSE(testbytes::FileExists(Path("cut.cbh")));
    bool bKept = false;
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
        bKept = bKept || name.startsWith("cut.cbh.damaged-");
    EXPECT_TRUE(bKept);

    Bytes wild;
    wild.u32(0x80000001).i32(7).i32(1);
    wild.str("x").str("x").str("").str("").u32(0).i32(1).i32(0).i32(5).i32(-9);
    wild.i32(0);
    testbytes::WriteBytes(Path("wild.cbh"), wild.data());
    EXPECT_TRUE(h.Load(Path("wild.cbh").c_str()));
    EXPECT_EQ(Chain(h), (std::vector<std::string>{"x 1 -1 -1", "current -1"}));
}

// What a POST sent never becomes part of a history address; a GET's fields
// are the address of the page it shows, so that a form that sends to its own
// page leaves that page in the history to go back to.
TEST_F(HistoryTest, OnlyAGetsFieldsAreRecorded)
{
    URL url("http://example.com/login", GetEmptyURL());
    url.m_method = CSharedString("POST");
    url.m_formData = CSharedString("user=joe&password=secret");
    EXPECT_EQ(HistoryAddress(url).str(), "http://example.com/login");
    url.m_method = CSharedString("GET");
    url.m_formData = CSharedString("q=two+words");
    EXPECT_EQ(HistoryAddress(url).str(), "http://example.com/login?q=two+words");
}

}  // namespace

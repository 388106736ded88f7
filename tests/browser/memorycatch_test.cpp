#include "browser/memorycatch.h"

#include "browser/htmldocument.h"
#include "browser/navigate.h"
#include "core/filterfixture.h"
#include "html/elements.h"
#include "resources/resources.h"
#include "support/paths.h"
#include "support/catchers.h"
#include "support/pageservices.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

TEST(MemoryBufferTest, NumbersNamesAndReading)
{
    const int nBefore = CMemoryBuffer::GetLiveCount();
    std::set<LONG> numbers;
    {
        CMemoryBuffer a, b, c;
        for (CMemoryBuffer* p : {&a, &b, &c}) {
            EXPECT_TRUE(numbers.insert(p->GetNumber()).second) << "numbers are unique";
            EXPECT_EQ(p->GetName().str(), "memory:" + std::to_string(p->GetNumber()));
            EXPECT_EQ(CMemoryBuffer::Find(p->GetNumber()), p);
        }
        EXPECT_EQ(CMemoryBuffer::GetLiveCount(), nBefore + 3);

        // Written and read in turns, in pieces of every size; growing keeps
        // what was not read yet.
        std::string written, read;
        for (int i = 0; i < 3000; ++i) {
            const std::string piece(size_t(i % 97), char('a' + i % 26));
            a.Append(piece.data(), int(piece.size()));
            written += piece;
            char out[61];
            const int n = a.Read(out, i % 61);
            read.append(out, size_t(n));
        }
        char rest[4096];
        for (int n; (n = a.Read(rest, sizeof rest)) > 0;)
            read.append(rest, size_t(n));
        EXPECT_EQ(read, written);
        EXPECT_EQ(a.GetLength(), 0);

        // Complete only when marked and read out.
        b.Append("xy", 2);
        EXPECT_FALSE(b.IsComplete());
        b.MarkComplete();
        EXPECT_FALSE(b.IsComplete());
        char two[2];
        EXPECT_EQ(b.Read(two, 2), 2);
        EXPECT_TRUE(b.IsComplete());
    }
    // Deleted buffers leave the table.
    for (LONG n : numbers)
        EXPECT_EQ(CMemoryBuffer::Find(n), nullptr);
    EXPECT_EQ(CMemoryBuffer::GetLiveCount(), nBefore);
    // A number of a buffer that is gone is not given out while one lives.
    CMemoryBuffer d;
    EXPECT_EQ(CMemoryBuffer::Find(d.GetNumber()), &d);
}

// Released buffers no catcher took wait for one, a bounded number of them.
TEST(MemoryBufferTest, ReleasedBuffersWaitForACatcherUpToTheLimit)
{
    const int nBefore = CMemoryBuffer::GetLiveCount();
    std::vector<LONG> numbers;
    for (int i = 0; i < CMemoryBuffer::kMaxWaitingBuffers + 5; ++i) {
        auto* p = new CMemoryBuffer;
        numbers.push_back(p->GetNumber());
        CMemoryBuffer::Release(p->GetNumber());
        EXPECT_TRUE(p->IsComplete());
    }
    EXPECT_EQ(CMemoryBuffer::GetLiveCount(), nBefore + CMemoryBuffer::kMaxWaitingBuffers);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CMemoryBuffer::Find(numbers[size_t(i)]), nullptr) << "the oldest go first";
    // A taken buffer is the taker's: it leaves the waiting list.
    CMemoryBuffer* pTaken = CMemoryBuffer::Take(numbers.back());
    ASSERT_NE(pTaken, nullptr);
    EXPECT_EQ(CMemoryBuffer::Take(numbers.back()), nullptr) << "taken once";
    delete pTaken;
    for (size_t i = 5; i + 1 < numbers.size(); ++i)
        delete CMemoryBuffer::Find(numbers[i]);
    EXPECT_EQ(CMemoryBuffer::GetLiveCount(), nBefore);
    CMemoryBuffer::Release(numbers.back());  // gone: nothing happens
}

class MemoryCatchTest : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        RegisterVelnaroResources();
        ContentFilter().BuildLists(m_strBase);
        SetCurrentURL(nullptr);
        ClearPageCache();
        m_pages.imageLoading = true;
    }
    void TearDown() override
    {
        WaitForCatchers();
        delete GetCurrentBrowserDocument();
        ClearPageCache();
        SetCurrentURL(nullptr);
        FilterTest::TearDown();
    }
    static void Step(int n)
    {
        for (int i = 0; i < n; ++i)
            PollNextTask();
    }
    CHtmlDocument& Doc() { return *GetCurrentBrowserDocument(); }
    std::string Received()
    {
        std::string text;
        Doc().GetText(1, text);
        return text;
    }
    CTestPageServices m_pages;
};

// A page written while it is shown: what is there is shown step by step; the
// catcher ends in the step that reads the last bytes of a completed buffer,
// and the buffer goes with it.
TEST_F(MemoryCatchTest, PageWrittenWhileItIsShown)
{
    const int nBefore = CMemoryBuffer::GetLiveCount();
    auto* p = new CMemoryBuffer;
    const LONG n = p->GetNumber();
    p->Append("<TITLE>Article</TITLE><P>First line", 35);
    ASSERT_EQ(BrowserNavigator().RetrieveAndShowDocument(p->GetName(), 1, 1), 1);
    Step(5);
    EXPECT_EQ(TBrowserCatch::GetLiveCount(), 1) << "waits for more while the buffer is open";
    ASSERT_EQ(CMemoryBuffer::Find(n), p);
    p->Append("<P>Second line", 14);
    CMemoryBuffer::Release(n);
    // One step reads it all and ends.
    PollNextTask();
    EXPECT_EQ(TBrowserCatch::GetLiveCount(), 0);
    EXPECT_EQ(CMemoryBuffer::Find(n), nullptr);
    EXPECT_EQ(CMemoryBuffer::GetLiveCount(), nBefore);
    EXPECT_EQ(Doc().GetPageTitle(), CString("Article"));
    EXPECT_EQ(Received(), "<TITLE>Article</TITLE><P>First line<P>Second line");
    EXPECT_EQ(Doc().GetURLText().str(), "memory:" + std::to_string(n));
}

// An address that names no live buffer ends without data; so does one whose
// buffer another catcher already took.
TEST_F(MemoryCatchTest, AddressWithoutALiveBufferEndsWithoutData)
{
    for (const char* address : {"memory:999999", "memory:0", "memory:-3", "memory:x"}) {
        SCOPED_TRACE(address);
        ASSERT_EQ(BrowserNavigator().RetrieveAndShowDocument(address, 1, 1), 1);
        PollNextTask();
        EXPECT_EQ(TBrowserCatch::GetLiveCount(), 0);
        EXPECT_EQ(Received(), "");
    }
}

// A catcher cancelled with its page never leaves the writer pointing at
// freed memory: the writer finds the buffer gone by its number.
TEST_F(MemoryCatchTest, CancelledCatcherLeavesNoDanglingBuffer)
{
    auto* p = new CMemoryBuffer;
    const LONG n = p->GetNumber();
    p->Append("<P>partial", 10);
    BrowserNavigator().RetrieveAndShowDocument(p->GetName(), 1, 1);
    Step(2);
    ASSERT_EQ(TBrowserCatch::GetLiveCount(), 1);
    Doc().CancelTasks();
    EXPECT_EQ(TBrowserCatch::GetLiveCount(), 0);
    // The writer's next line: nothing to write into.
    if (CMemoryBuffer* q = CMemoryBuffer::Find(n))
        q->Append("<P>more", 7);
    EXPECT_EQ(CMemoryBuffer::Find(n), nullptr);
    CMemoryBuffer::Release(n);
}

// An inline image whose bytes come from a memory buffer (as a message's
// inline picture does) is decoded into its element.
TEST_F(MemoryCatchTest, InlineImageFromAMemoryBuffer)
{
    std::ifstream in(testpaths::SourceDir() + "/tests/fuzz/corpus/gif/plain-00.in", std::ios::binary);
    std::string gif((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(gif.size(), 1u);
    gif.erase(0, 1);  // the fuzz body selector
    auto* pImage = new CMemoryBuffer;
    pImage->Append(gif.data(), int(gif.size()));
    CMemoryBuffer::Release(pImage->GetNumber());

    auto* pPage = new CMemoryBuffer;
    const std::string html = "<P>Picture: <IMG SRC=" + std::string(pImage->GetName()) + ">";
    pPage->Append(html.data(), int(html.size()));
    CMemoryBuffer::Release(pPage->GetNumber());
    BrowserNavigator().RetrieveAndShowDocument(pPage->GetName(), 1, 1);
    ASSERT_TRUE(WaitForCatchers());
    ASSERT_TRUE(RunEventsUntil(
        [] {
            PollNextTask();
            return GetTaskCount() == 0;
        },
        5000))
        << "the page's tasks never ended";
    ASSERT_EQ(Doc().GetImageCount(), 1);
    Element_IMG* pElement = Doc().GetImage(0);
    ASSERT_TRUE(pElement->HasImage());
    EXPECT_EQ(pElement->m_nWidth, 16);
    EXPECT_EQ(pElement->m_nHeight, 12);
}

}  // namespace

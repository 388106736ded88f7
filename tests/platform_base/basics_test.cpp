/*
 * Checks the Windows-style time, rectangle, collection and run-time class helpers against fixed
 * expected values. The tests share no state, but within a test the order of the calls matters,
 * since the same array, list or rectangle is changed in steps and later checks count on what
 * earlier ones left. Where a wrong result would make the following lines index or dereference
 * something invalid, an ASSERT ends the test instead of an EXPECT.
 */
#include <gtest/gtest.h>

#include "platform/base/collections.h"
#include "platform/base/geometry.h"
#include "platform/base/wintime.h"

TEST(TimeTest, StrftimeFormsOfTheWindowsRuntime)
{
    // Years count from 1900, and months and days of the year from 0, so 96, 11 and 365 mean
    // December 31, day 366 of a leap year, which is what %j prints.
    struct tm t = {};
    t.tm_year = 96;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_wday = 2;
    t.tm_yday = 365;
    struct Case {
        const char* fmt;
        const char* out;
    } cases[] = {
        {"%c", "12/31/96 23:05:09"},
        {"%x", "12/31/96"},
        {"%X", "23:05:09"},
        {"%#c", "Tuesday, December 31, 1996, 23:05:09"},
        {"%#x", "Tuesday, December 31, 1996"},
        {"%a, %m/%d/%y %I:%M:%S%p", "Tue, 12/31/96 11:05:09PM"},
        {"%y%m%d %H%M%S", "961231 230509"},
        {"%Y%m%d%H%M%S", "19961231230509"},
        {"%A %B %b %j %w %#d %#H %%", "Tuesday December Dec 366 2 31 23 %"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(WinStrftime(c.fmt, &t), c.out) << c.fmt;
    t.tm_hour = 0;
    EXPECT_STREQ(WinStrftime("%I %p", &t), "12 AM");
    // "1996" needs five bytes with its terminator, so it cannot fit here and the call reports 0.
    char small[4];
    EXPECT_EQ(WinStrftime(small, sizeof small, "%Y", &t), 0u);
}

TEST(TimeTest, LocalTimeAndSpans)
{
    CTime t(2001, 2, 3, 4, 5, 6);
    EXPECT_EQ(t.GetYear(), 2001);
    EXPECT_EQ(t.GetMonth(), 2);
    EXPECT_EQ(t.GetDay(), 3);
    EXPECT_EQ(t.GetHour(), 4);
    // Days count from 1 for Sunday here, unlike tm_wday, which starts at 0.
    EXPECT_EQ(t.GetDayOfWeek(), 7);  // a Saturday
    EXPECT_STREQ(t.Format("%c"), "02/03/01 04:05:06");
    // One day, one hour, one minute and two seconds apart: 86400 + 3600 + 60 + 2 = 90062.
    CTimeSpan span = CTime(2001, 2, 4, 5, 6, 8) - t;
    EXPECT_EQ(span.GetTotalSeconds(), 90062);
    EXPECT_STREQ(span.Format("%D %H:%M:%S"), "1 01:01:02");
    EXPECT_TRUE(t + span > t);
}

TEST(GeometryTest, RectanglesAsWindowsCountsThem)
{
    CRect r(10, 10, 20, 30);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 20);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 10)));
    // The right and bottom edges lie outside the rectangle, so x = 20 misses while the top left
    // corner hits.
    EXPECT_FALSE(r.PtInRect(CPoint(20, 15)));
    CRect i;
    EXPECT_TRUE(i.IntersectRect(&r, CRect(15, 0, 40, 12)));
    EXPECT_EQ(i, CRect(15, 10, 20, 12));
    // The two only touch at x = 20, which leaves no area; the earlier result in i is replaced by a
    // null rectangle.
    EXPECT_FALSE(i.IntersectRect(&r, CRect(20, 10, 30, 30)));
    EXPECT_TRUE(i.IsRectNull());
    CRect u;
    // An empty rectangle adds nothing to a union, otherwise the origin would pull the corner to
    // (0, 0).
    u.UnionRect(&r, CRect(0, 0, 0, 0));
    EXPECT_EQ(u, r);
    u.UnionRect(&r, CRect(0, 0, 5, 5));
    EXPECT_EQ(u, CRect(0, 0, 20, 30));
    CRect n(5, 5, 1, 1);
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(1, 1, 5, 5));
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(9, 8, 21, 32));
    r.OffsetRect(CPoint(1, 1));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 9));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
    // The x half travels as the unsigned word 0xFFFD and has to be sign-extended to come back as
    // -3.
    EXPECT_EQ(CPoint(MAKELONG(WORD(-3), 7)), CPoint(-3, 7));
}

TEST(CollectionsTest, ArraysAndLists)
{
    CWordArray w;
    w.Add(1);
    w.Add(3);
    w.InsertAt(1, 2);
    // The array holds 1, 2, 3, so indexes 3 and 4 are filled with zeros and 9 lands at 5.
    w.InsertAt(5, 9);  // past the end: grows first
    ASSERT_EQ(w.GetSize(), 6);
    EXPECT_EQ(w[1], 2);
    EXPECT_EQ(w[3], 0);
    w.RemoveAt(3, 2);
    EXPECT_EQ(w.GetUpperBound(), 3);
    EXPECT_EQ(w[3], 9);
    EXPECT_THROW(w.GetAt(4), std::out_of_range);
    EXPECT_THROW(w.RemoveAt(2, 5), std::out_of_range);

    CStringList l;
    l.AddTail("b");
    l.AddHead("a");
    POSITION c = l.AddTail("d");
    l.InsertBefore(c, "c");
    std::string all;
    // GetNext returns the current element and moves p on; p becomes null after the tail, which
    // ends the loop.
    for (POSITION p = l.GetHeadPosition(); p;)
        all += l.GetNext(p).c_str();
    EXPECT_EQ(all, "abcd");
    EXPECT_EQ(l.Find("c"), l.FindIndex(2));
    l.RemoveAt(l.Find("b"));
    EXPECT_STREQ(l.RemoveHead(), "a");
    EXPECT_STREQ(l.GetTail(), "d");
    EXPECT_EQ(l.GetCount(), 2);
    l.RemoveAll();
    EXPECT_THROW(l.GetHead(), std::out_of_range);

    CMapWordToPtr m;
    int x;
    m[7] = &x;
    void* p = nullptr;
    EXPECT_TRUE(m.Lookup(7, p));
    EXPECT_EQ(p, &x);
    EXPECT_FALSE(m.Lookup(8, p));
}

TEST(ObjectTest, RunTimeClassesAndFactories)
{
    CRuntimeClass* c = CRuntimeClass::FromName("CObArray");
    ASSERT_EQ(c, RUNTIME_CLASS(CObArray));
    EXPECT_EQ(c->m_wSchema, 0u);
    EXPECT_TRUE(c->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    CObject* p = c->CreateObject();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CObArray)));
    EXPECT_FALSE(p->IsKindOf(RUNTIME_CLASS(CObList)));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CObList, p), nullptr);
    EXPECT_TRUE(p->IsSerializable());
    delete p;
    // Classes without a factory cannot be found or written by name.
    EXPECT_EQ(CRuntimeClass::FromName("CPtrArray"), nullptr);
    EXPECT_FALSE(RUNTIME_CLASS(CPtrArray)->IsSerializable());
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
}

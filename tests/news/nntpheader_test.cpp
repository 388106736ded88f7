/*
 * Checks the binary form of news headers and article groups by building records byte by byte and
 * comparing them with what the archive code reads and writes. HeaderRecord and MailPart lay out
 * the expected bytes, LoadObject sends bytes through a temporary file and a CArchive, and
 * StoreObject goes the other way. Objects that LoadObject returns belong to the test, which
 * deletes them. One old layout can be told only by the format in the global user preferences, so
 * OldPrefsFormat switches that value for a scope.
 */
#include "news/nntpheader.h"
#include "core/velnaroapp.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "platform/tempdir.h"
#include "support/archivebytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testbytes::Bytes;
using testbytes::StoreObject;

// Loads one object record from the bytes; null when it is not a T.
template <class T> T* LoadObject(const TempDir& dir, const std::string& bytes)
{
    const std::string path = dir / "in.bin";
    testbytes::WriteBytes(path, bytes);
    CObject* pObject = nullptr;
    // Declared before ar, so the archive is destroyed first, while its file still exists.
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    ar >> pObject;
    T* pTyped = dynamic_cast<T*>(pObject);
    // An object of another class is freed here, because the caller gets only null and could not
    // free it. Deleting null does nothing.
    if (!pTyped)
        delete pObject;
    return pTyped;
}

// The mail part of a header with one field and no parts.
Bytes& MailPart(Bytes& b, int32_t nBodyLength)
{
    b.i32(0).i32(nBodyLength).i32(1).i32(0).i32(1);  // offset, length, read, attachment flag, state
    // A count of 1, the field's name and value, then a count of 0 for the parts.
    b.u16(1).str("Subject").u16(1).str("Hi").u16(0);
    return b;
}

// Builds a whole class record: the 0xFFFF tag of a class met for the first time, the schema, the
// length of the name (14), the name, then the object's data. The two flags leave out what older
// layouts lack.
Bytes HeaderRecord(uint32_t nSchema, const std::string& body, bool bFormatWord, int32_t nFormat, bool bPartData)
{
    Bytes b;
    // The schema field is 16 bits wide, so 0x80000002 is written as 2 and gives the same bytes as
    // schema 2.
    b.u16(0xFFFF).u16(uint16_t(nSchema & 0xFFFF)).u16(14).raw("CNNTPMsgHeader");
    MailPart(b, int32_t(body.size()));
    if (bFormatWord)
        b.i32(nFormat);
    b.str("alt.test").i32(42).str("<ref@x>").str("<id@x>").i32(1).str(body);
    // Part flag, part number 2 of 5, and the base subject.
    if (bPartData)
        b.i32(1).i32(2).i32(5).str("Pictures");
    return b;
}

// Changes the preference format for one scope. The preferences are global, so the destructor puts
// the old value back even when a failed ASSERT leaves the test early.
class OldPrefsFormat {
public:
    explicit OldPrefsFormat(DWORD nFormat) : m_nSaved(theApp.GetUserPreferences()->m_nFormat)
    {
        theApp.GetUserPreferences()->m_nFormat = nFormat;
    }
    ~OldPrefsFormat() { theApp.GetUserPreferences()->m_nFormat = m_nSaved; }

private:
    DWORD m_nSaved;
};

}  // namespace

TEST(NntpHeaderArchive, GoldenRecordLoadsAndStoresByteForByte)
{
    // The golden bytes are loaded, checked field by field and stored again, so a change in the
    // order or width of a field shows in one direction or the other.
    TempDir dir;
    const Bytes golden = HeaderRecord(2, "Body text\r\n", true, 2, true);
    CNNTPMsgHeader* pHeader = LoadObject<CNNTPMsgHeader>(dir, golden.data());
    ASSERT_NE(pHeader, nullptr);
    EXPECT_EQ(pHeader->m_strNewsgroup, CString("alt.test"));
    EXPECT_EQ(pHeader->m_nArticleNumber, 42);
    EXPECT_EQ(pHeader->m_strLastReference, CString("<ref@x>"));
    EXPECT_EQ(pHeader->m_strMessageId, CString("<id@x>"));
    EXPECT_STREQ(pHeader->GetBody(), "Body text\r\n");
    EXPECT_EQ(pHeader->m_nPartNumber, 2);
    EXPECT_EQ(pHeader->m_nTotalParts, 5);
    EXPECT_EQ(pHeader->m_strBaseSubject, CString("Pictures"));
    EXPECT_STREQ(pHeader->GetField("subject"), "Hi");
    // Stored back under the versionable schema's class record.
    Bytes expected = HeaderRecord(0x80000002, "Body text\r\n", true, 2, true);
    EXPECT_EQ(StoreObject(dir / "out.bin", pHeader), expected.data());
    delete pHeader;
}

TEST(NntpHeaderArchive, PlaceholderBodyIsStoredEmpty)
{
    TempDir dir;
    CNNTPMsgHeader header;
    // These values repeat the constants in MailPart and HeaderRecord; the byte comparison below
    // fails if either side changes alone.
    header.AddField("Subject", "Hi");
    header.m_bRead = 1;
    header.m_nState = 1;
    header.m_strNewsgroup = "alt.test";
    header.m_nArticleNumber = 42;
    header.m_strLastReference = "<ref@x>";
    header.m_strMessageId = "<id@x>";
    header.m_bPartFlag = 1;
    header.m_nPartNumber = 2;
    header.m_nTotalParts = 5;
    header.m_strBaseSubject = "Pictures";
    // The placeholder must not reach the file: the record holds an empty string, which loads back
    // as no body at all.
    header.SetBody(kRetrievingBodyText);
    header.m_nBodyLength = 0;  // what the mail part holds for a body not yet fetched
    const std::string stored = StoreObject(dir / "out.bin", &header);
    EXPECT_EQ(stored, HeaderRecord(0x80000002, "", true, 2, true).data());
    CNNTPMsgHeader* pBack = LoadObject<CNNTPMsgHeader>(dir, stored);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetBody(), nullptr);
    delete pBack;
}

TEST(NntpHeaderArchive, OlderFormsLoad)
{
    TempDir dir;
    {
        SCOPED_TRACE("format word 1 reads the part data too");
        CNNTPMsgHeader* p = LoadObject<CNNTPMsgHeader>(dir, HeaderRecord(2, "x", true, 1, true).data());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_nTotalParts, 5);
        EXPECT_EQ(p->m_strBaseSubject, CString("Pictures"));
        delete p;
    }
    {
        SCOPED_TRACE("format word 0 reads nothing more");
        Bytes b;
        // Written by hand because HeaderRecord goes on with the newsgroup and the other fields,
        // while this record ends at its format word.
        b.u16(0xFFFF).u16(2).u16(14).raw("CNNTPMsgHeader");
        MailPart(b, 0).i32(0);
        CNNTPMsgHeader* p = LoadObject<CNNTPMsgHeader>(dir, b.data());
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->m_strNewsgroup.IsEmpty());
        EXPECT_EQ(p->m_bNew, 1);
        delete p;
    }
    {
        SCOPED_TRACE("old preference layout: no format word, no part data");
        // Must be alive during the load: nothing in the record itself says that the format word is
        // absent.
        OldPrefsFormat old(CUserPreferences::formatOld);
        CNNTPMsgHeader* p = LoadObject<CNNTPMsgHeader>(dir, HeaderRecord(2, "old", false, 0, false).data());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_nArticleNumber, 42);
        EXPECT_STREQ(p->GetBody(), "old");
        // Without part data both numbers stay at -1, the value for unknown.
        EXPECT_EQ(p->m_nPartNumber, -1);
        EXPECT_EQ(p->m_nTotalParts, -1);
        delete p;
    }
}

TEST(NntpHeader, BuiltFromMailHeader)
{
    CMsgHeader mail;
    mail.AddField("Subject", "Re: x");
    mail.AddField("References", "<a@x> <b@x>");
    mail.SetBody("text");
    CNNTPMsgHeader news(mail);
    EXPECT_TRUE(news.m_strMessageId.IsEmpty());
    // Built from a mail header, the field takes the whole References text, not just its last
    // entry.
    EXPECT_EQ(news.m_strLastReference, CString("<a@x> <b@x>"));
    EXPECT_EQ(news.m_nArticleNumber, 0);
    EXPECT_EQ(news.m_bNew, 1);
    EXPECT_EQ(news.m_nPartNumber, -1);
    EXPECT_STREQ(news.GetBody(), "text");

    mail.AddField("Message-ID", "<m@x>");
    news.m_strNewsgroup = "alt.test";
    news.m_nArticleNumber = 7;
    // Copying a news header keeps the group and the article number, which a header built from mail
    // starts without.
    CNNTPMsgHeader copy(news);
    EXPECT_EQ(copy.m_strNewsgroup, CString("alt.test"));
    EXPECT_EQ(copy.m_nArticleNumber, 7);
    EXPECT_STREQ(copy.GetField("subject"), "Re: x");
    EXPECT_EQ(CNNTPMsgHeader(mail).m_strMessageId, CString("<m@x>"));
}

TEST(NewsArticleGroupArchive, GoldenAndOlderForms)
{
    TempDir dir;
    CNewsArticleGroup group("Thread title");
    group.SetSeries(1);
    group.SetTotalParts(4);
    group.AddPartSeen();
    group.AddPartSeen();
    group.m_nUnread = 3;
    group.m_nArticles = 9;
    // The format is 0 until the group is stored; storing sets it to 2 in the object as well as in
    // the file.
    EXPECT_EQ(group.m_nFormat, 0);
    Bytes golden;
    golden.u16(0xFFFF).u16(1).u16(17).raw("CNewsArticleGroup");
    // Format 2, title, 3 unread, 9 articles, series 1, 4 parts in total, 2 parts seen.
    golden.i32(2).str("Thread title").i32(3).i32(9).i32(1).i32(4).i32(2);
    EXPECT_EQ(StoreObject(dir / "out.bin", &group), golden.data());
    EXPECT_EQ(group.m_nFormat, 2);

    CNewsArticleGroup* pBack = LoadObject<CNewsArticleGroup>(dir, golden.data());
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->m_strTitle, CString("Thread title"));
    EXPECT_EQ(pBack->m_nPartsSeen, 2);
    EXPECT_EQ(pBack->m_nFormat, 2);
    delete pBack;

    Bytes form1;
    // Format 1 ends after the article count, so the total parts come back as -1 and m_nFormat
    // keeps the 1 that was read.
    form1.u16(0xFFFF).u16(1).u16(17).raw("CNewsArticleGroup").i32(1).str("Old").i32(1).i32(2);
    pBack = LoadObject<CNewsArticleGroup>(dir, form1.data());
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->m_strTitle, CString("Old"));
    EXPECT_EQ(pBack->m_nArticles, 2);
    EXPECT_EQ(pBack->m_nTotalParts, -1);
    EXPECT_EQ(pBack->m_nFormat, 1);
    delete pBack;

    // A null title counts as an empty one, in the constructor and in SetTitle.
    CNewsArticleGroup untitled(nullptr);
    EXPECT_TRUE(untitled.m_strTitle.IsEmpty());
    untitled.SetTitle(nullptr);
    EXPECT_TRUE(untitled.m_strTitle.IsEmpty());
}

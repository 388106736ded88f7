/*
 * Pins down the byte layout and the reset, load and look-up rules of the browser, mail, helper and
 * news settings records. The layout tests fill a record, store it through a CArchive and compare
 * the result with bytes built by hand; loading runs the other way. Members are stored in a fixed
 * order without names, so moving one in a Serialize method breaks existing files. The last test
 * covers WriteArchiveFile, which replaces a file only when writing succeeds.
 */
#include "settingstest.h"

#include "platform/base/safefile.h"
#include "core/browserdata.h"
#include "core/helperdata.h"
#include "core/maildata.h"
#include "core/newsprefsdata.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"

#include <QDir>

using namespace settingstest;

namespace {

class RecordsTest : public SettingsTest {
protected:
    std::string Scratch() const { return Base() + "scratch.dat"; }
};

TEST_F(RecordsTest, FontInfoFormAndEmptyFace)
{
    // A blank font is two 4-byte numbers, five single bytes and a 4-byte colour, so 4 + 4 + 5 + 4
    // = 17, and then the length byte of the face.
    CFontInfo font;
    const std::string bytes = StoreToBytes(Scratch(), [&](CArchive& ar) { font.Serialize(ar); });
    EXPECT_EQ(bytes, std::string(18, '\0'));  // 17 fixed bytes, then a zero-length face

    font.Init("Arial");
    font.m_nWeight = 700;
    font.m_bUnderline = 1;
    font.m_nCharSet = 2;
    font.m_crColor = 0x0000FF;
    Bytes expected;
    // The size 12 comes from Init. Of the five single bytes the first is italic, the second
    // underline, the fourth the character set and the fifth pitch and family.
    expected.i32(12).i32(700).u8(0).u8(1).u8(0).u8(2).u8(0).u32(0xFF).str("Arial");
    EXPECT_EQ(StoreToBytes(Scratch(), [&](CArchive& ar) { font.Serialize(ar); }), expected.data());
    CFontInfo loaded;
    LoadFromBytes(Scratch(), expected.data(), [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.m_nWeight, 700);
    EXPECT_EQ(loaded.m_bUnderline, 1);
    EXPECT_EQ(loaded.m_strFaceName, CString("Arial"));
}

// A string of exactly 255 characters takes the prefix FF, FF 00.
TEST_F(RecordsTest, LongStringPrefix)
{
    CFontInfo font;
    font.m_strFaceName = CString('x', 255);
    const std::string bytes = StoreToBytes(Scratch(), [&](CArchive& ar) { font.Serialize(ar); });
    // The prefix follows the 17 fixed bytes. FF announces a 16-bit length, so 255 is the first
    // length that cannot use the one-byte form. The explicit 3 keeps the closing zero byte in the
    // expected string.
    EXPECT_EQ(bytes.substr(17, 3), std::string("\xFF\xFF\x00", 3));
    EXPECT_EQ(bytes.size(), 17u + 3 + 255);
}

TEST_F(RecordsTest, BrowserDefaultsKeepStylesAndVersionZero)
{
    CBrowserData browser;
    browser.m_styles.m_fontProportional.m_strFaceName = "Georgia";
    browser.m_nCacheShare = 7;
    // A reset puts the cache share back from 7 to 1 but leaves the styles alone, so the changed
    // font survives.
    browser.SetDefaults();
    EXPECT_EQ(browser.m_nCacheShare, 1);
    EXPECT_EQ(browser.m_styles.m_fontProportional.m_strFaceName, CString("Georgia"));

    browser.m_nHistoryDays = 3;
    // These four bytes hold only version 0. Serialize takes the version and reads nothing further,
    // so the history setting of 3 stays.
    LoadFromBytes(Scratch(), Bytes().i32(0).data(), [&](CArchive& ar) { browser.Serialize(ar); });
    EXPECT_EQ(browser.m_nVersion, 0);
    EXPECT_EQ(browser.m_nHistoryDays, 3);
}

// Every field changed: the exact bytes, and loading them gives a record that
// stores the same bytes again.
TEST_F(RecordsTest, BrowserRecordRoundTrip)
{
    CBrowserData browser;
    browser.m_strHomePage = "http://home.example/";
    browser.m_bStartAtHomePage = 0;
    browser.m_bCachingEnabled = 0;
    browser.m_nCacheShare = 7;
    browser.m_nHistoryDays = 365;
    CBrowserStyleInfo& st = browser.m_styles;
    st.m_fontHeader.m_nSize = 20;
    st.m_fontHeader.m_bItalic = 1;
    st.m_fontProportional.m_strFaceName = "";
    st.m_fontProportional.m_nCharSet = 238;
    st.m_fontFixed.m_nPitchAndFamily = 49;
    st.m_fontFixed.m_crColor = 0x123456;
    st.m_nImageRendering = 0;
    st.m_crUnvisitedLink = 0x00AA00;
    st.m_crVisitedLink = 0x800080;

    Bytes expected;
    // Flags of the record itself take four bytes, while the font flags below take one. Values not
    // set above, such as weight 700 and size 14, are defaults of a new record, so changing those
    // breaks this test too.
    expected.i32(1).str("http://home.example/").i32(0).i32(0).i32(7).i32(365);
    expected.i32(20).i32(700).u8(1).u8(0).u8(0).u8(0).u8(0).u32(0).str("Times New Roman");
    expected.i32(14).i32(0).u8(0).u8(0).u8(0).u8(238).u8(0).u32(0).str("");
    expected.i32(12).i32(0).u8(0).u8(0).u8(0).u8(0).u8(49).u32(0x123456).str("Courier");
    expected.i32(0).u32(0x00AA00).u32(0x800080);
    const std::string bytes = StoreToBytes(Scratch(), [&](CArchive& ar) { browser.Serialize(ar); });
    EXPECT_EQ(bytes, expected.data());

    CBrowserData loaded;
    LoadFromBytes(Scratch(), bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(StoreToBytes(Scratch(), [&](CArchive& ar) { loaded.Serialize(ar); }), bytes);
    EXPECT_EQ(loaded.m_styles.m_fontProportional.m_strFaceName, CString(""));
    EXPECT_EQ(loaded.m_styles.m_crVisitedLink, COLORREF(0x800080));

    CBorderStyle border;
    EXPECT_EQ(border.m_nStyle, 0);
    // A border style is a bare signed 32-bit number with no version in front.
    border.m_nStyle = -3;
    const std::string borderBytes = StoreToBytes(Scratch(), [&](CArchive& ar) { border.Serialize(ar); });
    EXPECT_EQ(borderBytes, Bytes().i32(-3).data());
    CBorderStyle loadedBorder;
    LoadFromBytes(Scratch(), borderBytes, [&](CArchive& ar) { loadedBorder.Serialize(ar); });
    EXPECT_EQ(loadedBorder.m_nStyle, -3);
}

TEST_F(RecordsTest, MailVersionZeroAndArchiveOrder)
{
    CMailData mail;
    mail.m_strFullName = "Full";
    mail.m_strReturnAddress = "ret@x";
    mail.m_nCheckInterval = 25;
    LoadFromBytes(Scratch(), Bytes().i32(0).data(), [&](CArchive& ar) { mail.Serialize(ar); });
    EXPECT_EQ(mail.m_strFullName, CString("Full"));
    EXPECT_EQ(mail.m_nCheckInterval, 25);

    // The full name comes before the return address in the file.
    const std::string bytes = StoreToBytes(Scratch(), [&](CArchive& ar) { mail.Serialize(ar); });
    // The 15 bytes are 4 for the version, 1 + 4 for Full and 1 + 5 for ret@x. The version is
    // written as 1 although the record was last loaded from version 0.
    EXPECT_EQ(bytes.substr(0, 15), Bytes().i32(1).str("Full").str("ret@x").data());
}

TEST_F(RecordsTest, MailAddressAndAccountName)
{
    struct Case {
        const char* address;
        const char* account;
        const char* server;
        BOOL ok;
        const char* returnAddress;
        const char* accountName;
    };
    const Case cases[] = {
        {"ann@example.org", "", "pop.example", TRUE, "ann@example.org", "ann"},
        {"ann@example.org", "a.user", "pop.example", TRUE, "ann@example.org", "a.user"},
        {"", "a.user", "pop.example", TRUE, "a.user@pop.example", "a.user"},
        {"ann", "a.user", "pop.example", TRUE, "a.user@pop.example", "a.user"},
        {"ann", "", "pop.example", TRUE, "ann@pop.example", "ann"},
        {"", "a.user@isp.example", "pop.example", TRUE, "a.user@isp.example", "a.user"},
        {"", "", "pop.example", FALSE, "", nullptr},
    };
    for (const Case& c : cases) {
        CMailData mail;
        mail.m_strReturnAddress = c.address;
        mail.m_strAccount = c.account;
        mail.m_strMailServer = c.server;
        // The stale text shows that a failing GetReturnAddress empties its output instead of
        // leaving it untouched.
        CString text = "stale";
        EXPECT_EQ(mail.GetReturnAddress(text), c.ok) << c.address << "|" << c.account;
        EXPECT_EQ(text, CString(c.returnAddress)) << c.address << "|" << c.account;
        CString name = "stale";
        EXPECT_EQ(mail.GetAccountName(name), c.accountName ? TRUE : FALSE);
        if (c.accountName) {
            EXPECT_EQ(name, CString(c.accountName));
        }
    }
    CMailData mail;
    EXPECT_FALSE(mail.SetReturnAddress(nullptr));
    EXPECT_TRUE(mail.SetReturnAddress("x@y"));
    EXPECT_EQ(mail.m_strReturnAddress, CString("x@y"));
}

TEST_F(RecordsTest, HelperDefaultsAndLookups)
{
    CHelperData helpers;
    helpers.SetDefaults();
    helpers.SetDefaults();  // a second reset does not double the list
    ASSERT_EQ(helpers.m_types.GetCount(), 22);
    int nWithoutHandler = 0;
    // GetNext returns the current entry and moves pos on, which becomes null after the last one.
    // Handler code 0 occurs in 14 of the 22 default types, all of them under application.
    for (POSITION pos = helpers.m_types.GetHeadPosition(); pos;) {
        auto* pType = static_cast<CMimeTypeInfo*>(helpers.m_types.GetNext(pos));
        if (pType->m_nHandler == 0) {
            ++nWithoutHandler;
            EXPECT_EQ(pType->m_strType, CString("application"));
        }
    }
    EXPECT_EQ(nWithoutHandler, 14);
    EXPECT_EQ(helpers.GetHandlerCode("IMAGE/GIF"), 3);
    EXPECT_EQ(helpers.FindByExtension("JPG")->m_strSubtype, CString("jpeg"));
    EXPECT_EQ(helpers.FindByExtension("z")->m_strSubtype, CString("x-compress"));

    // Two user types with the same type text.
    const LPCTSTR ext1[] = {"one"};
    const LPCTSTR ext2[] = {"one", "two"};
    auto* pFirst = new CMimeTypeInfo("video", "x-demo", ext1, 1, 2, "/bin/a", 1, 0);
    // Both types claim video/x-demo and the extension one. The search by type yields the later
    // entry and the search by extension the earlier, so the two look-ups cannot share one rule for
    // duplicates.
    auto* pSecond = new CMimeTypeInfo("video", "x-demo", ext2, 2, 2, "/bin/b", 1, 0);
    helpers.m_types.AddTail(pFirst);
    helpers.m_types.AddTail(pSecond);
    EXPECT_EQ(helpers.FindByType("video/x-demo"), pSecond);
    EXPECT_EQ(helpers.FindByExtension("ONE"), pFirst);

    // Failed look-ups answer the shared default type.
    CMimeTypeInfo* pNone = helpers.FindByType("model/vrml");
    EXPECT_EQ(pNone, helpers.FindByExtension("vrml"));
    EXPECT_EQ(pNone->m_nAction, CMimeTypeInfo::actionAsk);
    EXPECT_EQ(pNone->m_strActionText, CString("Ask User"));
    EXPECT_EQ(helpers.GetHandlerCode("model/vrml"), 0);

    // Version 0 keeps the list that was there.
    LoadFromBytes(Scratch(), Bytes().i32(0).data(), [&](CArchive& ar) { helpers.Serialize(ar); });
    EXPECT_EQ(helpers.m_types.GetCount(), 24);
}

TEST_F(RecordsTest, HelperGoldenBytesWithAUserType)
{
    // Two types: the class name is written once, the second record refers
    // back to it (0x8001); the extension list is a count and its strings.
    CHelperData helpers;
    const LPCTSTR none[] = {nullptr};
    const LPCTSTR exts[] = {"vrml", "wrl"};
    // The last two arguments are the user-added flag and the handler code, and they are stored the
    // other way round. The null action text with action 0 becomes Browser.
    helpers.m_types.AddTail(new CMimeTypeInfo("text", "plain", none, 0, 0, nullptr, 0, 2));
    helpers.m_types.AddTail(new CMimeTypeInfo("model", "vrml", exts, 2, 2, "C:\\Tools\\view.exe", 1, 0));
    Bytes expected;
    expected.i32(1).u16(2);
    // FFFF announces a new class, followed by schema 1, the name length 13 and the name without a
    // final zero. The class takes index 1 in the archive's table, and the high bit marks a class
    // reference, hence 0x8001 below.
    expected.u16(0xFFFF).u16(1).u16(13).raw("CMimeTypeInfo");
    expected.str("text").str("plain").u16(0).i32(0).str("Browser").i32(2).i32(0);
    expected.u16(0x8001);
    expected.str("model").str("vrml").u16(2).str("vrml").str("wrl").i32(2).str("C:\\Tools\\view.exe").i32(0).i32(1);
    const std::string bytes = StoreToBytes(Scratch(), [&](CArchive& ar) { helpers.Serialize(ar); });
    EXPECT_EQ(bytes, expected.data());

    CHelperData loaded;
    // Starts from the 22 defaults, so the final count of 2 proves that loading replaces the list
    // rather than adding to it.
    loaded.SetDefaults();
    LoadFromBytes(Scratch(), bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    ASSERT_EQ(loaded.m_types.GetCount(), 2);
    auto* pType = static_cast<CMimeTypeInfo*>(loaded.m_types.GetTail());
    EXPECT_EQ(pType->GetTypeText(), CString("model/vrml"));
    EXPECT_EQ(pType->GetExtensionList(), CString("vrml,wrl"));
    EXPECT_EQ(pType->m_strActionText, CString("C:\\Tools\\view.exe"));
    EXPECT_EQ(pType->m_bUserAdded, 1);
    EXPECT_EQ(loaded.FindByExtension("WRL"), pType);
    EXPECT_EQ(loaded.GetHandlerCode("TEXT/PLAIN"), 2);
}

TEST_F(RecordsTest, HelperListWithForeignObjectIsArchiveError)
{
    CHelperData helpers;
    // A class no part of the program has, and a real class that is not a
    // document type.
    const std::string unknown = Bytes().i32(1).u16(1).u16(0xFFFF).u16(1).u16(11).raw("CNoSuchType").data();
    // The 30 zero bytes leave enough data for a whole blank CFontInfo, which takes 18, so it is
    // the class that is refused and not a short file.
    const std::string foreign =
        Bytes().i32(1).u16(1).u16(0xFFFF).u16(1).u16(9).raw("CFontInfo").data() + std::string(30, '\0');
    for (const std::string& b : {unknown, foreign}) {
        EXPECT_THROW(LoadFromBytes(Scratch(), b, [&](CArchive& ar) { helpers.Serialize(ar); }), CArchiveException);
        EXPECT_EQ(helpers.m_types.GetCount(), 0);
    }
}

TEST_F(RecordsTest, NewsDefaults)
{
    CNewsPrefsData news;
    news.m_neverDownload.Add("x@y");
    news.m_fontOldArticles.m_nSize = 30;
    // Unlike the browser record, this reset also restores the fonts, and it empties
    // m_neverDownload.
    news.SetDefaults();
    EXPECT_EQ(news.m_neverDownload.GetSize(), 0);
    EXPECT_EQ(news.m_fontNewArticles.m_crColor, 255u);
    EXPECT_EQ(news.m_fontOldArticles.m_nSize, 12);
    EXPECT_EQ(news.m_fontOldArticles.m_strFaceName, CString("Arial"));
    EXPECT_EQ(StoreToBytes(Scratch(), [&](CArchive& ar) { news.Serialize(ar); }), DefaultNewsBytes());
}

}  // namespace

namespace {

// A failure in the middle of writing leaves the old file as it was and no
// temporary file behind.
TEST_F(RecordsTest, FailedWriteKeepsOldFile)
{
    const std::string path = Base() + "data.dat";
    WriteBytes(path, "old contents");
    // Eight bytes go out before the exception. WriteArchiveFile catches it and answers FALSE, so
    // the caller sees no exception.
    const BOOL bWritten = WriteArchiveFile(path.c_str(), [](CArchive& ar) {
        ar << LONG(1) << LONG(2);
        AfxThrowFileException(CFileException::diskFull);
    });
    EXPECT_FALSE(bWritten);
    EXPECT_EQ(ReadBytes(path), "old contents");
    QDir dir(QString::fromStdString(Base()));
    EXPECT_EQ(dir.entryList(QDir::Files), QStringList{"data.dat"});

    int nCause = -1;
    EXPECT_FALSE(WriteArchiveFile((Base() + "missing/data.dat").c_str(), [](CArchive&) {}, 0, &nCause));
    EXPECT_NE(nCause, int(CFileException::none));
    // Success writes the cause as well, so the value from before this call does not linger.
    EXPECT_TRUE(WriteArchiveFile(
        path.c_str(), [](CArchive& ar) { ar << LONG(7); }, 0, &nCause));
    EXPECT_EQ(nCause, int(CFileException::none));
    EXPECT_EQ(ReadBytes(path), Bytes().i32(7).data());
}

}  // namespace

// The news preferences as the user's preference file holds them: a file
// whose news record was written by the first version (without the
// view-package switch) loads with the switch on and everything else read.
#include "core/newsprefsdata.h"
#include "core/userprefs.h"
#include "platform/base/archive.h"
#include "platform/base/safefile.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

TEST(NewsPreferences, AVersion1RecordLoadsWithViewPackageOnDoubleClickOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString strBase = CString(dir.path().toUtf8().constData()) + "/";
    CUserPreferences written;
    CNewsPrefsData& news = written.m_news;
    news.m_fontNewArticles.Init("Times New Roman");
    news.m_fontNewArticles.m_crColor = 0x008000;
    news.m_neverDownload.Add("spam@example.com");
    news.m_neverDownload.Add("Ads@Example.com");
    ASSERT_TRUE(WriteArchiveFile(strBase + kPrefsFileName, [&](CArchive& ar) {
        ar << DWORD(CUserPreferences::formatCurrent) << DWORD(CUserPreferences::kLayoutSteps);
        written.m_general.Serialize(ar);
        written.m_mail.Serialize(ar);
        written.m_browser.Serialize(ar);
        written.m_helpers.Serialize(ar);
        // The first version's news record: fonts, list, the two read-article
        // switches, and nothing after them.
        ar << LONG(1);
        news.m_fontNewArticles.Serialize(ar);
        news.m_fontOldArticles.Serialize(ar);
        news.m_neverDownload.Serialize(ar);
        ar << LONG(0) << LONG(1);
    }));

    // The user loaded before had the switch off; it must not carry over.
    CUserPreferences prefs;
    prefs.m_news.m_bViewPackageOnDblClk = 0;
    ASSERT_TRUE(prefs.Load(strBase));
    EXPECT_EQ(prefs.m_news.m_nVersion, 1);
    EXPECT_EQ(prefs.m_news.m_bViewPackageOnDblClk, 1);
    EXPECT_EQ(prefs.m_news.m_bDisplayRead, 0);
    EXPECT_EQ(prefs.m_news.m_bDeleteRead, 1);
    EXPECT_EQ(prefs.m_news.m_fontNewArticles.m_strFaceName, CString("Times New Roman"));
    EXPECT_EQ(prefs.m_news.m_fontNewArticles.m_crColor, 0x008000u);
    EXPECT_EQ(prefs.m_news.m_fontOldArticles.m_crColor, 0u);
    ASSERT_EQ(prefs.m_news.m_neverDownload.GetSize(), 2);
    EXPECT_EQ(prefs.m_news.m_neverDownload[1], CString("Ads@Example.com"));
    // Read whole: nothing was kept aside as damaged.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{kPrefsFileName});

    // Saved again, the record is the current version and keeps the switch.
    prefs.m_news.m_bViewPackageOnDblClk = 0;
    ASSERT_TRUE(prefs.Save(strBase));
    CUserPreferences again;
    ASSERT_TRUE(again.Load(strBase));
    EXPECT_EQ(again.m_news.m_nVersion, 2);
    EXPECT_EQ(again.m_news.m_bViewPackageOnDblClk, 0);
    EXPECT_EQ(again.m_news.m_neverDownload.GetSize(), 2);
}

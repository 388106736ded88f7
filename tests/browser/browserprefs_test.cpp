// The Browser preference page in the real Preferences sheet: what it shows,
// its range checks, the cache settings that reach the disk cache only on OK,
// and Empty Cache Now asking first.
#include "browser/browserprefs.h"
#include "browser/diskcache.h"
#include "common/url.h"
#include "core/prefsheet.h"
#include "core/userprefs.h"
#include "platform/ui/msgbox.h"
#include "platform/draw/look.h"
#include "platform/ui/responder.h"
#include "platform/ui/windowdc.h"
#include "platform/ui/wnd_p.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "support/diskcachesettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Drives the Browser preference page inside a modal sheet and checks what the page leaves in the
// preference record and in the running disk cache. SetUp points the cache at a temporary directory
// and puts known values in the record, and Run then opens the sheet on that record and hands the
// page to a test's script. The script edits controls and presses buttons as a user would, and its
// return value is the sheet's result. State carries over between the runs of one test: the record,
// the cache and the list of questions asked are shared by them all.
class BrowserPrefsTest : public ::testing::Test {
protected:
    // The order matters: the cache is closed before its directory and owner are switched, and the
    // settings are applied only once the record is filled, so that m_nLimit holds the limit for a
    // share of 2. A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        RegisterVelnaroResources();
        RegisterBrowserPreferencePage();
        ASSERT_TRUE(m_dir.isValid());
        const std::string cache = m_dir.path().toStdString() + "/cache/";
        ::mkdir(cache.c_str(), 0700);
        CloseDiskCache();
        SetCacheDirectoryOverride(cache.c_str());
        const CString owner("U1");
        SetCacheOwnerOverride(&owner);
        m_prefs.m_browser.m_strHomePage = "http://home.example.com/";
        m_prefs.m_browser.m_bStartAtHomePage = 0;
        m_prefs.m_browser.m_nCacheShare = 2;
        m_prefs.m_browser.m_nHistoryDays = 30;
        ApplyCacheSettings(m_prefs.m_browser);
        m_nLimit = GetCacheLimit();
    }
    // Closes the cache while the overrides still stand, then takes them away and clears the page's
    // registration. The temporary directory goes later, when the fixture is destroyed.
    void TearDown() override
    {
        CloseDiskCache();
        SetCacheDirectoryOverride(CString());
        SetCacheOwnerOverride(nullptr);
        RegisterPreferencePage(PREFS_BROWSER, {nullptr, nullptr});
    }
    // Runs the sheet with the Browser page; the script gets the page.
    int Run(std::function<int(CPropertySheet*, CWnd*)> script)
    {
        // The script has to be handed over first, because ShowPreferences returns only when the
        // sheet has ended. For the same reason scripts may capture a test's locals by reference.
        m_responder.AnswerDialog([script](CWnd* w) {
            auto* sheet = static_cast<CPropertySheet*>(w);
            return script(sheet, sheet->GetPage(0));
        });
        return ShowPreferences(nullptr, PREFS_BROWSER, m_prefs, CString());
    }
    static std::string Text(CWnd* page, UINT nID)
    {
        CString text;
        page->GetDlgItemText(int(nID), text);
        return text.str();
    }
    // Stores a complete four-byte document. Closing the file is essential, since emptying the
    // cache keeps an entry that is still being written. A failed assertion leaves only this
    // helper, so the caller checks the entry count itself.
    void Store(const std::string& address)
    {
        CCacheEntry* p = CreateCacheEntry(URL(address.c_str(), GetEmptyURL()), "text/html", 0);
        ASSERT_TRUE(p);
        CacheWrite(p, reinterpret_cast<const BYTE*>("<P>x"), 4);
        CloseCacheFile(p);
    }

    QTemporaryDir m_dir;
    CUserPreferences m_prefs;
    CModalResponder m_responder;
    // The cache limit SetUp arrived at, the yardstick for whether a sheet changed the running
    // cache.
    uint64_t m_nLimit = 0;
};

TEST_F(BrowserPrefsTest, ShowsTheRecordAndWritesItBackOnOk)
{
    std::vector<std::string> shown;
    EXPECT_EQ(Run([&](CPropertySheet* sheet, CWnd* page) {
                  EXPECT_EQ(std::string(sheet->GetPage(0)->m_strCaption), "Browser");
                  // Read before the edits below, and compared once the sheet has ended.
                  shown = {Text(page, IDC_BROWSERPG_HOME_PAGE), Text(page, IDC_BROWSERPG_CACHE_SHARE),
                           Text(page, IDC_BROWSERPG_HISTORY_DAYS)};
                  EXPECT_EQ(page->IsDlgButtonChecked(IDC_BROWSERPG_START_LAST), 1u);
                  EXPECT_EQ(page->IsDlgButtonChecked(IDC_BROWSERPG_CACHING), 1u);
                  EXPECT_EQ(page->IsDlgButtonChecked(IDC_BROWSERPG_RENDER_DITHER), 1u);
                  page->SetDlgItemText(IDC_BROWSERPG_HOME_PAGE, "http://new.example.com/");
                  // CheckDlgButton changes just the button it is given, so the old choice is
                  // cleared by hand before the new one is set.
                  page->CheckDlgButton(IDC_BROWSERPG_START_LAST, 0);
                  page->CheckDlgButton(IDC_BROWSERPG_START_HOME, 1);
                  // The largest accepted value: 366 is refused in OutOfRangeValuesKeepThePageOpen.
                  page->SetDlgItemText(IDC_BROWSERPG_HISTORY_DAYS, "365");
                  page->CheckDlgButton(IDC_BROWSERPG_RENDER_DITHER, 0);
                  page->CheckDlgButton(IDC_BROWSERPG_RENDER_NONE, 1);
                  sheet->PressButton(PSBTN_OK);
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"http://home.example.com/", "2", "30"}));
    EXPECT_EQ(m_prefs.m_browser.m_strHomePage, CString("http://new.example.com/"));
    EXPECT_EQ(m_prefs.m_browser.m_bStartAtHomePage, 1);
    EXPECT_EQ(m_prefs.m_browser.m_nHistoryDays, 365);
    EXPECT_EQ(m_prefs.m_browser.m_styles.m_nImageRendering, 0);
}

// The program's look (its dialog font above all) for one test, and Qt's
// own again afterwards.
struct ClassicLookScope {
    // These initialisers run before the constructor's body, so they hold the look as it was before
    // ApplyClassicLook changes it.
    QFont font = QApplication::font();
    QPalette palette = QApplication::palette();
    QString style = QApplication::style()->name();
    ClassicLookScope() { ApplyClassicLook(); }
    ~ClassicLookScope()
    {
        QApplication::setFont(font);
        QApplication::setPalette(palette);
        if (QApplication::style()->name() != style)
            QApplication::setStyle(style);
    }
};

// The samples show their fonts' names whole, the 26-point header font too,
// and every push button its whole label, in the program's dialog font.
TEST_F(BrowserPrefsTest, TheSamplesAndButtonsHoldTheirTexts)
{
    const CBrowserStyleInfo& styles = m_prefs.m_browser.m_styles;
    // Makes sure the large header font is really what gets measured; a smaller default would let
    // the fit checks pass too easily.
    ASSERT_EQ(styles.m_fontHeader.m_nSize, 26);
    // Must precede Run, so that the page is created under this look.
    ClassicLookScope look;
    std::vector<std::string> buttons;
    EXPECT_EQ(Run([&](CPropertySheet*, CWnd* page) {
                  const struct {
                      UINT nID;
                      const CFontInfo& font;
                  } samples[] = {{IDC_BROWSERPG_PROPORTIONAL_SAMPLE, styles.m_fontProportional},
                                 {IDC_BROWSERPG_FIXED_SAMPLE, styles.m_fontFixed},
                                 {IDC_BROWSERPG_HEADER_SAMPLE, styles.m_fontHeader}};
                  for (const auto& sample : samples) {
                      CWnd* pSample = page->GetDlgItem(int(sample.nID));
                      EXPECT_NE(pSample, nullptr);
                      // Skips the sample instead of asserting, as a fatal gtest assertion returns
                      // void and this lambda returns int.
                      if (!pSample)
                          continue;
                      CClientDC dc(pSample);
                      CFont font;
                      sample.font.CreateFont(font, &dc);
                      dc.SelectObject(&font);
                      const CSize extent = dc.GetTextExtent(sample.font.m_strFaceName);
                      CRect rc;
                      pSample->GetClientRect(&rc);
                      // Inside the sample's one-pixel frame.
                      EXPECT_LE(extent.cx, rc.Width() - 2) << sample.font.m_strFaceName.str();
                      EXPECT_LE(extent.cy, rc.Height() - 2) << sample.font.m_strFaceName.str();
                  }
                  for (QPushButton* button : GetWidget(page)->findChildren<QPushButton*>()) {
                      QString label = button->text();
                      // Drops the mnemonic marks, which take no width: "&Empty" becomes "Empty",
                      // and a doubled "&&" becomes a single "&".
                      label.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
                      buttons.push_back(label.toStdString());
                      // Keeps four pixels of the width free: a button 80 wide may carry a label of
                      // at most 76.
                      EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(label), button->width() - 4)
                          << label.toStdString();
                  }
                  return IDCANCEL;
              }),
              IDCANCEL);
    // Without this, a search that found no buttons would pass the loop unnoticed.
    EXPECT_GE(buttons.size(), 6u);
}

// Neither filling the page nor Restore Defaults touches the running cache;
// a cancelled sheet leaves it and the record as they were, OK applies.
TEST_F(BrowserPrefsTest, CacheSettingsReachTheCacheOnlyOnOk)
{
    // The later checks that caching is still on mean something only if it was on to begin with.
    ASSERT_TRUE(IsCachingEnabled());
    EXPECT_EQ(Run([&](CPropertySheet*, CWnd* page) {
                  page->SendMessage(WM_COMMAND, IDC_BROWSERPG_RESTORE_DEFAULTS);
                  // The default share, 1, differs from the record's 2, which shows that the
                  // command did refill the page.
                  EXPECT_EQ(Text(page, IDC_BROWSERPG_CACHE_SHARE), "1");
                  page->CheckDlgButton(IDC_BROWSERPG_CACHING, 0);
                  page->SetDlgItemText(IDC_BROWSERPG_CACHE_SHARE, "7");
                  EXPECT_TRUE(IsCachingEnabled());
                  EXPECT_EQ(GetCacheLimit(), m_nLimit);
                  return IDCANCEL;
              }),
              IDCANCEL);
    EXPECT_TRUE(IsCachingEnabled());
    EXPECT_EQ(GetCacheLimit(), m_nLimit);
    EXPECT_EQ(m_prefs.m_browser.m_nCacheShare, 2);
    EXPECT_EQ(m_prefs.m_browser.m_strHomePage, CString("http://home.example.com/"));

    EXPECT_EQ(Run([&](CPropertySheet* sheet, CWnd* page) {
                  page->SetDlgItemText(IDC_BROWSERPG_CACHE_SHARE, "7");
                  sheet->PressButton(PSBTN_OK);
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(m_prefs.m_browser.m_nCacheShare, 7);
    // The limit is a percentage of free space: with 40,000,000 bytes free, a share of 2 gives
    // 800,000 and 7 gives 2,800,000. Only the direction is checked, since the real free space is
    // not fixed.
    EXPECT_GT(GetCacheLimit(), m_nLimit);
    EXPECT_EQ(Run([&](CPropertySheet* sheet, CWnd* page) {
                  page->CheckDlgButton(IDC_BROWSERPG_CACHING, 0);
                  sheet->PressButton(PSBTN_OK);
                  return IDOK;
              }),
              IDOK);
    EXPECT_FALSE(IsCachingEnabled());
}

TEST_F(BrowserPrefsTest, OutOfRangeValuesKeepThePageOpen)
{
    const struct {
        UINT nID;
        const char* text;
    } cases[] = {{IDC_BROWSERPG_CACHE_SHARE, "0"},
                 {IDC_BROWSERPG_CACHE_SHARE, "11"},
                 {IDC_BROWSERPG_HISTORY_DAYS, "366"},
                 {IDC_BROWSERPG_HISTORY_DAYS, "-1"}};
    for (const auto& c : cases) {
        bool bStayedOpen = false;
        // Each case opens a new sheet on the unchanged record, so just one field is bad at a time.
        Run([&](CPropertySheet* sheet, CWnd* page) {
            page->SetDlgItemText(int(c.nID), c.text);
            sheet->PressButton(PSBTN_OK);
            // Taken right after OK is pressed, before the script's own IDCANCEL closes the sheet.
            bStayedOpen = !sheet->IsEnded();
            return IDCANCEL;
        });
        EXPECT_TRUE(bStayedOpen) << c.text;
        EXPECT_EQ(m_prefs.m_browser.m_nCacheShare, 2) << c.text;
        EXPECT_EQ(m_prefs.m_browser.m_nHistoryDays, 30) << c.text;
    }
    ASSERT_FALSE(m_responder.Asked().empty());
    EXPECT_EQ(m_responder.Asked()[1].kind, ModalQuestion::MessageBox);
}

TEST_F(BrowserPrefsTest, EmptyCacheNowAsksFirst)
{
    Store("http://a.example.com/one.html");
    Store("http://a.example.com/two.html");
    ASSERT_EQ(GetCacheEntryCount(), 2);
    // No comes first, so that both documents are still there for Yes to remove: the count is 2
    // after the first round and 0 after the second.
    for (const int nAnswer : {IDNO, IDYES}) {
        Run([&](CPropertySheet*, CWnd* page) {
            // Set before the command is sent, because the box is answered while SendMessage is
            // still running.
            m_responder.Answer(nAnswer);
            page->SendMessage(WM_COMMAND, IDC_BROWSERPG_EMPTY_CACHE);
            return IDCANCEL;
        });
        EXPECT_EQ(GetCacheEntryCount(), nAnswer == IDYES ? 0 : 2);
    }
    // The responder's list can hold other kinds of question, so message boxes are picked out;
    // exactly two must remain, one for each press.
    std::vector<std::string> questions;
    for (const ModalQuestion& q : m_responder.Asked())
        if (q.kind == ModalQuestion::MessageBox)
            questions.push_back(q.text);
    EXPECT_EQ(questions,
              (std::vector<std::string>(2, "Are you sure you want to remove every document from the cache?")));
}

}  // namespace

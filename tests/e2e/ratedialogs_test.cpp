// The Rate URL and Private Rating List dialogs in the running program: the
// private list on disk, and the background reports caught by a scripted web
// server that stands at the rating-report address.
#include <gtest/gtest.h>

#include "browser/browserwiring.h"
#include "browser/navigate.h"
#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/corewiring.h"
#include "core/mainfrm.h"
#include "core/ratedlgs.h"
#include "core/rating.h"
#include "core/standardurls.h"
#include "core/userinfo.h"
#include "core/usersdata.h"
#include "core/usersession.h"
#include "core/velnaroapp.h"
#include "e2e/startapp.h"
#include "platform/ui/columnlist.h"
#include "platform/draw/look.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wnd_p.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/httpscript.h"
#include "support/pump.h"

#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the real program in a temporary home and drives its rating dialogs through window messages.
// SetUp writes the account and the report address to disk before the start, which reads them. Each
// test queues its answers in a CModalResponder first and then opens the dialog, since the answer
// runs inside the modal call. Results are then read from three places: the list in memory, a
// second list built from its file, and the requests the server kept. The server is a member, so it
// already has an address when SetUp asks for it.
struct RatingDialogs : ::testing::Test {
    QTemporaryDir home;
    CScriptedHttpServer server{[](int, const std::string&) {
        return CScriptedHttpServer::Reply{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<P>Thank you"};
    }};

    void SetUp() override
    {
        qputenv("VELNARO_HOME", home.path().toLocal8Bit());
        // The command "true" ends at once with success, so an editor started from here can't hold
        // up a test. VISUAL is cleared because programs by custom prefer it to EDITOR.
        qputenv("EDITOR", "true");
        qunsetenv("VISUAL");
        RegisterVelnaroResources();
        RegisterCoreLayer();
        RegisterBrowserLayer();  // the background reports
        // One account without a password: the start logs it in at once.
        CUsersData users;
        users.SetDirectories(Base().c_str(), (Base() + "users/").c_str());
        ASSERT_TRUE(users.CreateUsersDirectory());
        CUserInfo account;
        account.SetName("Zoe");
        // A negative result means no account was made. A fatal failure here leaves SetUp early and
        // skips the test body, but TearDown still runs.
        ASSERT_GE(users.CreateUser(account), 0);
        ASSERT_TRUE(users.Save());
        // The rating reports go to the scripted server.
        CStandardUrls urls;
        urls.Load(Base().c_str(), nullptr);
        // Slot 14 holds the report address. It ends in "?" because the program appends the query
        // to it: "/report?" becomes "/report?url=...&rating=2".
        urls.SetStandardUrl(14, server.Url("/report?").c_str());
        ASSERT_TRUE(urls.Save(Base().c_str()));
        ASSERT_TRUE(StartApp());
    }
    void TearDown() override
    {
        // The frame is null when SetUp failed before the program had its window, so only
        // ExitInstance is left to do then.
        if (g_pMainFrame)
            g_pMainFrame->DestroyWindow();
        theApp.ExitInstance();
    }

    // The closing slash is part of the result; callers append names such as "users/" to it
    // directly.
    std::string Base() const { return home.path().toStdString() + "/"; }

    // The entries of the private list as its file holds them, in the order
    // of the list in memory (reading gives the entries another order).
    std::vector<std::string> EntriesOnDisk() const
    {
        // A separate list is built from the file, so the result shows what was really saved and
        // not what the program holds in memory.
        CCensoredList list((Base() + "Velns001.dat").c_str());
        std::vector<std::string> entries = Entries(list);
        std::vector<std::string> ordered;
        if (const CCensoredList* shown = ContentFilter().GetPrivateList())
            for (const std::string& e : Entries(*shown))
                if (std::find(entries.begin(), entries.end(), e) != entries.end())
                    ordered.push_back(e);
        // The memory order is used only when it accounts for the whole file. With A, B in memory
        // and B, A on disk the result is A, B. If the disk also holds C, two entries face three
        // and the file's own list is returned, so the extra entry still fails a comparison.
        return ordered.size() == entries.size() ? ordered : entries;
    }
    static std::vector<std::string> Entries(const CCensoredList& list)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < list.GetPathCount(); ++i) {
            CString text;
            list.GetPathText(text, i);
            // Gives the rating's name, a space and the address, as in "KA  (6+) news:alt.kids".
            // The double space belongs to the name, and expected texts must repeat it.
            entries.push_back(std::string(CRating::GetName(list.GetPath(i)->m_nRating)) + " " + text.c_str());
        }
        return entries;
    }

    // The GET lines of the reports the server received.
    std::vector<std::string> Reports()
    {
        std::vector<std::string> lines;
        // Cuts each request at its first line end. Without one, find gives npos and the whole text
        // is kept.
        for (const std::string& request : server.Requests())
            lines.push_back(request.substr(0, request.find("\r\n")));
        return lines;
    }
};

std::string Text(CWnd* dlg, UINT id)
{
    CString text;
    dlg->GetDlgItemText(int(id), text);
    return text.c_str();
}

// Which type button is checked: "HTTP" ... "News", or "" for none.
std::string CheckedType(CWnd* dlg)
{
    const std::pair<UINT, const char*> types[] = {{IDC_RATEURL_HTTP, "HTTP"},
                                                  {IDC_RATEURL_GOPHER, "Gopher"},
                                                  {IDC_RATEURL_FTP, "FTP"},
                                                  {IDC_RATEURL_MAIL, "Mail"},
                                                  {IDC_RATEURL_NEWS, "News"}};
    std::string checked;
    // Names are joined and the loop doesn't stop at the first hit, so two checked buttons would
    // give "HTTPFTP" and fail the comparison.
    for (const auto& [id, name] : types)
        if (dlg->IsDlgButtonChecked(int(id)) == BST_CHECKED)
            checked += name;
    return checked;
}

// The message goes to the button itself, so the dialog hears of the click from its control, as
// with a real one.
void Click(CWnd* dlg, UINT id) { dlg->GetDlgItem(int(id))->SendMessage(BM_CLICK); }

// The position in the list is the rating itself, 0 for EC up to 4 for AO; the slider uses the same
// numbers.
int ComboRating(CWnd* dlg) { return static_cast<CComboBox*>(dlg->GetDlgItem(IDC_RATEURL_RATING))->GetCurSel(); }

int SliderRating(CWnd* dlg) { return static_cast<CSliderCtrl*>(dlg->GetDlgItem(IDC_RATEURL_SLIDER))->GetPos(); }

void ChooseRating(CWnd* dlg, int rating)
{
    auto* combo = static_cast<CComboBox*>(dlg->GetDlgItem(IDC_RATEURL_RATING));
    combo->SetCurSel(rating);
    // Setting the selection from code sends no notification, so the dialog has to be told by hand
    // or the slider and picture would stay behind. The low word is the control, the high word the
    // event.
    dlg->SendMessage(WM_COMMAND, MAKELONG(IDC_RATEURL_RATING, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
}

void MoveSlider(CWnd* dlg, int rating)
{
    auto* slider = static_cast<CSliderCtrl*>(dlg->GetDlgItem(IDC_RATEURL_SLIDER));
    slider->SetPos(rating);
    // As with the list, SetPos alone tells the dialog nothing. The high word of the message
    // carries the new position.
    dlg->SendMessage(WM_HSCROLL, MAKELONG(4, rating), reinterpret_cast<LPARAM>(slider->m_hWnd));
}

// The picture's pixel at its centre, to tell the five pictures apart.
unsigned PictureColour(CWnd* dlg)
{
    // Samples the middle column of the fifth row from the top. 0 means there is no picture; an
    // opaque pixel is never 0, because its alpha byte is 255.
    auto* label = qobject_cast<QLabel*>(GetWidget(dlg->GetDlgItem(IDC_RATEURL_PICTURE)));
    if (!label || label->pixmap().isNull())
        return 0;
    const QImage image = label->pixmap().toImage();
    return image.pixel(image.width() / 2, 4);
}

}  // namespace

// The slider's selection band runs from the lowest rating to the chosen one
// and is drawn in the channel: the wider the band, the more of it shows.
TEST_F(RatingDialogs, TheRatingSliderShowsItsBand)
{
    const auto bandPixels = [](CSliderCtrl* pSlider) {
        const QImage image = GetWidget(pSlider)->grab().toImage();
        const COLORREF cr = GetSysColor(COLOR_HIGHLIGHT);
        // COLORREF keeps red in the low byte and QRgb keeps blue there, so the colour is rebuilt
        // channel by channel. The pixels are then compared exactly.
        const QRgb band = qRgb(GetRValue(cr), GetGValue(cr), GetBValue(cr));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == band;
        return n;
    };
    std::vector<std::string> seen;
    std::vector<int> pixels;
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        auto* pSlider = static_cast<CSliderCtrl*>(w->GetDlgItem(IDC_RATEURL_SLIDER));
        const auto note = [&] {
            int nMin = 0, nMax = 0;
            pSlider->GetSelection(nMin, nMax);
            seen.push_back(std::to_string(nMin) + ".." + std::to_string(nMax));
            pixels.push_back(bandPixels(pSlider));
        };
        note();
        MoveSlider(w, 1);
        note();
        ChooseRating(w, 3);
        note();
        pSlider->ClearSel();
        note();
        return IDCANCEL;
    });
    RateURL(nullptr, "ftp://ftp.example.com/pub");
    // The dialog opens at rating 4, hence the first band. A cleared selection reads as -1 at both
    // ends.
    EXPECT_EQ(seen, (std::vector<std::string>{"0..4", "0..1", "0..3", "-1..-1"}));
    ASSERT_EQ(pixels.size(), 4u);
    // The samples aren't in order of width: 0 is the band to 4, 2 the band to 3, 1 the band to 1,
    // and 3 has no band.
    EXPECT_GT(pixels[0], pixels[2]);
    EXPECT_GT(pixels[2], pixels[1]);
    EXPECT_GT(pixels[1], 0);
    EXPECT_EQ(pixels[3], 0);
}

// The first dialog goes through type switching, the coupling of slider and list, a refused OK and
// an accepted one. The second rates the same address again, to show that the list replaces its
// entry while the server gets a report for each rating.
TEST_F(RatingDialogs, RateURLRewritesTheTypeAndReportsEveryRating)
{
    std::vector<std::string> seen;
    unsigned pictureAO = 0, pictureEC = 0, pictureAfterSlider = 0;
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        seen.push_back(Text(w, IDC_RATEURL_LOCATION) + " " + CheckedType(w) + " " + std::to_string(ComboRating(w)) +
                       std::to_string(SliderRating(w)));
        pictureAO = PictureColour(w);
        // Switching the type takes off a known scheme with its slashes; a
        // colon that ends no scheme (a port, a drive) stays.
        const struct {
            const char* location;
            UINT button;
        } types[] = {
            {"mailto:joe@example.com", IDC_RATEURL_NEWS}, {"localhost:8080/x.html", IDC_RATEURL_GOPHER},
            {"www.example.com:21/pub", IDC_RATEURL_FTP},  {"c:/pages/a.htm", IDC_RATEURL_HTTP},
            {"Gopher://host/1/menu", IDC_RATEURL_MAIL},
        };
        for (const auto& t : types) {
            w->SetDlgItemText(IDC_RATEURL_LOCATION, t.location);
            Click(w, t.button);
            seen.push_back(Text(w, IDC_RATEURL_LOCATION) + " " + CheckedType(w));
        }
        w->SetDlgItemText(IDC_RATEURL_LOCATION, "ftp://ftp.example.com/pub");
        Click(w, IDC_RATEURL_HTTP);
        seen.push_back(Text(w, IDC_RATEURL_LOCATION) + " " + CheckedType(w));
        Click(w, IDC_RATEURL_GOPHER);
        seen.push_back(Text(w, IDC_RATEURL_LOCATION) + " " + CheckedType(w));
        // The slider and the list follow each other.
        MoveSlider(w, 0);
        pictureEC = PictureColour(w);
        seen.push_back(std::to_string(ComboRating(w)) + std::to_string(SliderRating(w)));
        ChooseRating(w, 3);
        pictureAfterSlider = PictureColour(w);
        seen.push_back(std::to_string(ComboRating(w)) + std::to_string(SliderRating(w)));
        // A bare prefix is no location: OK keeps the dialog open.
        w->SetDlgItemText(IDC_RATEURL_LOCATION, "http://");
        // The refusal shows a message box inside this call. It takes the IDOK queued below, and
        // only then is the dialog's state read.
        w->SendMessage(WM_COMMAND, IDOK);
        seen.push_back(static_cast<CDialog*>(w)->IsEnded() ? "ended" : "open");
        w->SetDlgItemText(IDC_RATEURL_LOCATION, "http://joe:pw@www.example.com/a b?x=1");
        ChooseRating(w, 2);
        w->SendMessage(WM_COMMAND, IDOK);
        // The dialog has already ended with IDOK, and that result stands: RateURL returns IDOK,
        // not this value.
        return IDCANCEL;
    });
    // Answers are used in the order the windows open, so this one, queued after the dialog's, goes
    // to the message box. It must be in place before RateURL blocks.
    r.Answer(IDOK);
    EXPECT_EQ(RateURL(nullptr, ""), IDOK);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "http:// HTTP 44", "news:joe@example.com News", "gopher://localhost:8080/x.html Gopher",
                        "ftp://www.example.com:21/pub FTP", "http://c:/pages/a.htm HTTP", "mailto:host/1/menu Mail",
                        "http://ftp.example.com/pub HTTP", "gopher://ftp.example.com/pub Gopher", "00", "33", "open"}));
    EXPECT_NE(pictureAO, 0u);
    EXPECT_NE(pictureEC, 0u);
    EXPECT_NE(pictureAO, pictureEC);
    EXPECT_NE(pictureAfterSlider, pictureEC);
    ASSERT_GE(r.Asked().size(), 2u);
    EXPECT_EQ(r.Asked()[0].id, UINT(IDD_RATE_URL));
    EXPECT_EQ(r.Asked()[1].text, "Please type the address of the location to rate.");

    // Rated again with another rating: one entry, and a second report.
    CModalResponder r2;
    r2.AnswerDialog([&](CWnd* w) {
        seen.push_back(Text(w, IDC_RATEURL_LOCATION));
        ChooseRating(w, 3);
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    EXPECT_EQ(RateURL(nullptr, "http://joe:pw@www.example.com/a b?x=1"), IDOK);
    EXPECT_EQ(seen.back(), "http://joe:pw@www.example.com/a b?x=1");
    // Reports are sent in the background and may arrive after RateURL returns. Running events a
    // little longer afterwards lets a surplus third report turn up and fail the comparison.
    ASSERT_TRUE(RunEventsUntil([&] { return server.Connections() == 2; }));
    RunEventsFor(100);
    // The list keeps the path and query without the "?" between them.
    const std::vector<std::string> expected = {"M  (17+) http://www.example.com/a bx=1"};
    EXPECT_EQ(Entries(*ContentFilter().GetPrivateList()), expected);
    EXPECT_EQ(EntriesOnDisk(), expected);
    // The report keeps the "?" as %3F, while the list drops it. The name and password typed before
    // the host appear in neither.
    const std::string query = "url=http%3A%2F%2Fwww.example.com%2Fa%20b%3Fx%3D1";
    EXPECT_EQ(Reports(), (std::vector<std::string>{"GET /report?" + query + "&rating=2 HTTP/1.0",
                                                   "GET /report?" + query + "&rating=3 HTTP/1.0"}));
    // Nothing of the answer reaches the user.
    for (const ModalQuestion& q : r2.Asked())
        EXPECT_NE(q.kind, ModalQuestion::MessageBox) << q.text;
}

TEST_F(RatingDialogs, ALocationWithoutItsOwnTypeKeepsItsScheme)
{
    // The "?" is a marker: an empty result later proves that the dialog was really looked at and
    // had no type checked.
    std::string shown, checked = "?";
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        shown = Text(w, IDC_RATEURL_LOCATION);
        checked = CheckedType(w);
        ChooseRating(w, 1);
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    EXPECT_EQ(RateURL(nullptr, "telnet://bbs.example.com:23"), IDOK);
    EXPECT_EQ(shown, "telnet://bbs.example.com:23");
    EXPECT_EQ(checked, "");
    // Listed as the Telnet window's address of the host: with its path.
    EXPECT_EQ(EntriesOnDisk(), (std::vector<std::string>{"KA  (6+) telnet://bbs.example.com:23/"}));
}

TEST_F(RatingDialogs, PrivateListChangesAreSavedAsTheyAreMade)
{
    CCensoredList* list = ContentFilter().GetPrivateList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Add(4, "http://www.example.com/", 0));
    ASSERT_TRUE(list->Add(1, "news:alt.kids", 0));
    // Saved before the dialog opens, so that later differences in the file come from the dialog's
    // own actions.
    ASSERT_TRUE(list->Save());

    std::vector<std::vector<std::string>> rows, disk;
    // Takes the rows shown and the file's entries at the same moment. Both use the form "rating
    // address", so they can be compared directly.
    const auto snapshot = [&](CWnd* w) {
        auto* grid = dynamic_cast<CColumnList*>(w->GetDlgItem(IDC_RATINGLIST_LIST));
        std::vector<std::string> shown;
        for (int i = 0; i < grid->GetRowCount(); ++i)
            shown.push_back(std::string(grid->GetRowText(i, 0).c_str()) + " " + grid->GetRowText(i, 1).c_str());
        rows.push_back(shown);
        disk.push_back(EntriesOnDisk());
    };
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        auto* grid = dynamic_cast<CColumnList*>(w->GetDlgItem(IDC_RATINGLIST_LIST));
        snapshot(w);
        // Properties of the web entry: rated EC.
        grid->SelectRow(0);
        // Opens the second dialog inside this call, which returns once that one has ended; the
        // next snapshot therefore sees the edit.
        w->SendMessage(WM_COMMAND, MAKELONG(IDC_RATINGLIST_PROPERTIES, BN_CLICKED));
        snapshot(w);
        // Remove the web entry, now the second row.
        grid->SelectRow(1);
        w->SendMessage(WM_COMMAND, MAKELONG(IDC_RATINGLIST_REMOVE, BN_CLICKED));
        snapshot(w);
        return IDCANCEL;  // closed without Close: the changes are kept all the same
    });
    std::string edited;
    // Queued second because it answers the properties dialog, which opens while the list's answer
    // is still running.
    r.AnswerDialog([&](CWnd* w) {
        edited = Text(w, IDC_RATEURL_LOCATION) + " " + std::to_string(ComboRating(w));
        ChooseRating(w, 0);
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    CPrivateRatingListDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(edited, "http://www.example.com/ 4");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"AO (21+) http://www.example.com/", "KA  (6+) news:alt.kids"}));
    // An edited entry moves to the end of the list, so the web address goes from row 0 to row 1.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"KA  (6+) news:alt.kids", "EC  (3+) http://www.example.com/"}));
    EXPECT_EQ(disk[1], rows[1]);
    EXPECT_EQ(rows[2], (std::vector<std::string>{"KA  (6+) news:alt.kids"}));
    EXPECT_EQ(disk[2], rows[2]);
    // Editing sends no report.
    RunEventsFor(100);
    EXPECT_EQ(server.Connections(), 0);
}

// The setup dialog opens from within the rating list. The account is then read back from disk
// while the program still runs, so a save made only at exit would not pass.
TEST_F(RatingDialogs, UserSetupButtonEditsTheLoggedInAccountAndSavesAtOnce)
{
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        w->SendMessage(WM_COMMAND, MAKELONG(IDC_RATINGLIST_USERSETUP, BN_CLICKED));
        return IDOK;
    });
    r.AnswerDialog([&](CWnd* w) {
        w->SetDlgItemText(IDC_USERPROPS_NAME, "Zoe B");
        w->SetDlgItemText(IDC_USERPROPS_DATE, "3/4/2016");
        w->SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    });
    CPrivateRatingListDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    CUsersData users;
    users.SetDirectories(Base().c_str(), (Base() + "users/").c_str());
    users.Load();
    // Still one account: the renamed one replaced the old and was not added beside it.
    ASSERT_EQ(users.GetCount(), 1);
    EXPECT_STREQ(users.GetAt(0)->GetName().c_str(), "Zoe B");
    EXPECT_EQ(users.GetAt(0)->m_nBirthYear, 2016);
    EXPECT_EQ(UserSession().GetCurrentUser()->m_nScreening, 1);
}

// Properties, then OK: what the user did not change stays, the site's
// address from its look-up included, in the list and in its file; a new
// host starts without one.
TEST_F(RatingDialogs, EditingAnEntryKeepsTheSitesAddress)
{
    // The first number of the address sits in the lowest byte: 0x0A is 10, followed by 1, 2 and 3
    // in the higher bytes.
    const DWORD dwAddress = 0x0302010A;  // 10.1.2.3
    const auto SiteAddresses = [](const CCensoredList& list) {
        std::vector<std::string> sites;
        // Visits hosts, not paths. A host with no recorded address comes out with 0, as in
        // "other.example 0".
        list.ForEachSite([&](const CCensorSite& site) {
            sites.push_back(std::string(site.m_strHost.c_str()) + " " + std::to_string(site.m_dwAddress));
        });
        return sites;
    };
    // The four cases are an untouched OK, a new rating, a new path on the same host and a new
    // host. Only the last loses the address.
    const struct {
        const char* typed;  // nullptr: nothing changed
        int nRating;
        std::vector<std::string> sites;
    } cases[] = {
        {nullptr, 4, {"games.example " + std::to_string(dwAddress)}},
        {nullptr, 1, {"games.example " + std::to_string(dwAddress)}},
        {"http://games.example/more/", 4, {"games.example " + std::to_string(dwAddress)}},
        {"http://other.example/", 4, {"other.example 0"}},
    };
    for (const auto& c : cases) {
        CCensoredList* list = ContentFilter().GetPrivateList();
        ASSERT_NE(list, nullptr);
        // The entries behind a removed one move up, so taking index 0 until none is left empties
        // the list.
        while (list->GetPathCount() > 0)
            list->RemovePath(0);
        ASSERT_TRUE(list->Add(4, "http://games.example/", dwAddress));
        ASSERT_TRUE(list->Save());
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) {
            dynamic_cast<CColumnList*>(w->GetDlgItem(IDC_RATINGLIST_LIST))->SelectRow(0);
            w->SendMessage(WM_COMMAND, MAKELONG(IDC_RATINGLIST_PROPERTIES, BN_CLICKED));
            return IDOK;
        });
        r.AnswerDialog([&](CWnd* w) {
            if (c.typed)
                w->SetDlgItemText(IDC_RATEURL_LOCATION, c.typed);
            // The rating control is left alone when the rating stays 4, so the first case really
            // confirms an untouched dialog.
            if (c.nRating != 4)
                ChooseRating(w, c.nRating);
            w->SendMessage(WM_COMMAND, IDOK);
            return IDCANCEL;
        });
        CPrivateRatingListDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        const std::string typed = c.typed ? c.typed : "(unchanged)";
        EXPECT_EQ(SiteAddresses(*ContentFilter().GetPrivateList()), c.sites) << typed;
        EXPECT_EQ(SiteAddresses(CCensoredList((Base() + "Velns001.dat").c_str())), c.sites) << typed;
        // Checks that the edit left one entry, not an old and a new one, and guards the GetPath(0)
        // that follows.
        ASSERT_EQ(ContentFilter().GetPrivateList()->GetPathCount(), 1) << typed;
        EXPECT_EQ(ContentFilter().GetPrivateList()->GetPath(0)->m_nRating, c.nRating) << typed;
    }
}

// Common dialogs answered by the test responder: file choice with the flags'
// checks, default extension and invalid names; font, colour and print records;
// the modeless find/replace dialog notifying its owner.
#include <gtest/gtest.h>

#include "platform/ui/commdlg.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/regmsg.h"
#include "platform/ui/responder.h"
#include "platform/ui/wndtable.h"
#include "tests/platform/tempdir.h"

#include <fstream>
#include <vector>

namespace {
// Plays the user's part in a file dialog: it sets the name and the filter, then presses OK through
// the return value. The dialog checks the name after this returns, so one OK can lead to a message
// box and the dialog being asked again. The cast is unchecked, so pass it just windows known to be
// CFileDialog objects.
int ChooseAndOk(CWnd* w, const CString& path, DWORD filter = 0)
{
    static_cast<CFileDialog*>(w)->Choose(path, filter);
    return IDOK;
}

// The temporary stream is destroyed at the end of the statement, so the one byte is written and
// the file closed before the caller goes on. A folder that does not exist makes no error here; the
// file is simply not created.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }
}

TEST(FileDialog, FilterPairsFromTheBarForm)
{
    // Single bars separate the strings and a double bar ends the list. Labels and patterns
    // alternate, so these four strings make two pairs.
    CFileDialog dlg(TRUE, nullptr, nullptr, 0, "Image files (*.bmp,*.dib)|*.bmp;*.dib|All files (*.*)|*.*||");
    auto pairs = CFileDialog::FilterPairs(dlg.m_ofn.lpstrFilter);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_STREQ(pairs[0].first, "Image files (*.bmp,*.dib)");
    EXPECT_STREQ(pairs[0].second, "*.bmp;*.dib");
    EXPECT_STREQ(pairs[1].first, "All files (*.*)");
    EXPECT_STREQ(pairs[1].second, "*.*");
    // A null filter is accepted and gives an empty list, so callers need no check of their own.
    EXPECT_TRUE(CFileDialog::FilterPairs(nullptr).empty());
    CFileDialog single(TRUE, nullptr, nullptr, 0, "QMX-Net Setup|QMXSETUP.EXE||");
    EXPECT_EQ(CFileDialog::FilterPairs(single.m_ofn.lpstrFilter).size(), 1u);
}

TEST(FileDialog, OpenExistingFileGivesItsParts)
{
    TempDir dir;
    Touch(dir / "picture.bmp");
    CModalResponder r;
    // This runs inside DoModal, while the dialog is up. It uses EXPECT and not ASSERT because a
    // failing ASSERT returns without a value, which a lambda returning int cannot do.
    r.AnswerDialog([&](CWnd* w) {
        auto* d = static_cast<CFileDialog*>(w);
        EXPECT_TRUE(d->m_bOpenFileDialog);
        EXPECT_STREQ(d->StartDirectory(), dir.path().c_str());
        // The name is relative, so the full path expected below also proves that it is resolved
        // against the initial directory. The filter index counts from 1: 2 is "All files".
        return ChooseAndOk(w, "picture.bmp", 2);
    });
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "Image files (*.bmp,*.dib)|*.bmp;*.dib|All files (*.*)|*.*||");
    dlg.m_ofn.lpstrTitle = "Select An Image File";
    dlg.m_ofn.lpstrInitialDir = dir.path().c_str();
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(r.Asked().size(), 1u);
    EXPECT_EQ(r.Asked()[0].kind, ModalQuestion::Dialog);
    EXPECT_EQ(r.Asked()[0].id, FILEOPENORD);
    EXPECT_EQ(r.Asked()[0].text, "Select An Image File");
    EXPECT_STREQ(dlg.GetPathName(), (dir / "picture.bmp").c_str());
    EXPECT_STREQ(dlg.GetFileName(), "picture.bmp");
    EXPECT_STREQ(dlg.GetFileExt(), "bmp");
    EXPECT_STREQ(dlg.GetFileTitle(), "picture");
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
    // Both offsets are indexes into the full path in lpstrFile. For "/d/picture.bmp" the name
    // would start at 3 and the extension, past its dot, at 11.
    EXPECT_STREQ(dlg.m_ofn.lpstrFile + dlg.m_ofn.nFileOffset, "picture.bmp");
    EXPECT_STREQ(dlg.m_ofn.lpstrFile + dlg.m_ofn.nFileExtension, "bmp");
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST(FileDialog, MissingFileKeepsTheDialogOpen)
{
    TempDir dir;
    Touch(dir / "there.txt");
    CModalResponder r;
    // Answers are used up in the order they are scripted. Each refused name costs two, one for the
    // dialog and one for its message box, and the third name is accepted: 2 + 2 + 1 gives the five
    // questions counted below.
    r.AnswerDialog([&](CWnd* w) { return ChooseAndOk(w, CString((dir / "missing.txt").c_str())); });
    r.Answer(IDOK);  // the "File not found" box
    r.AnswerDialog([&](CWnd* w) { return ChooseAndOk(w, CString((dir / "nodir/x.txt").c_str())); });
    r.Answer(IDOK);  // the "Path does not exist" box
    r.AnswerDialog([&](CWnd* w) { return ChooseAndOk(w, CString((dir / "there.txt").c_str())); });
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, "All files (*.*)|*.*||");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.GetFileName(), "there.txt");
    const auto& asked = r.Asked();
    ASSERT_EQ(asked.size(), 5u);
    // Entries 0, 2 and 4 are the dialog itself, so the boxes stand at 1 and 3.
    EXPECT_EQ(asked[1].kind, ModalQuestion::MessageBox);
    EXPECT_TRUE(asked[1].text.find("File not found") != std::string::npos);
    // No title was set, so the box carries the open dialog's default caption.
    EXPECT_EQ(asked[1].caption, "Open");
    EXPECT_TRUE(asked[3].text.find("Path does not exist") != std::string::npos);
    EXPECT_EQ(r.Unanswered(), 0);
}

TEST(FileDialog, SaveAsksBeforeReplacingAndAddsTheDefaultExtension)
{
    TempDir dir;
    Touch(dir / "old.dmm");
    {
        // "No" to replacing returns to the dialog; the user then cancels.
        CModalResponder r;
        // The default extension is added before the check for an existing file: "old" becomes
        // "old.dmm", which Touch made, and so the question is asked under that name.
        r.AnswerDialog([&](CWnd* w) { return ChooseAndOk(w, "old"); });
        r.Answer(IDNO);
        r.Answer(IDCANCEL);
        CFileDialog dlg(FALSE, "dmm", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                        "Mail File (*.dmm)|*.dmm|Text Files (*.txt)|*.txt||");
        dlg.m_ofn.lpstrInitialDir = dir.path().c_str();
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // Cancelling also returns something other than IDOK, so a zero here is what tells a user's
        // cancel from a dialog that failed.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        ASSERT_EQ(r.Asked().size(), 3u);
        EXPECT_EQ(r.Asked()[1].type, UINT(MB_YESNO | MB_ICONEXCLAMATION));
        EXPECT_TRUE(r.Asked()[1].text.find("old.dmm already exists") != std::string::npos);
        EXPECT_EQ(r.Asked()[1].caption, "Save As");
    }
    struct Case {
        const char* typed;
        const char* name;
        bool differs;
    };
    // "letter" has no extension and gets the default one. "notes.txt" keeps its own, and the flag
    // reports that it differs from "dmm". "old" becomes the existing old.dmm and needs the Yes to
    // go through.
    for (const Case& c :
         {Case{"letter", "letter.dmm", false}, Case{"notes.txt", "notes.txt", true}, Case{"old", "old.dmm", false}}) {
        CModalResponder r;
        r.AnswerDialog([&](CWnd* w) { return ChooseAndOk(w, c.typed); });
        // Needed by "old" alone, as neither letter.dmm nor notes.txt exists. The responder is made
        // anew for each case, so an unused Yes cannot answer a later one.
        r.Answer(IDYES);
        CFileDialog dlg(FALSE, "dmm", nullptr, OFN_OVERWRITEPROMPT, nullptr);
        dlg.m_ofn.lpstrInitialDir = dir.path().c_str();
        ASSERT_EQ(dlg.DoModal(), IDOK) << c.typed;
        EXPECT_STREQ(dlg.GetPathName(), (dir / c.name).c_str());
        EXPECT_EQ((dlg.m_ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.differs) << c.typed;
    }
}

TEST(FileDialog, InvalidInitialNameFailsWithoutShowing)
{
    struct Case {
        const char* name;
        bool valid;
    };
    // A colon is accepted right after a leading drive letter, as in "c:name", but not in a later
    // part, as in "dir/c:name". Wildcards, bars, quotes, angle brackets and control characters
    // such as the tab make a name invalid, while an empty name, blanks and semicolons do not.
    for (const Case& c : {Case{"report 1.txt", true}, Case{"", true}, Case{"a;b.txt", true},
                          Case{"/tmp/some dir/x.txt", true}, Case{"a|b.txt", false}, Case{"what?.txt", false},
                          Case{"star*", false}, Case{"say \"hi\"", false}, Case{"a<b>", false}, Case{"c:name", true},
                          Case{"e:\\qmxsetup.exe", true}, Case{"dir/c:name", false}, Case{"tab\there", false}}) {
        CModalResponder r;
        CFileDialog dlg(FALSE, nullptr, c.name, OFN_OVERWRITEPROMPT);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.name;  // unscripted: cancelled
        // Both outcomes return IDCANCEL, so the return value cannot tell them apart. The error
        // code does, and so does the number of questions: a valid name shows the dialog once, an
        // invalid one fails before it is shown.
        EXPECT_EQ(CommDlgExtendedError(), c.valid ? 0u : FNERR_INVALIDFILENAME) << c.name;
        EXPECT_EQ(r.Asked().size(), c.valid ? 1u : 0u) << c.name;
    }
}

TEST(FontDialog, OpensWithTheSizeItReturns)
{
    LOGFONT lf{};
    lf.lfHeight = -16;  // 12 points at 96 dots per inch
    lf.lfWeight = 700;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Courier New");
    CHOOSEFONT cf;
    // The record points at lf rather than holding a copy, so the choice is read from lf
    // afterwards, and lf has to outlive each call made with cf.
    cf.lpLogFont = &lf;
    // Tenths of a point: the height of -16 pixels is 16 * 72 / 96 = 12 points, hence 120.
    cf.iPointSize = 120;
    cf.rgbColors = RGB(1, 2, 3);
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_FIXEDPITCHONLY;
    {
        CModalResponder r;
        r.AnswerDialog([](CWnd* w) {
            auto* d = static_cast<CFontDialog*>(w);
            EXPECT_EQ(d->m_lf.lfHeight, -16);
            EXPECT_STREQ(d->GetFaceName(), "Courier New");
            EXPECT_EQ(d->m_cf.Flags & CF_FIXEDPITCHONLY, CF_FIXEDPITCHONLY);
            return IDOK;  // unchanged
        });
        ASSERT_TRUE(ChooseFont(&cf));
        EXPECT_EQ(r.Asked()[0].id, FONTDLGORD);
    }
    EXPECT_EQ(cf.iPointSize, 120);
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(cf.rgbColors, RGB(1, 2, 3));
    // The bold bit follows from the weight of 700 set above; nFontType itself was never filled in
    // by the test.
    EXPECT_EQ(cf.nFontType & (SCREEN_FONTTYPE | BOLD_FONTTYPE), SCREEN_FONTTYPE | BOLD_FONTTYPE);

    // A choice comes back through the record; Cancel leaves it alone.
    {
        CModalResponder r;
        r.AnswerDialog([](CWnd* w) {
            LOGFONT chosen{};
            // Height and point size are given separately and must agree by hand: 10 points at 96
            // dots per inch are 13.3 pixels, rounded to 13, and go with the 100 passed to Choose.
            chosen.lfHeight = -13;
            chosen.lfWeight = 400;
            chosen.lfItalic = 1;
            std::snprintf(chosen.lfFaceName, sizeof chosen.lfFaceName, "%s", "Arial");
            static_cast<CFontDialog*>(w)->Choose(chosen, 100, RGB(255, 0, 0));
            return IDOK;
        });
        r.Answer(IDCANCEL);
        ASSERT_TRUE(ChooseFont(&cf));
        EXPECT_EQ(cf.iPointSize, 100);
        EXPECT_STREQ(lf.lfFaceName, "Arial");
        EXPECT_EQ(lf.lfItalic, 1);
        EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));
        // This second call uses up the scripted Cancel. The record still holds the first call's
        // choice, so "Arial" afterwards shows that nothing was written back.
        EXPECT_FALSE(ChooseFont(&cf));
        EXPECT_STREQ(lf.lfFaceName, "Arial");
    }
}

TEST(ColorDialog, StartsFromTheCurrentColourAndReturnsTheChoice)
{
    COLORREF custom[16] = {};
    CModalResponder r;
    r.AnswerDialog([&](CWnd* w) {
        auto* d = static_cast<CColorDialog*>(w);
        EXPECT_EQ(d->m_cc.rgbResult, RGB(0, 128, 0));
        EXPECT_TRUE(d->m_cc.Flags & CC_RGBINIT);
        EXPECT_TRUE(d->m_cc.Flags & CC_PREVENTFULLOPEN);
        // Compares addresses: the dialog works on the caller's own array of 16 colours, which
        // therefore has to live as long as the dialog uses it.
        EXPECT_EQ(d->m_cc.lpCustColors, custom);
        d->Choose(RGB(10, 20, 30));
        return IDOK;
    });
    r.Answer(IDCANCEL);
    CColorDialog dlg(RGB(0, 128, 0), CC_PREVENTFULLOPEN);
    dlg.m_cc.lpCustColors = custom;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(r.Asked()[0].id, COLORDLG);
    // A new dialog takes the next answer from the same responder, here Cancel, and must still
    // report the colour it was constructed with.
    CColorDialog again(RGB(1, 1, 1));
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(again.GetColor(), RGB(1, 1, 1));
}

TEST(PrintDialog, RangeFromTheRecord)
{
    CModalResponder r;
    r.AnswerDialog([](CWnd* w) {
        auto* d = static_cast<CPrintDialog*>(w);
        EXPECT_EQ(d->m_pd.nMaxPage, 9);
        // The page numbers count when this flag is set. Before it, GetFromPage gives -1; with it,
        // PrintRange is true and the two numbers are reported.
        d->m_pd.Flags |= PD_PAGENUMS;
        d->m_pd.nFromPage = 2;
        d->m_pd.nToPage = 3;
        return IDOK;
    });
    CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_NOSELECTION | PD_HIDEPRINTTOFILE);
    dlg.m_pd.nMinPage = 1;
    dlg.m_pd.nMaxPage = 9;
    // PD_ALLPAGES is zero, so "all" means that neither the page range nor the selection flag is
    // set.
    EXPECT_TRUE(dlg.PrintAll());
    EXPECT_EQ(dlg.GetFromPage(), -1);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(r.Asked()[0].id, PRINTDLGORD);
    EXPECT_TRUE(dlg.PrintRange());
    EXPECT_EQ(dlg.GetFromPage(), 2);
    EXPECT_EQ(dlg.GetToPage(), 3);
    // The single scripted answer is used up by now, and an unscripted dialog counts as cancelled.
    CPrintDialog cancelled(FALSE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

namespace {
// What a notification said, copied while the dialog is still alive. The notifier may be deleted
// later, so it is good for comparing addresses but must not be followed once the dialog has
// closed.
struct FindEvent {
    DWORD flags;
    CString find, replace;
    CFindReplaceDialog* notifier;
};

// Stands for the window that opened the dialog. It records each find notification as it arrives
// and hands all other messages to CWnd. With destroyOnFind set, it also closes the dialog from
// within the notification.
class CFindOwner : public CWnd {
public:
    CFindOwner() { CreateEx(0, AfxRegisterWndClass(0), "owner", 0, 0, 0, 0, 0, nullptr, 0); }
    std::vector<FindEvent> events;
    bool destroyOnFind = false;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The number of a registered message is known at run time and not at compile time, so it
        // is compared here and could not be a case label.
        if (message == RegisterWindowMessage(FINDMSGSTRING)) {
            CFindReplaceDialog* d = CFindReplaceDialog::GetNotifier(lParam);
            events.push_back(
                {d ? d->m_fr.Flags : 0, d ? d->GetFindString() : CString(), d ? d->GetReplaceString() : CString(), d});
            // The event is recorded first because destroying the window deletes the dialog object,
            // after which d may not be touched.
            if (destroyOnFind && d && d->FindNext())
                d->DestroyWindow();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
}

TEST(FindReplaceDialog, FindOnlyNotifiesTheOwnerAndDeletesItselfOnClose)
{
    CFindOwner owner;
    // Allocated with new and never deleted here, because the object deletes itself when its window
    // is destroyed. On the stack it would be freed twice.
    auto* dlg = new CFindReplaceDialog;
    ASSERT_TRUE(dlg->Create(TRUE, "needle", nullptr, FR_DOWN | FR_HIDEUPDOWN, &owner));
    // Kept for the check after closing, when dlg can no longer be asked for its handle.
    HWND h = dlg->m_hWnd;
    CString caption;
    dlg->GetWindowText(caption);
    EXPECT_STREQ(caption, "Find");
    EXPECT_FALSE(dlg->GetDlgItem(IDC_FIND_UP)->IsWindowVisible());
    EXPECT_TRUE(dlg->GetDlgItem(IDC_FIND_MATCHCASE)->IsWindowVisible());
    EXPECT_TRUE(dlg->GetDlgItem(IDOK)->IsWindowEnabled());

    dlg->CheckDlgButton(IDC_FIND_MATCHCASE, BST_CHECKED);
    // IDOK is the Find Next button and leaves the dialog open. SendMessage returns after the owner
    // has handled the notification, so the event can be checked at once.
    dlg->SendMessage(WM_COMMAND, IDOK, 0);
    dlg->SetDlgItemText(IDC_FIND_WHAT, "other");
    dlg->SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(owner.events.size(), 2u);
    EXPECT_EQ(owner.events[0].notifier, dlg);
    EXPECT_STREQ(owner.events[0].find, "needle");
    // FR_DIALOGTERM is in the mask but not in the expected value, which proves it is not set while
    // the dialog stays open.
    EXPECT_EQ(owner.events[0].flags & (FR_FINDNEXT | FR_MATCHCASE | FR_DOWN | FR_DIALOGTERM),
              FR_FINDNEXT | FR_MATCHCASE | FR_DOWN);
    EXPECT_STREQ(owner.events[1].find, "other");

    // An empty text leaves nothing to find.
    dlg->SetDlgItemText(IDC_FIND_WHAT, "");
    EXPECT_FALSE(dlg->GetDlgItem(IDOK)->IsWindowEnabled());

    // The last use of dlg: the close notification goes out first, carrying FR_DIALOGTERM without
    // FR_FINDNEXT, and then the object is deleted.
    dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_EQ(owner.events.size(), 3u);
    EXPECT_EQ(owner.events[2].flags & (FR_DIALOGTERM | FR_FINDNEXT), FR_DIALOGTERM);
    EXPECT_FALSE(IsWindow(h));  // and the object is gone (sanitizers watch)
    EXPECT_EQ(CFindReplaceDialog::GetNotifier(0), nullptr);
    owner.DestroyWindow();
}

TEST(FindReplaceDialog, ReplaceEventsAndOwnerClosingIt)
{
    CFindOwner owner;
    auto* dlg = new CFindReplaceDialog;
    ASSERT_TRUE(dlg->Create(FALSE, "a", "b", FR_DOWN, &owner));
    EXPECT_STREQ(dlg->m_fr.lpstrReplaceWith, "b");
    dlg->SetDlgItemText(IDC_REPLACE_WITH, "c");
    // The control's id goes in the low word and the notification code in the high word, as a real
    // button click would send it.
    dlg->SendMessage(WM_COMMAND, WPARAM(MAKELONG(IDC_REPLACE, BN_CLICKED)), 0);
    dlg->SendMessage(WM_COMMAND, WPARAM(MAKELONG(IDC_REPLACE_ALL, BN_CLICKED)), 0);
    ASSERT_EQ(owner.events.size(), 2u);
    EXPECT_TRUE(owner.events[0].flags & FR_REPLACE);
    EXPECT_STREQ(owner.events[0].replace, "c");
    EXPECT_TRUE(owner.events[1].flags & FR_REPLACEALL);

    // The owner may destroy the dialog from inside its notification.
    owner.destroyOnFind = true;
    // Has to be read before the message is sent: IDOK raises FR_FINDNEXT, the owner answers by
    // destroying the dialog, and dlg is gone when SendMessage returns.
    HWND h = dlg->m_hWnd;
    dlg->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(IsWindow(h));

    // A dialog whose owner goes goes with it.
    auto* second = new CFindReplaceDialog;
    ASSERT_TRUE(second->Create(TRUE, "x", nullptr, FR_DOWN, &owner));
    HWND h2 = second->m_hWnd;
    // No find was sent to the second dialog, so although destroyOnFind is still set, it is the
    // owner's end that takes the window down.
    owner.DestroyWindow();
    EXPECT_FALSE(IsWindow(h2));
}

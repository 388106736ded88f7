// The FTP window's dialogs offscreen: the site list's selection, Connect
// button, removal and sort (kept in the saved file), the site dialog, and
// the rename and drive dialogs.
#include "ftpwindow_support.h"
#include "ftp/ftpdlgs.h"
#include "platform/draw/dc.h"
#include "platform/system/drives.h"
#include "platform/ui/wnd_p.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <unistd.h>

namespace {

// The base fixture supplies the window's document and view. Dialogs here are modal, so a test
// queues its script or answer in m_answers first and then starts the dialog. A script runs while
// its dialog is open, and a nested question takes the next queued answer.
class FtpDialogs : public CFtpWindowTest {
protected:
    // Each row is name, description, address, though the constructor takes the address second and
    // the description third. A row needs all three, as r[2] is read without a check. The new
    // connections go to the document, and the test never deletes them.
    void AddSites(const std::vector<std::vector<const char*>>& rows)
    {
        for (const auto& r : rows)
            m_pDoc->AddConnection(new CFtpConnection(r[0], r[2], r[1], "Auto Detect", "anonymous", "", "", ""));
    }
    // Runs the sites dialog with the script; its results.
    template <class F> CFtpSitesDlg* RunSites(int nComboIndex, BOOL bConnected, F script)
    {
        // The dialog lives in a member so that its results can be read after DoModal has returned.
        // The next call replaces it, so a pointer from an earlier call must not be kept.
        // nComboIndex counts the box's positions, where 0 is no site and position n is list row n
        // - 1.
        m_pSites = std::make_unique<CFtpSitesDlg>(m_pDoc, m_pView, nComboIndex, bConnected);
        m_answers.AnswerDialog([&](CWnd* pWnd) {
            // Another kind of window gives null here. That is recorded as a failure and the window
            // is cancelled, so the script never gets a null dialog.
            auto* pDlg = dynamic_cast<CFtpSitesDlg*>(pWnd);
            EXPECT_NE(pDlg, nullptr);
            return pDlg ? script(*pDlg) : IDCANCEL;
        });
        m_pSites->DoModal();
        return m_pSites.get();
    }
    static BOOL ConnectEnabled(CFtpSitesDlg& dlg) { return dlg.GetDlgItem(1001)->IsWindowEnabled(); }

    // Asked() keeps growing through a test and lists dialogs as well as message boxes, so indexes
    // into it must count the dialog that was opened first.
    CModalResponder m_answers;
    std::unique_ptr<CFtpSitesDlg> m_pSites;
};

TEST_F(FtpDialogs, SitesSelectionAndConnectButton)
{
    AddSites({{"Alpha", "first", "a.example"}, {"Beta", "second", "b.example"}, {"Gamma", "third", "c.example"}});
    // Box position 0 means no site, so the list opens with no row selected, and OK then leaves the
    // chosen index at -1.
    RunSites(0, FALSE, [](CFtpSitesDlg& dlg) {
        EXPECT_EQ(dlg.GetList().GetSelectedRow(), -1);
        EXPECT_EQ(dlg.GetList().GetRowCount(), 3);
        dlg.OnOK();
        return IDOK;
    });
    EXPECT_EQ(m_pSites->m_nSelectedIndex, -1);

    // Connected to Alpha (box position 1): its row cannot be connected again.
    RunSites(1, TRUE, [](CFtpSitesDlg& dlg) {
        EXPECT_EQ(dlg.GetList().GetSelectedRow(), 0);
        EXPECT_FALSE(ConnectEnabled(dlg));
        // The script calls the change handler itself after moving the selection, so that the
        // button follows the new row before it is checked.
        dlg.GetList().SelectRow(1);
        dlg.OnSelectionChange();
        EXPECT_TRUE(ConnectEnabled(dlg));
        dlg.GetList().SelectRow(0);
        dlg.OnSelectionChange();
        EXPECT_FALSE(ConnectEnabled(dlg));
        dlg.GetList().SelectRow(2);
        dlg.OnConnect();
        return IDCANCEL;
    });
    // The script returned IDCANCEL, yet the index is 2 and the connect mark is set: OnConnect
    // records both itself, from the list's current row.
    EXPECT_EQ(m_pSites->m_nSelectedIndex, 2);
    EXPECT_EQ(m_pSites->m_bConnectChosen, 1);
}

TEST_F(FtpDialogs, RemovingSitesChoosesTheNextSelection)
{
    AddSites({{"Only", "", "o.example"}});
    RunSites(1, FALSE, [&](CFtpSitesDlg& dlg) {
        // The Yes is queued inside the script because the sites dialog has already used up its own
        // answer. OnRemove's question then takes this one.
        m_answers.Answer(IDYES);
        dlg.OnRemove();
        EXPECT_EQ(dlg.GetList().GetRowCount(), 0);
        EXPECT_EQ(dlg.GetList().GetSelectedRow(), -1);
        return IDCANCEL;
    });
    // The dialog ended with IDCANCEL and the site is still gone: a removal reaches the document at
    // once and Cancel does not bring it back.
    EXPECT_EQ(m_pDoc->GetConnectionCount(), 0);
    // The dialog itself, then the question.
    ASSERT_EQ(m_answers.Asked().size(), 2u);
    EXPECT_EQ(m_answers.Asked()[1].text, "Are you sure you want to delete this site?");
    EXPECT_EQ(m_answers.Asked()[1].caption, "File Transfer");

    // The document is empty again at this point, so A to E take rows 0 to 4 and box position 5
    // selects row 4, E.
    AddSites({{"A", "", "1"}, {"B", "", "2"}, {"C", "", "3"}, {"D", "", "4"}, {"E", "", "5"}});
    RunSites(5, FALSE, [&](CFtpSitesDlg& dlg) {
        EXPECT_EQ(dlg.GetList().GetSelectedRow(), 4);
        m_answers.Answer(IDYES);
        dlg.OnRemove();
        // E was the last row, so no row follows it. The selection moves back to row 3, D, instead
        // of pointing past the four rows left.
        EXPECT_EQ(dlg.GetList().GetSelectedRow(), 3);
        // No keeps the site.
        m_answers.Answer(IDNO);
        dlg.OnRemove();
        EXPECT_EQ(dlg.GetList().GetRowCount(), 4);
        return IDCANCEL;
    });
}

TEST_F(FtpDialogs, SortingByDescriptionIsKeptInTheFile)
{
    AddSites({{"Alpha", "zeta", "a"}, {"Beta", "Alpha", "b"}, {"Gamma", "mu", "c"}});
    RunSites(2, FALSE, [](CFtpSitesDlg& dlg) {
        // Column 1 is the description. Its values sort as Alpha, mu, zeta, which belong to the
        // sites Beta, Gamma and Alpha in that order.
        dlg.GetList().SortRows(1);
        dlg.OnSortChange();
        EXPECT_EQ(Names(&dlg.GetList()), (std::vector<std::string>{"Beta", "Gamma", "Alpha"}));
        // The selected site stays selected.
        EXPECT_EQ(std::string(dlg.GetList().GetRowText(dlg.GetList().GetSelectedRow(), 0)), "Beta");
        // Beta opened at row 1 and is now at row 0, so the selection followed the site and not the
        // row number.
        dlg.OnOK();
        return IDOK;
    });
    const CString strPath = (m_home / "ftpsrvrs.dat").c_str();
    ASSERT_TRUE(m_pDoc->IsModified());
    ASSERT_TRUE(m_pDoc->OnSaveDocument(strPath));
    CFtpConnectionArray loaded;
    // The list is read back into a separate array, so the order checked below comes from the file
    // and not from the document in memory.
    ASSERT_TRUE(LoadFtpSiteList(strPath, loaded));
    ASSERT_EQ(loaded.GetConnectionCount(), 3);
    EXPECT_EQ(std::string(loaded.GetConnection(0)->GetName()), "Beta");
    EXPECT_EQ(std::string(loaded.GetConnection(1)->GetName()), "Gamma");
    EXPECT_EQ(std::string(loaded.GetConnection(2)->GetName()), "Alpha");
}

// The Connect command's site list, sorted by another column than the one it
// opens with: the site chosen there is the one the site box shows, and the
// one the list selects when it opens again; Close then changes nothing.
TEST_F(FtpDialogs, TheSiteChosenAfterASortIsTheSiteUsed)
{
    AddSites({{"Alpha", "zeta", "a"}, {"Beta", "Alpha", "b"}, {"Gamma", "mu", "c"}});
    // Reads the box afresh at each call, so one helper serves before and after the dialog runs
    // again.
    auto boxText = [&] {
        CString strText;
        m_pView->GetDlgItemText(IDC_FTP_SITES_BOX, strText);
        return strText.str();
    };
    m_answers.AnswerDialog([](CWnd* pWnd) {
        auto& dlg = *dynamic_cast<CFtpSitesDlg*>(pWnd);
        dlg.GetList().SortRows(1);
        dlg.OnSortChange();
        EXPECT_EQ(Names(&dlg.GetList()), (std::vector<std::string>{"Beta", "Gamma", "Alpha"}));
        // Row 2 is Alpha after the sort but was Gamma before it. An index applied to the old order
        // would put Gamma in the site box.
        dlg.GetList().SelectRow(2);
        dlg.OnOK();
        return IDOK;
    });
    // The dialog is opened by the window's own command here, not by RunSites, so the way from the
    // chosen row back to the site box is covered too.
    Command(IDC_FTP_CONNECT_BUTTON);
    EXPECT_EQ(boxText(), "Alpha");
    // Two rounds, because an index translated wrongly between box and list could still look right
    // once and move on to another site at the next opening.
    for (int nTime = 0; nTime < 2; ++nTime) {
        SCOPED_TRACE(nTime);
        std::string strSelected;
        m_answers.AnswerDialog([&](CWnd* pWnd) {
            auto& dlg = *dynamic_cast<CFtpSitesDlg*>(pWnd);
            const int nRow = dlg.GetList().GetSelectedRow();
            // With no selection the row is -1, which must not be passed to GetRowText. The text
            // "(none)" makes the failed comparison readable.
            strSelected = nRow >= 0 ? dlg.GetList().GetRowText(nRow, 0).str() : "(none)";
            dlg.OnOK();
            return IDOK;
        });
        Command(IDC_FTP_CONNECT_BUTTON);
        EXPECT_EQ(strSelected, "Alpha");
        EXPECT_EQ(boxText(), "Alpha");
    }
}

TEST_F(FtpDialogs, SiteInformationCreateAndCancel)
{
    AddSites({{"Keep", "as it was", "k.example"}});
    RunSites(1, FALSE, [&](CFtpSitesDlg& dlg) {
        // Create with every field emptied: a row with an empty name.
        m_answers.AnswerDialog([](CWnd* pWnd) {
            auto* pInfo = dynamic_cast<CFtpSiteInfoDlg*>(pWnd);
            EXPECT_NE(pInfo, nullptr);
            if (!pInfo)
                return IDCANCEL;
            CString strUser, strPassword, strType;
            // These are the values a new site starts with, read before the script empties the
            // fields: an anonymous user, its password and the automatic server type.
            pInfo->GetDlgItemText(1198, strUser);
            pInfo->GetDlgItemText(1017, strPassword);
            pInfo->GetDlgItemText(1157, strType);
            EXPECT_EQ(std::string(strUser), "anonymous");
            EXPECT_EQ(std::string(strPassword), "anonymous@");
            EXPECT_EQ(std::string(strType), "Auto Detect");
            auto* pType = static_cast<CComboBox*>(pInfo->GetDlgItem(1157));
            EXPECT_EQ(pType->GetCount(), 14);
            // The type box, 1157, is emptied along with the text fields, so OK is tried with no
            // field filled in.
            for (UINT nID : {1275u, 1276u, 1156u, 1157u, 1198u, 1017u, 1274u, 1277u})
                pInfo->SetDlgItemText(int(nID), "");
            pInfo->OnOK();
            return IDOK;
        });
        dlg.OnCreateSite();
        // The empty name sorts before "Keep", so the new site takes row 0 and the old one moves to
        // row 1, which is the row selected next.
        EXPECT_EQ(Names(&dlg.GetList()), (std::vector<std::string>{"", "Keep"}));
        // Cancel in the site dialog changes nothing.
        dlg.GetList().SelectRow(1);
        // The text is changed in the control only and OnOK is not called, so nothing may carry it
        // over to the site.
        m_answers.AnswerDialog([](CWnd* pWnd) {
            pWnd->SetDlgItemText(1275, "Changed");
            return IDCANCEL;
        });
        dlg.OnProperties();
        return IDCANCEL;
    });
    // The sites dialog itself was cancelled, but the created site stays. The document has the
    // list's order too: the new site at 0, Keep at 1.
    ASSERT_EQ(m_pDoc->GetConnectionCount(), 2);
    EXPECT_EQ(std::string(m_pDoc->GetConnection(1)->GetName()), "Keep");
    EXPECT_EQ(std::string(m_pDoc->GetConnection(1)->GetDescription()), "as it was");
    EXPECT_EQ(std::string(m_pDoc->GetConnection(0)->GetAddress()), "");
}

TEST_F(FtpDialogs, RenameCaptionAndDriveList)
{
    CFtpRenameDlg rename(m_pView);
    // The old name has to be set before DoModal, since the dialog shows it in control 1126 as soon
    // as it opens.
    rename.m_strFrom = "old.txt";
    m_answers.AnswerDialog([](CWnd* pWnd) {
        CString strCaption, strFrom;
        pWnd->GetWindowText(strCaption);
        pWnd->GetDlgItemText(1126, strFrom);
        EXPECT_EQ(std::string(strCaption), "Rename");
        EXPECT_EQ(std::string(strFrom), "old.txt");
        pWnd->SetDlgItemText(1258, "new.txt");
        // OnOK runs while the dialog is still open, so the text typed into control 1258 can reach
        // m_strTo, which is read after the dialog has closed.
        static_cast<CDialog*>(pWnd)->OnOK();
        return IDOK;
    });
    EXPECT_EQ(rename.DoModal(), IDOK);
    EXPECT_EQ(std::string(rename.m_strTo), "new.txt");

    // An empty drive list: no rows, and Select answers -1.
    m_pDoc->ClearDrives();
    CFtpSelectDriveDlg none(m_pDoc, m_pView);
    m_answers.AnswerDialog([](CWnd* pWnd) {
        auto* pDlg = static_cast<CFtpSelectDriveDlg*>(pWnd);
        EXPECT_EQ(pDlg->GetList().GetRowCount(), 0);
        pDlg->OnOK();
        return IDOK;
    });
    EXPECT_EQ(none.DoModal(), IDOK);
    EXPECT_EQ(none.m_nSelectedIndex, -1);

    // Adds C with root "/" and then D with the CD-ROM root. The order matters, as the rows below
    // are checked by position.
    for (int type : {DRIVE_FIXED, DRIVE_CDROM}) {
        auto* pDrive = new CLocalDrive;
        pDrive->m_cLetter = type == DRIVE_CDROM ? 'D' : 'C';
        pDrive->m_strRoot = type == DRIVE_CDROM ? "/media/cdrom/" : "/";
        pDrive->m_nType = type;
        m_pDoc->AddDrive(pDrive);
    }
    CFtpSelectDriveDlg two(m_pDoc, m_pView);
    m_answers.AnswerDialog([](CWnd* pWnd) {
        auto* pDlg = static_cast<CFtpSelectDriveDlg*>(pWnd);
        // The rows show the drives' roots, not their letters, in the order in which the document
        // got them.
        EXPECT_EQ(Names(&pDlg->GetList()), (std::vector<std::string>{"/", "/media/cdrom/"}));
        pDlg->GetList().SelectRow(1);
        pDlg->OnOK();
        return IDOK;
    });
    EXPECT_EQ(two.DoModal(), IDOK);
    EXPECT_EQ(two.m_nSelectedIndex, 1);
}

TEST_F(FtpDialogs, EachDriveKeepsItsOwnDirectory)
{
    // Makes the roots c and d but leaves out cd, so the CD-ROM drive's root does not exist, which
    // stands for a drive with no disk.
    for (const char* dir : {"c/one/two", "d/x", "d/y"})
        ASSERT_TRUE(QDir(m_local.path()).mkpath(dir));
    m_pDoc->ClearDrives();
    // C and D, and a CD-ROM drive with no disk in it.
    const std::vector<std::pair<std::string, int>> drives = {
        {LocalPath("c/"), DRIVE_FIXED}, {LocalPath("d/"), DRIVE_FIXED}, {LocalPath("cd/"), DRIVE_CDROM}};
    for (const auto& [root, type] : drives) {
        auto* pDrive = new CLocalDrive;
        // The letter follows from the drives already added: with none it is C, then D, then E for
        // the CD-ROM drive.
        pDrive->m_cLetter = char('C' + m_pDoc->GetDriveCount());
        pDrive->m_strRoot = root.c_str();
        pDrive->m_nType = type;
        m_pDoc->AddDrive(pDrive);
    }
    char before[4096];
    // The process's directory is noted first, to show at the end that changing drives did not move
    // it.
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    // Chooses the drive in the dialog; the boxes after it get the answers.
    const auto choose = [&](int nDrive, std::vector<int> answers = {}) {
        m_answers.AnswerDialog([nDrive](CWnd* pWnd) {
            auto* pDlg = static_cast<CFtpSelectDriveDlg*>(pWnd);
            pDlg->GetList().SelectRow(nDrive);
            pDlg->OnOK();
            return IDOK;
        });
        // Queued after the dialog's script, so these go to the message boxes that follow it, in
        // the order given.
        for (int n : answers)
            m_answers.Answer(n);
        Command(ID_FTP_SELECT_DRIVE);
        // The directory comes back without a closing slash: the root was added as "d/" and is
        // compared with "d".
        return m_pDoc->Transfer().GetLocalDirectory().str();
    };

    m_pView->SetLocalDirectory(LocalPath("c/one/two").c_str());
    // A drive never visited opens at its root; each then finds its own again.
    EXPECT_EQ(choose(1), LocalPath("d"));
    // Moving about on D changes only what D remembers. C still gives c/one/two, and coming back to
    // D gives d/x.
    m_pView->SetLocalDirectory(LocalPath("d/x").c_str());
    EXPECT_EQ(choose(0), LocalPath("c/one/two"));
    EXPECT_EQ(choose(1), LocalPath("d/x"));
    // Choosing the drive one is on keeps the directory.
    EXPECT_EQ(choose(1), LocalPath("d/x"));
    // A directory read while copying counts too (the engine reads each).
    m_pView->SetLocalDirectory(LocalPath("d/y").c_str());
    EXPECT_EQ(choose(0), LocalPath("c/one/two"));
    // A remembered directory that has gone gives the root.
    ASSERT_TRUE(QDir(QString::fromStdString(LocalPath("d/y"))).removeRecursively());
    // D last stood in d/y, which is gone. The result is D's root and not d/x, although d/x still
    // exists: only the latest directory is remembered.
    EXPECT_EQ(choose(1), LocalPath("d"));

    // No disk: asked again after OK, until Cancel, and nothing changes.
    const size_t nAsked = m_answers.Asked().size();
    // OK tries the drive again and finds its root still missing, so the question returns. Cancel
    // ends it with D's directory still current.
    EXPECT_EQ(choose(2, {IDOK, IDCANCEL}), LocalPath("d"));
    // Three more entries: the drive dialog at nAsked and the question twice after it, which is why
    // the loop starts at nAsked + 1.
    ASSERT_EQ(m_answers.Asked().size(), nAsked + 3);
    for (size_t i : {nAsked + 1, nAsked + 2}) {
        EXPECT_EQ(m_answers.Asked()[i].text, "Insert disk into drive");
        EXPECT_EQ(m_answers.Asked()[i].caption, "File Transfer");
    }
    // With a disk in it, it opens at its root.
    ASSERT_TRUE(QDir(m_local.path()).mkpath("cd"));
    EXPECT_EQ(choose(2), LocalPath("cd"));
    // The new cd directory is empty, so its list has just the parent row, whose name is empty.
    EXPECT_EQ(Names(m_pView->GetLocalList()), (std::vector<std::string>{""}));

    // The program's own current directory never moved.
    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before);
}

TEST_F(FtpDialogs, LocalDeleteOfATreeLeavesTheOutsideAlone)
{
    QTemporaryDir outside;
    WriteFile(outside.path() + "/keep.txt", "keep");
    WriteFile(QString::fromStdString(LocalPath("Tree/a.txt")), "a");
    WriteFile(QString::fromStdString(LocalPath("Tree/Sub/b.txt")), "b");
    // The link sits two levels down in the tree. Deleting must remove the link itself; following
    // it would empty the outside directory and lose keep.txt.
    ASSERT_EQ(::symlink(outside.path().toUtf8().constData(), LocalPath("Tree/Sub/out").c_str()), 0);
    WriteFile(QString::fromStdString(LocalPath("ro.txt")), "ro");
    // On a POSIX system a read-only file can still be unlinked when its directory is writable, so
    // the refusal expected below has to come from the program's own check.
    ASSERT_EQ(::chmod(LocalPath("ro.txt").c_str(), 0444), 0);
    // The files were made behind the window's back, so the list must be read again before they can
    // be selected.
    m_pView->ReadLocalDirectory();
    EXPECT_EQ(Names(m_pView->GetLocalList()), (std::vector<std::string>{"", "Tree", "ro.txt"}));
    Select(m_pView->GetLocalList(), {"Tree", "ro.txt"});
    // The delete command names no list, so the local list is given the focus before it is sent.
    Focus(m_pView->GetLocalList());
    m_answers.Answer(IDYES);
    Command(ID_FTP_DELETE);
    // The queued Yes answers the first box. The second reports ro.txt, and that refusal does not
    // keep Tree from being deleted.
    ASSERT_EQ(m_answers.Asked().size(), 2u);
    EXPECT_EQ(m_answers.Asked()[1].text, "Access denied. Check file name or security level.");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(LocalPath("Tree"))));
    EXPECT_TRUE(QFile::exists(outside.path() + "/keep.txt"));
    EXPECT_EQ(Names(m_pView->GetLocalList()), (std::vector<std::string>{"", "ro.txt"}));
}

TEST_F(FtpDialogs, ListsStartWithTheParentRowAndSortByKey)
{
    WriteFile(QString::fromStdString(LocalPath("b.txt")), "12345678");
    WriteFile(QString::fromStdString(LocalPath("a.zip")), "1");
    WriteFile(QString::fromStdString(LocalPath("c")), "123");
    QDir(m_local.path()).mkpath("Dir");
    m_pView->ReadLocalDirectory();
    CColumnList* pList = m_pView->GetLocalList();
    // The parent row comes first, then directories, then files by name. The sorts below reorder
    // the files alone.
    EXPECT_EQ(Names(pList), (std::vector<std::string>{"", "Dir", "a.zip", "b.txt", "c"}));
    // A size is rounded up to whole kilobytes, so 8 bytes show as 1K, padded on the left to six
    // characters. A directory's size stays blank.
    EXPECT_EQ(std::string(pList->GetRowText(3, 1)), "    1K");
    EXPECT_EQ(std::string(pList->GetRowText(1, 1)), "");
    Command(ID_FTP_SORT_EXTENSION);
    // By extension: c has none and comes first, then txt, then zip.
    EXPECT_EQ(Names(pList), (std::vector<std::string>{"", "Dir", "c", "b.txt", "a.zip"}));
    Command(ID_FTP_SORT_SIZE);
    // By size: a.zip has 1 byte, c has 3 and b.txt has 8.
    EXPECT_EQ(Names(pList), (std::vector<std::string>{"", "Dir", "a.zip", "c", "b.txt"}));
    // Disconnected, the remote list stays empty.
    EXPECT_EQ(m_pView->GetRemoteList()->GetRowCount(), 0);
    // An empty directory still shows the parent row.
    QDir(m_local.path()).mkpath("Empty");
    m_pView->SetLocalDirectory(LocalPath("Empty").c_str());
    EXPECT_EQ(Names(pList), (std::vector<std::string>{""}));
    // WM_COMMAND carries the control's id in the low word and the notification in the high word.
    // This double click comes before the test has selected a row in the new list.
    m_pView->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_FTP_LOCAL_LIST), WORD(LBN_DBLCLK)),
                         reinterpret_cast<LPARAM>(pList->m_hWnd));
    Select(pList, {""});
    m_pView->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_FTP_LOCAL_LIST), WORD(LBN_DBLCLK)),
                         reinterpret_cast<LPARAM>(pList->m_hWnd));
    // Exactly one step up from Empty. Had both double clicks moved up, the directory would now be
    // the parent of LocalPath().
    EXPECT_EQ(m_pDoc->Transfer().GetLocalDirectory().str(), LocalPath());
}

// Files past 4 GB (sparse, so they cost nothing) show their whole size in the
// local list and sort by it: 5 GB after 4 GB less one byte, never as the
// 1 GB its low 32 bits would make of it.
TEST_F(FtpDialogs, LocalFilesPastFourGigabytesShowAndSortByTheirWholeSize)
{
    // The cast to off_t comes before the shift, because 5 << 30 does not fit a 32-bit int.
    const struct {
        const char* name;
        off_t size;
    } files[] = {{"five.img", off_t(5) << 30}, {"four.img", (off_t(4) << 30) - 1}, {"two.img", off_t(2) << 30}};
    for (const auto& f : files) {
        WriteFile(QString::fromStdString(LocalPath(f.name)), "");
        // Truncating an empty file to a larger size extends it with a hole, so no data blocks need
        // to be written.
        ASSERT_EQ(::truncate(LocalPath(f.name).c_str(), f.size), 0) << f.name;
    }
    m_pView->ReadLocalDirectory();
    CColumnList* pList = m_pView->GetLocalList();
    Command(ID_FTP_SORT_SIZE);
    EXPECT_EQ(Names(pList), (std::vector<std::string>{"", "two.img", "four.img", "five.img"}));
    EXPECT_EQ(std::string(pList->GetRowText(1, 1)), "  2.0G");
    // One byte less than 4 GB is 3.9999999991 GB, which rounds to 4.0 at one decimal. The order
    // above still tells it from a full 4 GB.
    EXPECT_EQ(std::string(pList->GetRowText(2, 1)), "  4.0G");
    EXPECT_EQ(std::string(pList->GetRowText(3, 1)), "  5.0G");
}

// The picture buttons draw the picture of their state; pictures are found by
// their names, which never reach outside the resources.
TEST_F(FtpDialogs, PictureButtonsDrawTheirStatesPicture)
{
    CBitmap stop;
    ASSERT_TRUE(stop.LoadBitmap("IDB_FTPSTOPU"));
    EXPECT_EQ(stop.GetSize(), CSize(16, 15));
    CBitmap none;
    // The same picture's name reached by a path must fail, as must an empty name: a name is looked
    // up only as a plain resource name.
    EXPECT_FALSE(none.LoadBitmap("../bitmap/IDB_FTPSTOPU"));
    EXPECT_FALSE(none.LoadBitmap(""));

    auto* pStop = dynamic_cast<CToolTipButton*>(m_pView->GetDlgItem(IDC_FTP_STOP_BUTTON));
    ASSERT_NE(pStop, nullptr);
    // The button holds the common start of its pictures' names, 11 characters here. The bitmap
    // loaded above has one letter more.
    EXPECT_EQ(std::string(pStop->m_strPictureSet.Left(11)), "IDB_FTPSTOP");
    // Draws the widget into an image and counts the pixels of exactly this colour. Each call draws
    // afresh, so it shows the button's state at that moment.
    auto count = [](CWnd* pButton, QColor colour) {
        const QImage image = GetWidget(pButton)->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    };
    // Not connected, Stop is disabled: its grey picture, not the red one.
    ASSERT_FALSE(pStop->IsWindowEnabled());
    EXPECT_EQ(count(pStop, QColor(255, 0, 0)), 0);
    EXPECT_GT(count(pStop, QColor(128, 128, 128)), 50);
    // Enabling the button alone must change the picture, with no connection made. The button is
    // disabled again afterwards, as it was found.
    pStop->EnableWindow(TRUE);
    EXPECT_GT(count(pStop, QColor(255, 0, 0)), 50);
    pStop->EnableWindow(FALSE);
}

}  // namespace

// What a user saves never becomes what the program trusts, in the started
// program with a child logged in through the login dialog: a page saved
// with File, Save To File, a file downloaded from a link, a message saved
// with Save As, a file of a message saved with Save Attachments, a file
// received, deleted or renamed in the FTP window and a page printed to a
// file are refused among the program's own files (the rating lists, the
// installation defaults, the users file, the installation's data folder),
// each with the one message; those files stay as they were, and the user's
// own places take what is saved.
#include "e2e/pageclicks.h"
#include "e2e/realprogram.h"
#include "e2e/screenedaccounts.h"
#include "e2e/userstore.h"

#include "browser/htmlframe.h"
#include "browser/htmlview.h"
#include "browser/toollinks.h"
#include "browser/transferdlg.h"
#include "ftp/ftpframe.h"
#include "ftp/ftpview.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
#include "platform/base/filesystem.h"
#include "platform/ui/commdlg.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/catchers.h"
#include "support/columnlistrow.h"
#include "support/installeddata.h"
#include "support/nginx.h"
#include "support/vsftpd.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

namespace {

struct UserSaves : RealProgram {
    void SetUp() override
    {
        RealProgram::SetUp();
        LogInScreened(Screened::childFilterOff, {{CRating::AO, "http://adult.example/"}});
        m_before = OwnFiles();
        for (const char* pszName : {"Velns001.dat", "dirs.dat", "users/zulbanqe.hum", "rtres/Scenes.cbx"})
            ASSERT_FALSE(m_before[pszName].empty()) << pszName;
    }
    void TearDown() override
    {
        // The program's own files are as they were.
        EXPECT_EQ(OwnFiles(), m_before);
        RealProgram::TearDown();
    }

    std::string Base() const { return m_home.path().toStdString() + "/"; }
    std::string Mine(const char* pszName) const { return m_mine.path().toStdString() + "/" + pszName; }

    // The bytes of the files the saves aim at (none for the installation
    // defaults, which this installation has not).
    std::map<std::string, std::string> OwnFiles() const
    {
        std::map<std::string, std::string> files;
        for (const char* pszName :
             {"Velns001.dat", "Velnaro.ini", "dirs.dat", "users/zulbanqe.hum", "rtres/Scenes.cbx"})
            files[pszName] = Read(Base() + pszName);
        return files;
    }
    static std::string Read(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    static void Write(const std::string& path, const std::string& text)
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }

    // What was asked, a refusal written as "refused <path>"; the save
    // dialog's own question on a name that exists is left out.
    static std::vector<std::string> Told(const CModalResponder& answers)
    {
        std::vector<std::string> told;
        const std::string refusal = " is one of Velnaro's own files or folders";
        for (const ModalQuestion& q : answers.Asked()) {
            if (q.text.ends_with(" already exists.\nDo you want to replace it?"))
                continue;
            const size_t n = q.text.find(refusal);
            told.push_back(q.kind == ModalQuestion::Dialog ? "dialog " + q.text
                           : n != std::string::npos        ? "refused " + q.text.substr(0, n)
                                                           : q.text);
        }
        return told;
    }

    // The next save dialog is answered with the path.
    static void ChooseInSaveDialog(CModalResponder& answers, const std::string& path)
    {
        answers.AnswerDialog([path](CWnd* pDlg) {
            static_cast<CFileDialog*>(pDlg)->Choose(path.c_str());
            return IDOK;
        });
    }

    QTemporaryDir m_mine;  // the user's own folder
    std::map<std::string, std::string> m_before;
};

// File, Save To File of the browser and a file downloaded from a link of a
// page: the rating list, the installation defaults, the users file and the
// installation's data folder are refused, whatever the letter case of the
// name; the user's own folder takes both.
TEST_F(UserSaves, ThePageAndTheDownloadsOfTheBrowserNeverLandAmongTheProgramsFiles)
{
    QTemporaryDir web;
    CNginxServer nginx;
    ASSERT_EQ(nginx.Start(web.path(), ""), "");
    ASSERT_TRUE(nginx.Write("games.html", "<TITLE>Games</TITLE><P>Games <A HREF=\"setup.zip\">setup</A>"));
    ASSERT_TRUE(nginx.Write("setup.zip", QByteArray(5000, 'z')));
    theApp.OpenURL(nginx.Url("/games.html").c_str());
    ASSERT_TRUE(WaitForPage());
    auto* pFrame = dynamic_cast<CHtmlFrame*>(theApp.GetBrowserFrame());
    ASSERT_NE(pFrame, nullptr);
    CInstalledData installed;
    const std::string installedPage = installed / "autoisp.htm";

    for (const std::string& path :
         {Base() + "Velns001.dat", Base() + "velnaro.INI", Base() + "users/zulbanqe.hum", installedPage}) {
        SCOPED_TRACE(path);
        {
            CModalResponder answers;
            ChooseInSaveDialog(answers, path);
            pFrame->SendMessage(WM_COMMAND, ID_BROWSE_SAVE_TO_FILE);
            EXPECT_EQ(Told(answers), (std::vector<std::string>{"dialog Save As", "refused " + path}));
        }
        {
            CModalResponder answers;
            ChooseInSaveDialog(answers, path);
            ClickLink(BrowserWindowView(), "setup.zip");
            EXPECT_TRUE(WaitForCatchers());
            EXPECT_EQ(Told(answers), (std::vector<std::string>{"dialog Save As", "refused " + path}));
            EXPECT_EQ(GetTransferStatusDlg(), nullptr);
        }
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(installedPage)));

    CModalResponder answers;
    ChooseInSaveDialog(answers, Mine("games.htm"));
    pFrame->SendMessage(WM_COMMAND, ID_BROWSE_SAVE_TO_FILE);
    ChooseInSaveDialog(answers, Mine("setup.zip"));
    ClickLink(BrowserWindowView(), "setup.zip");
    EXPECT_TRUE(RunEventsUntil([&] { return Read(Mine("setup.zip")).size() == 5000; }, 15000));
    EXPECT_NE(Read(Mine("games.htm")).find("<TITLE>Games</TITLE>"), std::string::npos);
    // Nothing refused (the virus check's own word on the file may follow).
    const std::vector<std::string> told = Told(answers);
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(told.begin(), told.begin() + 2),
              (std::vector<std::string>{"dialog Save As", "dialog Save As"}));
    for (const std::string& text : told)
        EXPECT_NE(text.rfind("refused ", 0), 0u) << text;
}

// Save As and Save Attachments of the mail window, and a page printed to a
// file: the same refusal, and the user's own folder takes them.
TEST_F(UserSaves, TheMailWindowsSavesAndAPrintToAFileNeverLandAmongTheProgramsFiles)
{
    {
        CDMFolder* pStore = OpenUserStore();
        AddInboxMessage(pStore,
                        {{"From", "Ann <ann@games.example>"},
                         {"To", "joe@example.com"},
                         {"Subject", "Files"},
                         {"Date", "Tue, 5 Mar 96 14:02:11 GMT"},
                         {"Message-Id", "<files@games.example>"},
                         {"MIME-Version", "1.0"},
                         {"Content-Type", "multipart/mixed; boundary=\"b1\""}},
                        "--b1\r\nContent-Type: text/plain\r\n\r\nSee the file.\r\n"
                        "--b1\r\nContent-Type: text/plain; name=\"notes.txt\"\r\n"
                        "Content-Disposition: attachment; filename=\"notes.txt\"\r\n\r\nnotes\r\n--b1--\r\n");
        pStore->Save();
        Mailboxes().ReleaseFolders();
    }
    ClickSceneItem(ID_DESK_MAIL);
    auto* pMail = dynamic_cast<CMailFrame*>(theApp.GetToolFrame(CVelnaroApp::toolMail));
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    ClickWidget(ListView(list)->viewport(), RowCentre(list, 0));
    const auto SaveAttachment = [&](CModalResponder& answers, const std::string& path) {
        answers.AnswerDialog([&answers, path](CWnd* pDlg) {
            static_cast<CListBox*>(pDlg->GetDlgItem(IDC_ATTACH_LIST))->SetCurSel(0);
            ChooseInSaveDialog(answers, path);
            pDlg->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_ATTACH_SAVE_AS), WORD(BN_CLICKED)), 0);
            return IDCANCEL;
        });
        pMail->SendMessage(WM_COMMAND, ID_MAIL_SAVE_ATTACHMENTS);
    };
    for (const std::string& path : {Base() + "Velns001.dat", Base() + "users/zulbanqe.hum"}) {
        SCOPED_TRACE(path);
        {
            CModalResponder answers;
            ChooseInSaveDialog(answers, path);
            pMail->SendMessage(WM_COMMAND, ID_MAIL_SAVE_AS);
            EXPECT_EQ(Told(answers), (std::vector<std::string>{"dialog Save As", "refused " + path}));
        }
        {
            CModalResponder answers;
            SaveAttachment(answers, path);
            EXPECT_EQ(Told(answers), (std::vector<std::string>{"dialog Save Attachments",
                                                               "dialog Save Attachment As File", "refused " + path}));
        }
    }
    CModalResponder answers;
    ChooseInSaveDialog(answers, Mine("files.dmm"));
    pMail->SendMessage(WM_COMMAND, ID_MAIL_SAVE_AS);
    SaveAttachment(answers, Mine("notes.txt"));
    EXPECT_NE(Read(Mine("files.dmm")).find("Subject: Files"), std::string::npos);
    EXPECT_EQ(Read(Mine("notes.txt")), "notes");

    // A page printed to a file.
    const std::string page = Mine("page.htm");
    Write(page, "<TITLE>Page</TITLE><P>To print");
    theApp.OpenURL(("file://" + page).c_str());
    ASSERT_TRUE(WaitForPage());
    for (const std::string& path : {Base() + "Velnaro.ini", Mine("page.pdf")}) {
        CModalResponder printing;
        printing.AnswerDialog([path](CWnd* pDlg) {
            auto* pPrint = dynamic_cast<CPrintDialog*>(pDlg);
            if (!pPrint)
                return IDCANCEL;
            pPrint->PrintToFile(path.c_str());
            return IDOK;
        });
        BrowserWindowView()->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        RunEventsFor(200);
        if (path == Mine("page.pdf"))
            EXPECT_EQ(Read(path).rfind("%PDF", 0), 0u);
        else
            EXPECT_EQ(Told(printing), (std::vector<std::string>{"dialog Print", "refused " + path}));
    }
}

// The FTP window starts on the user's home folder, not the program's; a
// file received, and a local file deleted or renamed there, are refused
// among the program's own files.
TEST_F(UserSaves, TheFtpWindowNeitherReceivesNorDeletesNorRenamesTheProgramsFiles)
{
    CVsftpd ftp;
    ASSERT_EQ(ftp.Start(), "");
    {
        QFile f(ftp.Root("Velns001.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("from the server");
    }
    CModalResponder answers;
    answers.Answer(IDYES);  // "Open a File Transfer session to 127.0.0.1?"
    FtpLinkTool().OpenFtpLink("127.0.0.1", 21, "");
    auto* pFrame = dynamic_cast<CFTPFrame*>(theApp.GetToolFrame(CVelnaroApp::toolFTP));
    ASSERT_NE(pFrame, nullptr);
    CFTPView* pView = pFrame->GetFtpView();
    CFtpTransfer& transfer = pView->GetDocument()->Transfer();
    EXPECT_EQ(std::string(transfer.GetLocalDirectory()), std::string(GetHomeDirectory()));
    CColumnList* pRemote = pView->GetRemoteList();
    ASSERT_TRUE(RunEventsUntil(
        [&] { return transfer.IsConnected() && !transfer.IsBusy() && pRemote->GetRowCount() > 1; }, 15000));

    // Received into the base directory, over the rating list.
    pView->SetLocalDirectory(Base().c_str());
    for (int i = 1; i < pRemote->GetRowCount(); ++i)
        if (pRemote->GetRowText(i, 0) == "Velns001.dat") {
            pRemote->SetRowSelected(i, TRUE);
            pRemote->SetCurrentRow(i);
        }
    answers.Answer(IDYES);  // "... already exists. Overwrite?"
    pView->SendMessage(WM_COMMAND, IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(RunEventsUntil([&] { return !transfer.IsBusy(); }, 15000));

    // Deleted and renamed on the local side.
    CColumnList* pLocal = pView->GetLocalList();
    ClickWidget(ListView(*pLocal)->viewport(), RowCentre(*pLocal, 0));
    // The list is read again after each step: the row is chosen anew.
    const auto SelectLists = [pLocal] {
        for (int i = 1; i < pLocal->GetRowCount(); ++i) {
            const bool bLists = pLocal->GetRowText(i, 0) == "Velns001.dat";
            pLocal->SetRowSelected(i, bLists);
            if (bLists)
                pLocal->SetCurrentRow(i);
        }
    };
    SelectLists();
    answers.Answer(IDYES);  // the question before a delete
    pView->SendMessage(WM_COMMAND, ID_FTP_DELETE);
    SelectLists();
    answers.AnswerDialog([](CWnd* pDlg) {
        pDlg->SetDlgItemText(IDC_RENAME_TO, "old.dat");
        pDlg->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    pView->SendMessage(WM_COMMAND, ID_FTP_RENAME);
    std::vector<std::string> refused;
    for (const std::string& told : Told(answers))
        if (told.rfind("refused ", 0) == 0)
            refused.push_back(told);
    EXPECT_EQ(refused,
              (std::vector<std::string>{"refused " + Base() + "Velns001.dat", "refused " + Base() + "Velns001.dat",
                                        "refused " + Base() + "Velns001.dat"}));
    transfer.Reset();
}

}  // namespace

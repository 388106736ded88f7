// The FTP window against a real vsftpd: copying whole trees both ways, a
// recursive delete that meets a link, Stop in the middle of a file and the
// busy rule.
#include "ftpwindow_support.h"
#include "support/columnlistrow.h"
#include "support/vsftpd.h"
#include "platform/ui/dialog.h"
#include <QMouseEvent>
#include <unistd.h>
#include <random>

namespace {

// Drags the selected row of one list with the mouse: pressed on the row,
// moved past the drag distance, then over each point in turn (global), let
// go at the last one. After each move the check sees the source's cursor.
void DragRowOver(CColumnList& from, int nRow, const std::vector<QPoint>& over,
                 const std::function<void(Qt::CursorShape)>& check = {})
{
    QWidget* viewport = ListView(from)->viewport();
    const QPoint start = RowCentre(from, nRow);
    const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, viewport->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(0, 20), Qt::LeftButton);
    for (const QPoint& at : over) {
        send(QEvent::MouseMove, viewport->mapFromGlobal(at), Qt::LeftButton);
        if (check)
            check(viewport->cursor().shape());
    }
    send(QEvent::MouseButtonRelease, viewport->mapFromGlobal(over.back()), Qt::NoButton);
}

// The middle of a list's first row, in global coordinates.
QPoint FirstRowOf(CColumnList& list) { return ListView(list)->viewport()->mapToGlobal(RowCentre(list, 0)); }

int RowOf(CColumnList* pList, const std::string& name)
{
    for (int i = 0; i < pList->GetRowCount(); ++i)
        if (std::string(pList->GetRowText(i, 0)) == name)
            return i;
    return -1;
}

class FtpWindowVsftpd : public CFtpWindowTest {
protected:
    void SetUp() override
    {
        const QString missing = m_server.Start();
        ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
        CFtpWindowTest::SetUp();
    }
    QString Server(const QString& name) const { return m_server.Root("incoming/" + name); }
    // Connects and opens "incoming", the writable directory.
    void ConnectToIncoming()
    {
        Connect();
        ASSERT_FALSE(HasFatalFailure());
        OpenRemote("incoming");
        // vsftpd runs as this user here, without a changed root: the path is
        // the whole one.
        m_incoming = (const char*)m_pDoc->Transfer().GetRemoteDirectory();
        ASSERT_TRUE(m_incoming.size() > 9 && m_incoming.compare(m_incoming.size() - 9, 9, "/incoming") == 0)
            << m_incoming;
        ASSERT_EQ(std::string(m_pDoc->Transfer().GetRemoteBase()), m_incoming);
    }

    CVsftpd m_server;
    std::string m_incoming;
};

TEST_F(FtpWindowVsftpd, CopiesATreeDownAndAnotherUp)
{
    WriteFile(Server("Tree/a.txt"), "alpha\n");
    WriteFile(Server("Tree/One/b.bin"), RandomBytes(70000, 1));
    WriteFile(Server("Tree/One/Two/c.bin"), RandomBytes(300000, 2));
    WriteFile(Server("Tree/One/Two/empty"), "");
    QDir().mkpath(Server("Tree/Hollow"));
    WriteFile(Server("top.bin"), RandomBytes(5000, 3));
    // A link inside the tree is a leaf: never entered, whatever it points at.
    ASSERT_EQ(::symlink("/etc", Server("Tree/etc").toUtf8().constData()), 0);
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());

    Select(m_pView->GetRemoteList(), {"Tree", "top.bin"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle(60000)) << Status();
    EXPECT_EQ(m_pDoc->Transfer().GetJobCount(), 0);
    // Names keep their letter case; the tree arrives whole and equal.
    std::vector<std::string> expected = Tree(m_server.Root("incoming/Tree"));
    expected.erase(
        std::remove_if(expected.begin(), expected.end(), [](const std::string& s) { return s.rfind("etc", 0) == 0; }),
        expected.end());
    EXPECT_EQ(Tree(QString::fromStdString(LocalPath("Tree"))), expected);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(LocalPath("Tree/Hollow"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(LocalPath("Tree/etc"))));
    EXPECT_EQ(Sha256(QString::fromStdString(LocalPath("top.bin"))), Sha256(Server("top.bin")));
    EXPECT_FALSE(HasTemporaryFiles(m_local.path()));
    // Both sides are back where the copy started.
    EXPECT_EQ(m_pDoc->Transfer().GetLocalDirectory().str(), LocalPath());
    EXPECT_EQ(std::string(m_pDoc->Transfer().GetRemoteDirectory()), m_incoming);

    // Up again: a tree of our own, with a file that takes several turns of
    // the upload and ends in mid-block.
    WriteFile(QString::fromStdString(LocalPath("Up/x.txt")), "x\n");
    WriteFile(QString::fromStdString(LocalPath("Up/D1/y.bin")), RandomBytes(90000, 4));
    WriteFile(QString::fromStdString(LocalPath("Up/D1/large.bin")), RandomBytes((9 << 20) + 12345, 6));
    WriteFile(QString::fromStdString(LocalPath("Up/D1/D2/z.bin")), RandomBytes(1000, 5));
    m_pView->ReadLocalDirectory();
    Select(m_pView->GetLocalList(), {"Up"});
    Command(IDC_FTP_UPLOAD_BUTTON);
    ASSERT_TRUE(Idle(60000)) << Status();
    EXPECT_EQ(Tree(Server("Up")), Tree(QString::fromStdString(LocalPath("Up"))));
    EXPECT_EQ(m_pDoc->Transfer().GetLocalDirectory().str(), LocalPath());
    EXPECT_TRUE(RunEventsUntil([&] { return std::string(m_pDoc->Transfer().GetRemoteDirectory()) == m_incoming; }));
    EXPECT_TRUE(Idle());
    const std::vector<std::string> remote = Names(m_pView->GetRemoteList());
    EXPECT_NE(std::find(remote.begin(), remote.end(), "Up"), remote.end());
}

// Files of a tree the server will not give (vsftpd gives anonymous users
// only files everyone may read) do not stop the copy: the rest arrives, and
// when it ends one box names each file that did not, from where the copy
// started, with the server's words; a long list is cut short with a count.
TEST_F(FtpWindowVsftpd, FilesTheServerRefusesInATreeAreToldWhenItEnds)
{
    WriteFile(Server("Tree/a.txt"), "alpha\n");
    WriteFile(Server("Tree/One/b.txt"), "beta\n");
    WriteFile(Server("Tree/One/secret.txt"), "secret\n");
    WriteFile(Server("Tree/One/Two/c.bin"), RandomBytes(20000, 9));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(Server("Tree/One/secret.txt"), ownerOnly));
    for (int i = 0; i < 23; ++i) {
        const QString name = Server(QString("Many/f%1.txt").arg(i, 2, 10, QChar('0')));
        WriteFile(name, "x");
        ASSERT_TRUE(QFile::setPermissions(name, ownerOnly));
    }
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());

    Select(m_pView->GetRemoteList(), {"Tree"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle(60000)) << Status();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].caption, "File Transfer");
    EXPECT_EQ(answers.Asked()[0].text, "These files did not arrive:\n\nTree/One/secret.txt (550 Failed to open file.)");
    std::vector<std::string> expected = Tree(Server("Tree"));
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& s) { return s.rfind("One/secret.txt", 0) == 0; }),
                   expected.end());
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(Tree(QString::fromStdString(LocalPath("Tree"))), expected);
    EXPECT_FALSE(HasTemporaryFiles(m_local.path()));
    EXPECT_EQ(m_pDoc->Transfer().GetLocalDirectory().str(), LocalPath());

    // Twenty names, then how many more.
    ASSERT_TRUE(RunEventsUntil([&] { return std::string(m_pDoc->Transfer().GetRemoteDirectory()) == m_incoming; }));
    ASSERT_TRUE(Idle()) << Status();
    Select(m_pView->GetRemoteList(), {"Many"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle(60000)) << Status();
    ASSERT_EQ(answers.Asked().size(), 2u);
    const std::string text = answers.Asked()[1].text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22) << text;
    EXPECT_NE(text.find("\nMany/f00.txt (550 Failed to open file.)\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 16), "\n... and 3 more.") << text;
    EXPECT_TRUE(QDir(QString::fromStdString(LocalPath("Many"))).isEmpty());
}

// A copy cut short by Disconnect still names the files it missed before,
// when it is cut, not at the end of some later copy.
TEST_F(FtpWindowVsftpd, ACopyCutShortByDisconnectNamesWhatItMissed)
{
    WriteFile(Server("Cut/a_secret.txt"), "secret\n");
    ASSERT_TRUE(QFile::setPermissions(Server("Cut/a_secret.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    WriteFile(Server("Cut/b_big.bin"), QByteArray(48 << 20, 'x'));
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());

    Select(m_pView->GetRemoteList(), {"Cut"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(RunEventsUntil([&] {
        return m_pDoc->Transfer().GetTransferFile() && m_pDoc->Transfer().GetTransferFile()->GetLength() > 0;
    })) << Status();
    EXPECT_TRUE(answers.Asked().empty());
    answers.Answer(IDYES);  // "Disconnect?"
    Command(ID_FTP_DISCONNECT);
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[1].text, "These files did not arrive:\n\nCut/a_secret.txt (550 Failed to open file.)");
    EXPECT_FALSE(m_pDoc->Transfer().GetConnection());
    EXPECT_FALSE(HasTemporaryFiles(m_local.path()));
}

// Files of a tree going up that the server will not store do not stop the
// copy either, and are told the same way. The server cannot write a file
// where a directory of that name stands (a directory it may not write into
// would not do here: vsftpd runs as this user, who may be root).
TEST_F(FtpWindowVsftpd, FilesTheServerWillNotStoreInATreeAreToldWhenItEnds)
{
    WriteFile(QString::fromStdString(LocalPath("Up/a.txt")), "alpha\n");
    WriteFile(QString::fromStdString(LocalPath("Up/One/b.txt")), "beta\n");
    WriteFile(QString::fromStdString(LocalPath("Up/One/c.bin")), RandomBytes(70000, 7));
    WriteFile(QString::fromStdString(LocalPath("Up/One/Two/d.bin")), RandomBytes(3000, 8));
    WriteFile(QString::fromStdString(LocalPath("Up/z.txt")), "zeta\n");
    WriteFile(QString::fromStdString(LocalPath("Clash.txt")), "clash\n");
    ASSERT_TRUE(QDir().mkpath(Server("Up/One/b.txt")));
    ASSERT_TRUE(QDir().mkpath(Server("Clash.txt")));
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());
    m_pView->ReadLocalDirectory();

    Select(m_pView->GetLocalList(), {"Up"});
    Command(IDC_FTP_UPLOAD_BUTTON);
    ASSERT_TRUE(Idle(60000)) << Status();
    // The directories the server has already are told as it refuses to make
    // them again; the files that did not arrive are told last, once.
    const auto& asked = answers.Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().caption, "File Transfer");
    EXPECT_EQ(asked.back().text, "These files did not arrive:\n\nUp/One/b.txt (553 Could not create file.)");
    for (size_t i = 0; i + 1 < asked.size(); ++i)
        EXPECT_EQ(asked[i].text.rfind("Server error creating directory on 127.0.0.1.", 0), 0u) << asked[i].text;
    std::vector<std::string> expected = Tree(QString::fromStdString(LocalPath("Up")));
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& s) { return s.rfind("One/b.txt", 0) == 0; }),
                   expected.end());
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(Tree(Server("Up")), expected);
    EXPECT_EQ(m_pDoc->Transfer().GetLocalDirectory().str(), LocalPath());
    ASSERT_TRUE(RunEventsUntil([&] { return std::string(m_pDoc->Transfer().GetRemoteDirectory()) == m_incoming; }));
    ASSERT_TRUE(Idle()) << Status();

    // A single file sent by itself ends in the status line, as before.
    const size_t nAsked = asked.size();
    Select(m_pView->GetLocalList(), {"Clash.txt"});
    m_pView->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_FTP_LOCAL_LIST), WORD(LBN_DBLCLK)),
                         reinterpret_cast<LPARAM>(m_pView->GetLocalList()->m_hWnd));
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_EQ(Status(), "Error transferring file.");
    EXPECT_EQ(asked.size(), nAsked);
}

// Names outside ASCII: the server's UTF-8 is shown in the code page, copies
// get the same names on this computer's UTF-8 file system, and names typed
// here reach the server as UTF-8; nothing is converted twice.
TEST_F(FtpWindowVsftpd, NonAsciiNamesCrossWholeBothWays)
{
    WriteFile(Server(QString::fromUtf8("caf\u00e9 menu.txt")), "menu\n");
    WriteFile(Server(QString::fromUtf8("\u00f1and\u00fa/p\u00e1jaro.txt")), "bird\n");
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Names(m_pView->GetRemoteList()), (std::vector<std::string>{"",
                                                                         "\xf1"
                                                                         "and\xfa",
                                                                         "caf\xe9 menu.txt"}));

    Select(m_pView->GetRemoteList(), {"\xf1"
                                      "and\xfa",
                                      "caf\xe9 menu.txt"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_TRUE(answers.Asked().empty()) << answers.Asked()[0].text;
    const QString local = m_local.path();
    EXPECT_EQ(Sha256(local + QString::fromUtf8("/caf\u00e9 menu.txt")),
              Sha256(Server(QString::fromUtf8("caf\u00e9 menu.txt"))));
    EXPECT_EQ(Sha256(local + QString::fromUtf8("/\u00f1and\u00fa/p\u00e1jaro.txt")),
              Sha256(Server(QString::fromUtf8("\u00f1and\u00fa/p\u00e1jaro.txt"))));
    EXPECT_FALSE(HasTemporaryFiles(local));
    EXPECT_EQ(Names(m_pView->GetLocalList()), (std::vector<std::string>{"",
                                                                        "\xf1"
                                                                        "and\xfa",
                                                                        "caf\xe9 menu.txt"}));

    // A tree of our own goes up under its names; both sides end where the
    // copy started, and the site's list shows the new tree.
    WriteFile(local + QString::fromUtf8("/\u00d1u/stra\u00dfe.txt"), "street\n");
    m_pView->ReadLocalDirectory();
    Select(m_pView->GetLocalList(), {"\xd1u"});
    Command(IDC_FTP_UPLOAD_BUTTON);
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_TRUE(answers.Asked().empty()) << answers.Asked()[0].text;
    EXPECT_EQ(Sha256(Server(QString::fromUtf8("\u00d1u/stra\u00dfe.txt"))),
              Sha256(local + QString::fromUtf8("/\u00d1u/stra\u00dfe.txt")));
    EXPECT_TRUE(RunEventsUntil([&] { return std::string(m_pDoc->Transfer().GetRemoteDirectory()) == m_incoming; }));
    ASSERT_TRUE(Idle()) << Status();
    const std::vector<std::string> listed = Names(m_pView->GetRemoteList());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "\xd1u"), listed.end());
    // Refresh lists the directory the label names.
    Focus(m_pView->GetRemoteList());
    Command(ID_FTP_REFRESH);
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_EQ(Names(m_pView->GetRemoteList()), listed);
    CString strLabel;
    m_pView->GetDlgItemText(IDC_FTP_REMOTE_LABEL, strLabel);
    EXPECT_EQ(std::string(strLabel), m_incoming);

    // A name typed in the Rename box reaches the server as UTF-8.
    Select(m_pView->GetRemoteList(), {"caf\xe9 menu.txt"});
    answers.AnswerDialog([](CWnd* pDlg) {
        pDlg->SetDlgItemText(1258, "men\xfa.txt");
        static_cast<CDialog*>(pDlg)->OnOK();
        return IDOK;
    });
    Command(ID_FTP_RENAME);
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_TRUE(QFile::exists(Server(QString::fromUtf8("men\u00fa.txt"))));
    EXPECT_FALSE(QFile::exists(Server(QString::fromUtf8("caf\u00e9 menu.txt"))));
}

TEST_F(FtpWindowVsftpd, RecursiveDeleteRemovesALinkAndLeavesItsTarget)
{
    WriteFile(Server("Target/keep.txt"), "keep\n");
    WriteFile(Server("Doomed/f1"), "1");
    WriteFile(Server("Doomed/Sub/f2"), "2");
    QDir().mkpath(Server("Doomed/Sub/Empty"));
    ASSERT_EQ(::symlink("../Target", Server("Doomed/lnk").toUtf8().constData()), 0);
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());

    Select(m_pView->GetRemoteList(), {"Doomed"});
    Focus(m_pView->GetRemoteList());
    answers.Answer(IDYES);
    Command(ID_FTP_DELETE);
    ASSERT_TRUE(Idle(60000)) << Status();
    ASSERT_GE(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Delete selected items?");
    EXPECT_EQ(answers.Asked()[0].caption, "File Transfer");
    EXPECT_FALSE(QFileInfo::exists(Server("Doomed")));
    EXPECT_TRUE(QFile::exists(Server("Target/keep.txt")));
    EXPECT_TRUE(RunEventsUntil([&] { return std::string(m_pDoc->Transfer().GetRemoteDirectory()) == m_incoming; }));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Names(m_pView->GetRemoteList()), (std::vector<std::string>{"", "Target"}));
}

// The entries a plain listing hides (names beginning with a dot) are asked
// for: a tree copied down arrives whole with them, and a tree deleted on the
// site goes whole, none of them left to keep its directories.
TEST_F(FtpWindowVsftpd, HiddenEntriesGoWithTheirTree)
{
    WriteFile(Server("Tree/.profile"), "hidden\n");
    WriteFile(Server("Tree/seen.txt"), "seen\n");
    WriteFile(Server("Tree/.config/settings"), "deep and hidden\n");
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());
    Select(m_pView->GetRemoteList(), {"Tree"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle(60000)) << Status();
    EXPECT_EQ(Tree(QString::fromStdString(LocalPath("Tree"))), Tree(Server("Tree")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(LocalPath("Tree/.config/settings"))));

    ASSERT_TRUE(RunEventsUntil([&] { return std::string(m_pDoc->Transfer().GetRemoteDirectory()) == m_incoming; }));
    ASSERT_TRUE(Idle());
    Select(m_pView->GetRemoteList(), {"Tree"});
    Focus(m_pView->GetRemoteList());
    answers.Answer(IDYES);
    Command(ID_FTP_DELETE);
    ASSERT_TRUE(Idle(60000)) << Status();
    EXPECT_FALSE(QFileInfo::exists(Server("Tree")));
    ASSERT_EQ(answers.Asked().size(), 1u) << answers.Asked().back().text;
    EXPECT_EQ(answers.Asked()[0].text, "Delete selected items?");
}

TEST_F(FtpWindowVsftpd, StopInMidFileEndsTheCopyAndKeepsNoPartialFile)
{
    WriteFile(Server("big.bin"), QByteArray(48 << 20, 'x'));
    WriteFile(Server("small.txt"), "small\n");
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());

    Select(m_pView->GetRemoteList(), {"big.bin", "small.txt"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(RunEventsUntil([&] {
        return m_pDoc->Transfer().GetTransferFile() && m_pDoc->Transfer().GetTransferFile()->GetLength() > 0;
    })) << Status();

    // A second server command while one runs is refused with the busy box.
    Focus(m_pView->GetRemoteList());
    Command(ID_FTP_REFRESH);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Already processing command. Please wait.");
    EXPECT_EQ(answers.Asked()[0].caption, "File Transfer");

    Command(IDC_FTP_STOP_BUTTON);
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_EQ(m_pDoc->Transfer().GetJobCount(), 0);
    RunEventsFor(300);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(LocalPath("big.bin"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(LocalPath("small.txt"))));
    EXPECT_FALSE(HasTemporaryFiles(m_local.path()));

    // The window is free again and the connection still works.
    Command(ID_FTP_REFRESH);
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(Names(m_pView->GetRemoteList()), (std::vector<std::string>{"", "big.bin", "small.txt"}));
}

// The site's side asks before it replaces, as this side does, from the
// listing in hand: a file sent where the listing shows one of its name, one
// deep in a tree copied up into a tree that was there, one sent by a double
// click, and a rename onto a name the listing shows. No keeps what is there.
TEST_F(FtpWindowVsftpd, ReplacingOnTheSiteAsksFirst)
{
    const auto local = [&](const char* pszName) { return QString::fromStdString(LocalPath(pszName)); };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    WriteFile(Server("a.txt"), "server a\n");
    WriteFile(Server("b.txt"), "server b\n");
    WriteFile(Server("Tree/Sub/deep.txt"), "server deep\n");
    WriteFile(local("a.txt"), "local a\n");
    WriteFile(local("c.txt"), "local c\n");
    WriteFile(local("Tree/Sub/deep.txt"), "local deep\n");
    WriteFile(local("Tree/Sub/new.txt"), "local new\n");
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());
    m_pView->ReadLocalDirectory();

    // No for the file at the top, Yes for the one deep in the tree.
    answers.Answer(IDNO);
    answers.Answer(IDYES);
    Select(m_pView->GetLocalList(), {"a.txt", "c.txt", "Tree"});
    Command(IDC_FTP_UPLOAD_BUTTON);
    ASSERT_TRUE(Idle(60000)) << Status();
    std::vector<std::string> asked;
    for (const ModalQuestion& q : answers.Asked())
        asked.push_back(q.text);
    EXPECT_EQ(asked, (std::vector<std::string>{m_incoming + "/a.txt already exists. Overwrite?",
                                               m_incoming + "/Tree/Sub/deep.txt already exists. Overwrite?"}));
    EXPECT_EQ(read(Server("a.txt")), "server a\n");
    EXPECT_EQ(read(Server("c.txt")), "local c\n");
    EXPECT_EQ(read(Server("Tree/Sub/deep.txt")), "local deep\n");
    EXPECT_EQ(read(Server("Tree/Sub/new.txt")), "local new\n");
    EXPECT_TRUE(RunEventsUntil([&] { return std::string(m_pDoc->Transfer().GetRemoteDirectory()) == m_incoming; }));
    ASSERT_TRUE(Idle());

    // One file sent by a double click asks the same.
    answers.Answer(IDNO);
    Select(m_pView->GetLocalList(), {"a.txt"});
    m_pView->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_FTP_LOCAL_LIST), WORD(LBN_DBLCLK)),
                         reinterpret_cast<LPARAM>(m_pView->GetLocalList()->m_hWnd));
    ASSERT_TRUE(Idle()) << Status();
    ASSERT_EQ(answers.Asked().size(), 3u);
    EXPECT_EQ(answers.Asked()[2].text, m_incoming + "/a.txt already exists. Overwrite?");
    EXPECT_EQ(read(Server("a.txt")), "server a\n");

    // A rename onto a name the listing shows: No keeps both, Yes replaces.
    Focus(m_pView->GetRemoteList());
    for (const int nAnswer : {IDNO, IDYES}) {
        Select(m_pView->GetRemoteList(), {"b.txt"});
        answers.AnswerDialog([](CWnd* pDlg) {
            pDlg->SetDlgItemText(1258, "a.txt");
            static_cast<CDialog*>(pDlg)->OnOK();
            return IDOK;
        });
        answers.Answer(nAnswer);
        Command(ID_FTP_RENAME);
        ASSERT_TRUE(Idle()) << Status();
        EXPECT_EQ(answers.Asked().back().text, m_incoming + "/a.txt already exists. Overwrite?");
    }
    EXPECT_EQ(read(Server("a.txt")), "server b\n");
    EXPECT_FALSE(QFile::exists(Server("b.txt")));
}

// Stop while a file is sent leaves the part that reached the server under
// the file's name: the window reads the directory again, so the user sees
// it, and says so; the window is free again and the connection still works.
TEST_F(FtpWindowVsftpd, StopInMidUploadShowsAndTellsThePartLeftOnTheServer)
{
    const qint64 nSize = qint64(96) << 20;
    WriteFile(QString::fromStdString(LocalPath("big.bin")), QByteArray(int(nSize), 'u'));
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());
    m_pView->ReadLocalDirectory();
    Select(m_pView->GetLocalList(), {"big.bin"});
    Command(IDC_FTP_UPLOAD_BUTTON);
    ASSERT_TRUE(RunEventsUntil([&] { return QFileInfo(Server("big.bin")).size() > 0; })) << Status();
    Command(IDC_FTP_STOP_BUTTON);
    ASSERT_TRUE(Idle()) << Status();
    const qint64 nLeft = QFileInfo(Server("big.bin")).size();
    ASSERT_LT(nLeft, nSize);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Sending " + m_incoming +
                                           "/big.bin was stopped. The part of it that reached the "
                                           "server (" +
                                           std::to_string(nLeft) + " of " + std::to_string(nSize) +
                                           " bytes) stays there under the file's name.");
    EXPECT_EQ(Names(m_pView->GetRemoteList()), (std::vector<std::string>{"", "big.bin"}));
    EXPECT_EQ(std::string(m_pDoc->Transfer().GetRemoteDirectory()), m_incoming);

    Focus(m_pView->GetRemoteList());
    Command(ID_FTP_REFRESH);
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(Names(m_pView->GetRemoteList()), (std::vector<std::string>{"", "big.bin"}));
    EXPECT_TRUE(m_pDoc->Transfer().IsConnected());
}

TEST_F(FtpWindowVsftpd, NoToOverwriteSkipsThatFileOnly)
{
    WriteFile(Server("a.txt"), "new a\n");
    WriteFile(Server("b.txt"), "new b\n");
    WriteFile(QString::fromStdString(LocalPath("a.txt")), "old a\n");
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());
    answers.Answer(IDNO);
    Select(m_pView->GetRemoteList(), {"a.txt", "b.txt"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle()) << Status();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, LocalPath("a.txt") + " already exists. Overwrite?");
    QFile a(QString::fromStdString(LocalPath("a.txt"))), b(QString::fromStdString(LocalPath("b.txt")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "old a\n");
    EXPECT_EQ(b.readAll(), "new b\n");
}

// The question about a file of a tree being copied runs its own loop while
// the connection is served; answered Yes through its button, the file is
// replaced and the rest of the tree arrives.
TEST_F(FtpWindowVsftpd, TheOverwriteQuestionOfATreeCopyRunsItsOwnLoop)
{
    WriteFile(Server("Tree/a.txt"), "new a\n");
    WriteFile(Server("Tree/Sub/b.txt"), "new b\n");
    WriteFile(Server("Tree/Sub/c.bin"), RandomBytes(80000, 8));
    WriteFile(QString::fromStdString(LocalPath("Tree/a.txt")), "old a\n");
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());
    m_pView->ReadLocalDirectory();
    answers.SetAnswerDelay(250);
    answers.Answer(IDYES);
    Select(m_pView->GetRemoteList(), {"Tree"});
    Command(IDC_FTP_DOWNLOAD_BUTTON);
    ASSERT_TRUE(Idle(60000)) << Status();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, LocalPath("Tree/a.txt") + " already exists. Overwrite?");
    EXPECT_EQ(Tree(Server("Tree")), Tree(QString::fromStdString(LocalPath("Tree"))));
    QFile a(QString::fromStdString(LocalPath("Tree/a.txt")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "new a\n");
    EXPECT_FALSE(HasTemporaryFiles(m_local.path()));
    EXPECT_EQ(m_pDoc->Transfer().GetLocalDirectory().str(), LocalPath());
}

TEST_F(FtpWindowVsftpd, DraggingBetweenTheListsCopiesEachWay)
{
    const QByteArray up = RandomBytes(150000, 6), down = RandomBytes(90000, 7);
    WriteFile(QString::fromStdString(LocalPath("up.bin")), up);
    CModalResponder answers;
    ConnectToIncoming();
    ASSERT_FALSE(HasFatalFailure());
    m_pView->ReadLocalDirectory();
    CColumnList* pLocal = m_pView->GetLocalList();
    CColumnList* pRemote = m_pView->GetRemoteList();
    Select(pLocal, {"up.bin"});
    ASSERT_GT(RowOf(pLocal, "up.bin"), 0);

    // Let go over its own list, or beside both lists: nothing is copied.
    // The drag shows "no" there and the drag shape over the other list.
    CRect rcFrame;
    m_pFrame->GetWindowRect(&rcFrame);
    const QPoint beside(rcFrame.right + 40, rcFrame.bottom + 40);
    std::vector<Qt::CursorShape> shapes;
    const auto note = [&](Qt::CursorShape shape) { shapes.push_back(shape); };
    DragRowOver(*pLocal, RowOf(pLocal, "up.bin"), {FirstRowOf(*pRemote), FirstRowOf(*pLocal)}, note);
    DragRowOver(*pLocal, RowOf(pLocal, "up.bin"), {beside}, note);
    EXPECT_EQ(shapes, (std::vector<Qt::CursorShape>{Qt::DragCopyCursor, Qt::ForbiddenCursor, Qt::ForbiddenCursor}));
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_FALSE(QFile::exists(Server("up.bin")));

    // Dropped on the site's list: sent there, without the Copy question.
    DragRowOver(*pLocal, RowOf(pLocal, "up.bin"), {FirstRowOf(*pRemote)});
    ASSERT_TRUE(Idle()) << Status();
    EXPECT_EQ(Sha256(Server("up.bin")), Sha256(QString::fromStdString(LocalPath("up.bin"))));
    EXPECT_TRUE(answers.Asked().empty());
    // The cursor is the list's own again.
    EXPECT_FALSE(ListView(*pLocal)->viewport()->testAttribute(Qt::WA_SetCursor));

    // And a file of the site dropped on the local list is fetched.
    WriteFile(Server("down.bin"), down);
    Focus(m_pView->GetRemoteList());
    Command(ID_FTP_REFRESH);
    ASSERT_TRUE(Idle()) << Status();
    Select(pRemote, {"down.bin"});
    ASSERT_GT(RowOf(pRemote, "down.bin"), 0);
    DragRowOver(*pRemote, RowOf(pRemote, "down.bin"), {FirstRowOf(*pLocal)});
    ASSERT_TRUE(Idle()) << Status();
    QFile fetched(QString::fromStdString(LocalPath("down.bin")));
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_EQ(fetched.readAll(), down);
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_NE(RowOf(pLocal, "down.bin"), -1);
}

class FtpWindowIdleVsftpd : public CFtpWindowTest {};

// vsftpd ends a session idle for longer than its idle_session_timeout with
// "421 Timeout.": the window says the connection ended and why, in the
// server's words, and no failed listing.
TEST_F(FtpWindowIdleVsftpd, TheServersIdleTimeoutIsToldAsTheEndOfTheSession)
{
    CVsftpd server;
    const QString missing = server.Start(false, "idle_session_timeout=1\n");
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    CModalResponder answers;
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunEventsUntil([&] { return !answers.Asked().empty(); }, 30000)) << Status();
    RunEventsFor(200);
    ASSERT_EQ(answers.Asked().size(), 1u) << answers.Asked()[1].text;
    EXPECT_EQ(answers.Asked()[0].text, "Connection to 127.0.0.1 ended. The server closed it, saying \"421 Timeout.\"");
    EXPECT_EQ(Status(), "File Transfer Ready.");
    EXPECT_EQ(m_pDoc->Transfer().GetConnection(), nullptr);
}

}  // namespace

// The mail window of the started program, opened from the desk and used
// through its menus, with the keyboard and the mouse.
#include "e2e/realprogram.h"
#include "e2e/userstore.h"

#include "mail/composeview.h"
#include "mail/folderdlgs.h"
#include "mail/folderstore.h"
#include "mail/folderview.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/mailwiring.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
#include "mail/msgwindows.h"
#include "mail/outgoing.h"
#include "mail/readview.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/templates.h"
#include "support/columnlistrow.h"
#include "support/testports.h"

#include "../mail/attachanswers.h"
#include "../mail/popserver.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QImage>
#include <QShortcut>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct MailWindow : RealProgram {
    void TearDown() override
    {
        if (m_pStore)
            Mailboxes().ReleaseFolders();
        RealProgram::TearDown();
    }

    // The user's store as the mail window will load it, with a user folder
    // "Friends" and the messages given in the Inbox.
    void SeedInbox(const std::vector<std::string>& subjects)
    {
        m_pStore = OpenUserStore();
        m_pStore->AddFolder("Friends", 0);
        for (const std::string& subject : subjects)
            AddInboxMessage(m_pStore,
                            {{"From", "Ann <ann@example.com>"},
                             {"To", "joe@example.com"},
                             {"Subject", subject.c_str()},
                             {"Date", "Tue, 5 Mar 96 14:02:11 GMT"},
                             {"Message-Id", ("<" + subject + "@example.com>").c_str()}},
                            ("About " + subject + ".\r\n").c_str());
        m_pStore->Save();
    }

    // The middle of a row of the message list, in its viewport.
    static QPoint RowPoint(CColumnList& list, int nRow) { return RowCentre(list, nRow); }
    static QWidget* Viewport(CColumnList& list) { return ListView(list)->viewport(); }

    // The right button pressed and let go over the widget's middle; the
    // pop-up menu it opens is answered with nothing chosen. The commands it
    // offered, one "id text" a line.
    std::string RightClick(QWidget* pControl)
    {
        // A text box of several lines takes the mouse in its viewport.
        auto* pArea = qobject_cast<QAbstractScrollArea*>(pControl);
        QWidget* pWidget = pArea ? pArea->viewport() : pControl;
        ActivateWindowOf(pWidget);
        const QPoint at = pWidget->rect().center();
        const size_t nBefore = m_responder.Asked().size();
        m_responder.Answer(0);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, pWidget->mapToGlobal(at), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(pWidget, &e);
        }
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, pWidget->mapToGlobal(at));
        QApplication::sendEvent(pWidget, &menu);
        RunEventsFor(30);
        for (size_t i = nBefore; i < m_responder.Asked().size(); ++i)
            if (m_responder.Asked()[i].kind == ModalQuestion::PopupMenu)
                return m_responder.Asked()[i].text;
        return std::string();
    }

    // A file "report.txt" in the home folder, and the answers that attach it
    // when Add Attachments is next asked: Add File, the file chosen, OK.
    std::string AttachReportWhenAsked()
    {
        const std::string file = m_home.path().toStdString() + "/report.txt";
        std::ofstream(file, std::ios::binary) << "figures\n";
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        m_responder.AnswerDialog([](CWnd* pDlg) {
            ShowModalWindow(pDlg);
            ClickControl(pDlg, IDC_ATTACH_ADD_FILE);
            ClickControl(pDlg, IDOK);
            return IDOK;
        });
        AnswerFileDialog(m_responder, file);
        return file;
    }

    CDMFolder* m_pStore = nullptr;

    CMailFrame* OpenMail()
    {
        ClickSceneItem(ID_DESK_MAIL);
        return dynamic_cast<CMailFrame*>(theApp.GetToolFrame(CVelnaroApp::toolMail));
    }

    CModalResponder m_responder;
};

}  // namespace

// Send To Draft files the message in the top folder and says so, naming it.
TEST_F(MailWindow, SendToDraftSaysWhereTheDraftWent)
{
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CMailBodyFrame* pWindow = ComposeMail(pMail);
    ASSERT_NE(pWindow, nullptr);
    const HWND hWindow = pWindow->m_hWnd;
    CView* pCompose = pWindow->GetMessageView();
    ClickControl(pCompose, IDC_MSG_TO);
    TypeText("ann@example.com");
    ClickControl(pCompose, IDC_MSG_SUBJECT);
    TypeText("Lunch");
    ClickControl(pCompose, IDC_MSG_BODY);
    TypeText("Noon at the usual place");

    const size_t nBefore = m_responder.Asked().size();
    ChooseMenuItem(pWindow, ID_MSG_SEND_TO_DRAFT);
    ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hWindow); }, 5000));
    CDMFolderEntry* pRoot = pMail->GetStore()->FindFolder(CDMFolder::idRoot);
    ASSERT_NE(pRoot, nullptr);
    ASSERT_EQ(pRoot->GetMessageCount(), 1);
    EXPECT_STREQ(pRoot->GetHeaderAt(0)->GetField("Subject"), "Lunch");
    const std::string where = "Your message was saved as a draft in the folder \"" + pRoot->m_strName.str() +
                              "\", at the top of your mail folders. Open it there to finish and send it.";
    ASSERT_EQ(m_responder.Asked().size(), nBefore + 1);
    EXPECT_EQ(m_responder.Asked()[nBefore].text, where);
}

// Dragging messages shows the drag cursor over the folders and the "no"
// cursor over the list itself; the drop moves them. Choosing a message
// takes the selection off the folder tree, whose folder stays current.
TEST_F(MailWindow, DraggingShowsItsCursorAndChoosingAMessageLeavesTheFolderCurrent)
{
    SeedInbox({"first", "second", "third"});
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    CFolderTree& tree = pMail->GetFolderView()->GetTree();
    CDMFolderEntry* pInbox = m_pStore->FindFolder(CDMFolder::idInbox);
    ASSERT_EQ(list.GetRowCount(), 3);
    EXPECT_EQ(tree.GetSelectedRow(), tree.FindFolderRow(pInbox));

    ClickWidget(Viewport(list), RowPoint(list, 1));
    EXPECT_EQ(tree.GetSelectedRow(), -1);
    EXPECT_EQ(tree.GetCaretRow(), tree.FindFolderRow(pInbox));
    EXPECT_EQ(pMail->GetFolderView()->GetCurrentFolder(), pInbox);

    // Press on the chosen row, move over the list, then over "Friends".
    CDMFolderEntry* pFriends = nullptr;
    for (int i = 0; i < m_pStore->GetFolderCount(); ++i)
        if (m_pStore->GetFolderAt(i)->m_strName == "Friends")
            pFriends = m_pStore->GetFolderAt(i);
    ASSERT_NE(pFriends, nullptr);
    const std::string subject = list.GetRowText(1, 1).str();
    QWidget* pViewport = Viewport(list);
    CRect rcRow;
    ASSERT_TRUE(tree.GetRowRect(tree.FindFolderRow(pFriends), rcRow));
    CPoint target((rcRow.left + rcRow.right) / 2, (rcRow.top + rcRow.bottom) / 2);
    tree.ClientToScreen(&target);
    const QPoint start = RowPoint(list, 1);
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, pViewport->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pViewport, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(0, 30), Qt::LeftButton);
    EXPECT_EQ(pViewport->cursor().shape(), Qt::ForbiddenCursor);
    const QPoint over = pViewport->mapFromGlobal(QPoint(target.x, target.y));
    send(QEvent::MouseMove, over, Qt::LeftButton);
    EXPECT_EQ(pViewport->cursor().shape(), Qt::DragCopyCursor);
    m_responder.Answer(IDNO);  // no routing rule for the sender
    send(QEvent::MouseButtonRelease, over, Qt::NoButton);
    RunEventsFor(30);
    ASSERT_EQ(pFriends->GetMessageCount(), 1);
    EXPECT_STREQ(pFriends->GetHeaderAt(0)->GetField("Subject"), subject.c_str());
    EXPECT_EQ(pInbox->GetMessageCount(), 2);
}

// The reading window's subject and text, and Quick Read's text, have the
// right-button menu that hands the selection to the other tools.
TEST_F(MailWindow, TheReadingWindowAndQuickReadHaveTheTextMenu)
{
    SeedInbox({"first"});
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    ClickWidget(Viewport(list), RowPoint(list, 0), TRUE);
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(pReader, nullptr);
    CView* pView = pReader->GetMessageView();
    for (UINT nID : {UINT(IDC_MSG_SUBJECT), UINT(IDC_MSG_BODY)}) {
        const std::string offered = RightClick(GetWidget(pView->GetDlgItem(int(nID))));
        EXPECT_NE(offered.find("33470 &Open Browser..."), std::string::npos) << nID << offered;
        EXPECT_NE(offered.find("33468 &Select All"), std::string::npos) << nID << offered;
    }

    std::string quick;
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        ShowModalWindow(pDlg);
        quick = RightClick(GetWidget(pDlg->GetDlgItem(IDC_QUICK_READ_TEXT)));
        return IDOK;
    });
    ClickWidget(Viewport(list), RowPoint(list, 0));
    // Ctrl+Q, the window's key for Quick Read.
    QShortcut* pQuickRead = nullptr;
    for (QShortcut* p : GetWidget(pMail)->findChildren<QShortcut*>())
        if (p->key() == QKeySequence(Qt::CTRL | Qt::Key_Q))
            pQuickRead = p;
    ASSERT_NE(pQuickRead, nullptr);
    emit pQuickRead->activated();
    RunEventsFor(50);
    EXPECT_NE(quick.find("33435 on Internet..."), std::string::npos) << quick;
}

// With a file attached the compose window's attachment button shows
// pressed; it is never the grey of a button that is off.
TEST_F(MailWindow, TheAttachmentButtonShowsThatFilesAreAttached)
{
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CMailBodyFrame* pWindow = ComposeMail(pMail);
    ASSERT_NE(pWindow, nullptr);
    QAction* pButton = ToolBarButton(pWindow, ID_MSG_ADD_ATTACHMENTS);
    ASSERT_NE(pButton, nullptr);
    RunEventsFor(50);
    EXPECT_TRUE(pButton->isEnabled());
    EXPECT_FALSE(pButton->isChecked());

    const std::string file = AttachReportWhenAsked();
    pButton->trigger();
    RunEventsFor(100);
    auto* pCompose = dynamic_cast<CMailComposeView*>(pWindow->GetMessageView());
    ASSERT_NE(pCompose, nullptr);
    ASSERT_EQ(pCompose->m_pHeader->m_attachmentNames.GetSize(), 1);
    EXPECT_TRUE(RunEventsUntil([&] { return pButton->isChecked(); }, 3000));
    EXPECT_TRUE(pButton->isEnabled());
}

// A forward keeps the files of the message it forwards: Add Attachments
// lists them, its OK with nothing added leaves them attached (the button
// stays pressed), and Send sends them with the text.
TEST_F(MailWindow, AForwardKeepsItsFilesThroughAddAttachments)
{
    m_pStore = OpenUserStore();
    AddInboxMessage(m_pStore,
                    {{"From", "Ann <ann@example.com>"},
                     {"To", "joe@example.com"},
                     {"Subject", "figures"},
                     {"Message-Id", "<figures@example.com>"},
                     {"MIME-Version", "1.0"},
                     {"Content-Type", "multipart/mixed; boundary=\"XX\""}},
                    "--XX\r\nContent-Type: text/plain\r\n\r\nThe figures.\r\n"
                    "--XX\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
                    "Content-Transfer-Encoding: base64\r\n"
                    "Content-Disposition: attachment; filename=\"data.bin\"\r\n\r\nAAECA/8=\r\n--XX--\r\n");
    m_pStore->Save();
    PopScript script;
    script.user = "joe";
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());

    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    ASSERT_EQ(list.GetRowCount(), 1);
    ClickWidget(Viewport(list), RowPoint(list, 0));
    ChooseMenuItem(pMail, ID_MAIL_FORWARD);
    CMailBodyFrame* pWindow = FindMessageFrame(TRUE, messageKindMail);
    ASSERT_NE(pWindow, nullptr);
    QAction* pButton = ToolBarButton(pWindow, ID_MSG_ADD_ATTACHMENTS);
    ASSERT_NE(pButton, nullptr);
    const auto pressed = [&] {
        return RunEventsUntil(
            [&] {
                theApp.OnIdle(0);
                return pButton->isChecked();
            },
            3000);
    };
    EXPECT_TRUE(pressed());

    std::vector<std::string> rows;
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        ShowModalWindow(pDlg);
        rows = ListBoxRows(static_cast<CListBox*>(pDlg->GetDlgItem(IDC_ATTACH_LIST)));
        ClickControl(pDlg, IDOK);
        return IDOK;
    });
    pButton->trigger();
    RunEventsFor(100);
    EXPECT_EQ(rows, std::vector<std::string>{"data.bin"});
    EXPECT_TRUE(pressed());

    ClickControl(pWindow->GetMessageView(), IDC_MSG_TO);
    TypeText("bob@example.org");
    ChooseMenuItem(pWindow, ID_MSG_SEND);
    ASSERT_TRUE(RunEventsUntil([&] { return server.Transmitted().size() == 1 && !pMail->IsTransferring(); }, 10000))
        << ::testing::PrintToString(server.Log());
    const std::string sent = server.Transmitted()[0];
    EXPECT_NE(sent.find("name=\"data.bin\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("AAECA/8="), std::string::npos) << sent;
    EXPECT_NE(sent.find("The figures."), std::string::npos) << sent;
}

// A draft keeps the files attached to it: Send To Draft says they stay
// attached by their names, and the draft opened (twice) has them listed and
// its attachment button pressed.
TEST_F(MailWindow, ADraftComesBackWithItsFiles)
{
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CMailBodyFrame* pWindow = ComposeMail(pMail);
    ASSERT_NE(pWindow, nullptr);
    ClickControl(pWindow->GetMessageView(), IDC_MSG_SUBJECT);
    TypeText("figures");
    const std::string file = AttachReportWhenAsked();
    ChooseMenuItem(pWindow, ID_MSG_ADD_ATTACHMENTS);
    RunEventsFor(50);
    CDMFolderEntry* pRoot = pMail->GetFolderView()->GetStore()->FindFolder(CDMFolder::idRoot);
    CColumnList& list = pMail->GetMsgView()->GetList();
    for (int nRound = 0; nRound < 3; ++nRound) {
        SCOPED_TRACE(nRound);
        auto* pCompose = dynamic_cast<CMailComposeView*>(pWindow->GetMessageView());
        ASSERT_NE(pCompose, nullptr);
        ASSERT_EQ(pCompose->m_pHeader->m_attachmentNames.GetSize(), 1);
        EXPECT_EQ(pCompose->m_pHeader->m_attachmentNames.GetAt(0).str(), file);
        QAction* pButton = ToolBarButton(pWindow, ID_MSG_ADD_ATTACHMENTS);
        ASSERT_NE(pButton, nullptr);
        EXPECT_TRUE(RunEventsUntil([&] { return pButton->isChecked(); }, 3000));
        const HWND hWindow = pWindow->m_hWnd;
        const size_t nAsked = m_responder.Asked().size();
        ChooseMenuItem(pWindow, ID_MSG_SEND_TO_DRAFT);
        ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hWindow); }, 5000));
        ASSERT_EQ(m_responder.Asked().size(), nAsked + 1);
        EXPECT_NE(m_responder.Asked()[nAsked].text.find("The files you attached stay attached by their names"),
                  std::string::npos)
            << m_responder.Asked()[nAsked].text;
        ASSERT_EQ(pRoot->GetMessageCount(), 1);
        pMail->GetFolderView()->SelectFolderRow(pRoot);
        ASSERT_EQ(list.GetRowCount(), 1);
        ClickWidget(Viewport(list), RowPoint(list, 0), TRUE);
        pWindow = FindMessageFrame(TRUE, messageKindMail);
        ASSERT_NE(pWindow, nullptr);
    }
}

// Messages reached with the reading window's Next and Previous are read:
// their rows lose their bold, the Inbox's row too once none is left
// unread, and the status line's count follows at once.
TEST_F(MailWindow, MessagesReadThroughNextAndPreviousAreMarkedRead)
{
    SeedInbox({"first", "second", "third"});
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    CFolderTree& tree = pMail->GetFolderView()->GetTree();
    const int nInboxRow = tree.FindFolderRow(m_pStore->FindFolder(CDMFolder::idInbox));
    ASSERT_EQ(list.GetRowCount(), 3);
    for (int r = 0; r < 3; ++r)
        ASSERT_TRUE(list.IsRowBold(r)) << r;
    ASSERT_TRUE(tree.IsRowBold(nInboxRow));

    ClickWidget(Viewport(list), RowPoint(list, 1), TRUE);
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(pReader, nullptr);
    EXPECT_EQ(std::string(pMail->GetStatusText()), "There are 2 unread mail messages.");
    for (UINT nID : {UINT(ID_MSG_NEXT), UINT(ID_MSG_PREVIOUS), UINT(ID_MSG_PREVIOUS)}) {
        QAction* pButton = ToolBarButton(pReader, nID);
        ASSERT_NE(pButton, nullptr) << nID;
        pButton->trigger();
        RunEventsFor(50);
        pReader = FindMessageFrame(FALSE, messageKindMail);
        ASSERT_NE(pReader, nullptr);
    }
    for (int r = 0; r < 3; ++r) {
        EXPECT_FALSE(list.IsRowBold(r)) << r;
        EXPECT_EQ(reinterpret_cast<CMsgHeader*>(list.GetRowData(r))->m_bRead, 1) << r;
    }
    EXPECT_FALSE(tree.IsRowBold(nInboxRow));
    EXPECT_EQ(std::string(pMail->GetStatusText()), "There are no unread mail messages.");
}

// The reading and compose windows label their buttons as the mail window
// does, with the preference for text on tool bar buttons on.
TEST_F(MailWindow, TheReadingAndComposeWindowsLabelTheirButtons)
{
    SeedInbox({"first"});
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    EXPECT_EQ(UnlabelledButtons(pMail), std::vector<std::string>());
    CColumnList& list = pMail->GetMsgView()->GetList();
    ClickWidget(Viewport(list), RowPoint(list, 0), TRUE);
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(pReader, nullptr);
    EXPECT_EQ(UnlabelledButtons(pReader), std::vector<std::string>());
    QAction* pNew = ToolBarButton(pReader, ID_MSG_NEW);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->text().toStdString(), "New");
    pNew->trigger();
    RunEventsFor(50);
    CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
    ASSERT_NE(pCompose, nullptr);
    EXPECT_EQ(UnlabelledButtons(pCompose), std::vector<std::string>());
}

// Reply, Reply to All, Forward and Move act on the chosen message: with the
// list of an empty folder in use, or no message chosen, they are off, and
// choosing a message turns them on.
TEST_F(MailWindow, MessageCommandsWaitForAChosenMessage)
{
    SeedInbox({"first"});
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    CFolderTree& tree = pMail->GetFolderView()->GetTree();
    CDMFolderEntry* pFriends = nullptr;
    for (int i = 0; i < m_pStore->GetFolderCount(); ++i)
        if (m_pStore->GetFolderAt(i)->m_strName == "Friends")
            pFriends = m_pStore->GetFolderAt(i);
    ASSERT_NE(pFriends, nullptr);
    const UINT commands[] = {ID_MAIL_REPLY, ID_MAIL_REPLY_ALL, ID_MAIL_FORWARD, ID_MAIL_MOVE};
    auto enabled = [&](bool bOn) {
        // The buttons follow the window when the program is idle.
        return RunEventsUntil(
            [&] {
                theApp.OnIdle(0);
                for (UINT nID : commands) {
                    QAction* pButton = ToolBarButton(pMail, nID);
                    if (!pButton || pButton->isEnabled() != bOn)
                        return false;
                }
                return true;
            },
            5000);
    };

    // The empty folder's list, clicked where its rows would be.
    CRect rcRow;
    ASSERT_TRUE(tree.GetRowRect(tree.FindFolderRow(pFriends), rcRow));
    auto* pTreeArea = qobject_cast<QAbstractScrollArea*>(GetWidget(&tree));
    ASSERT_NE(pTreeArea, nullptr);
    ClickWidget(pTreeArea->viewport(),
                pTreeArea->viewport()->mapFrom(pTreeArea, QPoint(rcRow.left + 30, (rcRow.top + rcRow.bottom) / 2)));
    ASSERT_EQ(pMail->GetFolderView()->GetCurrentFolder(), pFriends);
    ASSERT_EQ(list.GetRowCount(), 0);
    ClickWidget(Viewport(list), QPoint(40, 20));
    EXPECT_TRUE(enabled(false)) << "on in an empty folder";
    // A button that is off sends nothing: no box, no window.
    const size_t nAsked = m_responder.Asked().size();
    ToolBarButton(pMail, ID_MAIL_MOVE)->trigger();
    ToolBarButton(pMail, ID_MAIL_REPLY)->trigger();
    RunEventsFor(50);
    EXPECT_EQ(m_responder.Asked().size(), nAsked);
    EXPECT_EQ(FindMessageFrame(TRUE, messageKindMail), nullptr);
    if (const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR"); !shots.isEmpty())
        GetWidget(pMail)->grab().toImage().save(QString(shots) + "/mail-empty-folder.png");

    // The Inbox with its message not chosen yet, then chosen.
    ASSERT_TRUE(tree.GetRowRect(tree.FindFolderRow(m_pStore->FindFolder(CDMFolder::idInbox)), rcRow));
    ClickWidget(pTreeArea->viewport(),
                pTreeArea->viewport()->mapFrom(pTreeArea, QPoint(rcRow.left + 30, (rcRow.top + rcRow.bottom) / 2)));
    ASSERT_EQ(list.GetRowCount(), 1);
    list.SelectRow(-1);
    ClickWidget(Viewport(list), RowPoint(list, 0) + QPoint(0, 60));
    EXPECT_TRUE(enabled(false)) << "on with no message chosen";
    ClickWidget(Viewport(list), RowPoint(list, 0));
    EXPECT_TRUE(enabled(true)) << "off with a message chosen";
    ToolBarButton(pMail, ID_MAIL_REPLY)->trigger();
    RunEventsFor(50);
    CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
    ASSERT_NE(pCompose, nullptr);
}

// A field is painted by its first characters, and reaches a reply, a
// forward and a saved copy whole: a To and a cc of 250 addresses each and a
// Subject of 10,000 characters whose last word is an encoded word. A message
// with a Subject of 10 MB opens at once.
TEST_F(MailWindow, ALongFieldIsPaintedCutAndAnsweredAndSavedWhole)
{
    std::string to, cc;
    for (int i = 0; i < 250; ++i) {
        to += (i ? ", user" : "user") + std::to_string(i) + "@example.org";
        cc += (i ? ", copy" : "copy") + std::to_string(i) + "@example.net";
    }
    ASSERT_EQ(to.size(), 5138u);
    const std::string words(9995, 's');
    const std::string subject = words + " caf\xe9";
    ASSERT_EQ(subject.size(), 10000u);
    const std::string huge(10 * 1000 * 1000, 'h');
    SeedInbox({});
    auto add = [&](const std::string& strTo, const std::string& strCc, const std::string& strSubject) {
        auto* p = new CMsgHeader;
        p->AddField("From", "Ann <ann@example.com>");
        p->AddField("To", strTo.c_str());
        if (!strCc.empty())
            p->AddField("cc", strCc.c_str());
        p->AddField("Subject", strSubject.c_str());
        p->AddField("Date", "Tue, 5 Mar 96 14:02:11 GMT");
        p->m_nState = CMsgHeader::stateNormal;
        m_pStore->StoreBody(*p, "The list.\r\n");
        m_pStore->FindFolder(CDMFolder::idInbox)->AddMessage(p);
        return p;
    };
    CMsgHeader* pLong = add(to, cc, words + " =?iso-8859-1?Q?caf=E9?=");
    CMsgHeader* pHuge = add("joe@example.com", "", huge);
    m_pStore->Save();
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    auto rowOf = [&](CMsgHeader* p) {
        for (int r = 0; r < list.GetRowCount(); ++r)
            if (reinterpret_cast<CMsgHeader*>(list.GetRowData(r)) == p)
                return r;
        return -1;
    };
    auto text = [](CWnd* pWnd, UINT nID) {
        CString s;
        pWnd->GetDlgItemText(int(nID), s);
        return s.str();
    };

    ASSERT_GE(rowOf(pLong), 0);
    ClickWidget(Viewport(list), RowPoint(list, rowOf(pLong)), TRUE);
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(pReader, nullptr);
    // The reading window paints the first characters. (The texts are
    // compared whole, and told by their lengths: they are too long to read.)
    const size_t nShown = CMsgHeader::kLongestShownField;
    const std::string shownTo = text(pReader->GetMessageView(), IDC_MSG_READ_TO);
    EXPECT_EQ(shownTo.size(), nShown);
    EXPECT_TRUE(shownTo == to.substr(0, nShown));
    const std::string shownSubject = text(pReader->GetMessageView(), IDC_MSG_SUBJECT);
    EXPECT_EQ(shownSubject.size(), nShown);
    EXPECT_TRUE(shownSubject == subject.substr(0, nShown));

    // A Subject of 10 MB: the reading window shows it at once and paints
    // its first characters, in its lines and in its title.
    ClickWidget(Viewport(list), RowPoint(list, rowOf(pHuge)), TRUE);
    pReader = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(pReader, nullptr);
    const std::string shownHuge = text(pReader->GetMessageView(), IDC_MSG_SUBJECT);
    EXPECT_EQ(shownHuge.size(), nShown);
    EXPECT_TRUE(shownHuge == huge.substr(0, nShown));
    CString strTitle;
    pReader->GetWindowText(strTitle);
    EXPECT_EQ(strTitle.GetLength(), int(nShown) + 15);
    EXPECT_TRUE(strTitle.str() == huge.substr(0, nShown) + " - Velnaro Mail");

    ClickWidget(Viewport(list), RowPoint(list, rowOf(pLong)), TRUE);
    pReader = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(pReader, nullptr);

    // Reply to All from the reading window: every address, the whole subject.
    ChooseMenuItem(pReader, ID_MSG_REPLY_ALL);
    CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
    ASSERT_NE(pCompose, nullptr);
    const std::string replyTo = text(pCompose->GetMessageView(), IDC_MSG_TO);
    EXPECT_EQ(replyTo.size(), 23 + to.size() + 2 + cc.size());
    EXPECT_TRUE(replyTo == "Ann <ann@example.com>, " + to + ", " + cc) << replyTo.substr(replyTo.size() - 40);
    const std::string replySubject = text(pCompose->GetMessageView(), IDC_MSG_SUBJECT);
    EXPECT_EQ(replySubject.size(), 3 + subject.size());
    EXPECT_TRUE(replySubject == "RE:" + subject) << replySubject.substr(replySubject.size() - 10);
    // Its title paints the first characters, as every title does.
    auto title = [](CWnd* pFrame) {
        CString s;
        pFrame->GetWindowText(s);
        return s.str();
    };
    const std::string replyTitle = title(pCompose);
    EXPECT_EQ(replyTitle.size(), nShown + 15);
    EXPECT_TRUE(replyTitle == replySubject.substr(0, nShown) + " - Velnaro Mail");

    // Forward from the mail window: the whole subject.
    ChooseMenuItem(pMail, ID_MAIL_FORWARD);
    pCompose = FindMessageFrame(TRUE, messageKindMail);
    ASSERT_NE(pCompose, nullptr);
    const std::string forwardSubject = text(pCompose->GetMessageView(), IDC_MSG_SUBJECT);
    EXPECT_EQ(forwardSubject.size(), 3 + subject.size());
    EXPECT_TRUE(forwardSubject == "FW:" + subject) << forwardSubject.substr(forwardSubject.size() - 10);

    // Save As from the reading window and from the mail window: the copy
    // reads back with every address and character.
    QTemporaryDir mine;  // the user's own folder: the program's own refuse a save
    const std::string path = mine.path().toStdString() + "/list.dmm";
    for (CWnd* pFrom : {static_cast<CWnd*>(pReader), static_cast<CWnd*>(pMail)}) {
        std::remove(path.c_str());
        m_responder.AnswerDialog([&](CWnd* pDlg) {
            static_cast<CFileDialog*>(pDlg)->Choose(path.c_str());
            return IDOK;
        });
        ChooseMenuItem(pFrom, pFrom == pMail ? UINT(ID_MAIL_SAVE_AS) : UINT(ID_MSG_SAVE_AS));
        ASSERT_TRUE(RunEventsUntil([&] { return std::filesystem::exists(path); }, 5000))
            << "the message was never saved";
        std::unique_ptr<CMsgHeader> pSaved = ReadMailFile(path.c_str());
        ASSERT_TRUE(pSaved) << (pFrom == pMail ? "mail window" : "reading window");
        for (const auto& [pszName, whole] :
             {std::pair<const char*, const std::string&>{"To", to}, {"cc", cc}, {"Subject", subject}}) {
            const std::string saved = CString(pSaved->GetField(pszName)).str();
            EXPECT_EQ(saved.size(), whole.size()) << pszName;
            EXPECT_TRUE(saved == whole) << pszName << " ends "
                                        << saved.substr(saved.size() - std::min<size_t>(saved.size(), 20));
        }
    }

    // A reply to the Subject of 10 MB: the compose window holds it whole and
    // paints the first characters in its title; its Subject line takes keys
    // at both ends, and Save As writes every character.
    ClickWidget(Viewport(list), RowPoint(list, rowOf(pHuge)));
    ChooseMenuItem(pMail, ID_MAIL_REPLY);
    pCompose = FindMessageFrame(TRUE, messageKindMail);
    ASSERT_NE(pCompose, nullptr);
    CView* pView = pCompose->GetMessageView();
    const std::string replyHuge = text(pView, IDC_MSG_SUBJECT);
    EXPECT_EQ(replyHuge.size(), 3 + huge.size());
    EXPECT_TRUE(replyHuge == "RE:" + huge);
    const std::string hugeTitle = title(pCompose);
    EXPECT_EQ(hugeTitle.size(), nShown + 15);
    EXPECT_TRUE(hugeTitle == replyHuge.substr(0, nShown) + " - Velnaro Mail");
    ClickControl(pView, IDC_MSG_SUBJECT);
    for (Qt::Key key : {Qt::Key_End, Qt::Key_Backspace, Qt::Key_Home, Qt::Key_Delete})
        PressKey(key);
    std::remove(path.c_str());
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(path.c_str());
        return IDOK;
    });
    ChooseMenuItem(pCompose, ID_MSG_SAVE_AS);
    std::unique_ptr<CMsgHeader> pSaved = ReadMailFile(path.c_str());
    ASSERT_TRUE(pSaved);
    const std::string savedHuge = CString(pSaved->GetField("Subject")).str();
    EXPECT_EQ(savedHuge.size(), 2 + huge.size() - 1);
    EXPECT_TRUE(savedHuge == "E:" + huge.substr(1));
}

// What the user wrote comes back byte for byte: a text kept as a draft,
// opened from the top folder and kept again, twice; saved from the compose
// window to a mail file and opened from it; and a received message whose
// sender wrote a line that is only a dot, saved from the reading window and
// opened. The texts hold such a line, lines that begin with dots, empty
// lines at the start and a last line without its line break.
TEST_F(MailWindow, WhatTheUserWroteComesBackByteForByte)
{
    const std::vector<std::string> texts = {"Dear Joe,\r\n.\r\nThe account number is 1234.",
                                            "\r\n\r\n..hidden\r\n...three dots\r\nlast line\r\n", "."};
    SeedInbox({});
    {
        auto* p = new CMsgHeader;
        p->AddField("From", "Ann <ann@example.com>");
        p->AddField("To", "joe@example.com");
        p->AddField("Subject", "account");
        p->m_nState = CMsgHeader::stateNormal;
        // As it came: the sender's lines that begin with a dot doubled.
        m_pStore->StoreBody(*p, "Dear Joe,\r\n..\r\nThe account number is 1234...\r\n..x\r\n");
        m_pStore->FindFolder(CDMFolder::idInbox)->AddMessage(p);
        m_pStore->Save();
    }
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    const auto body = [](CMailBodyFrame* pFrame) {
        CString s;
        pFrame->GetMessageView()->GetDlgItemText(IDC_MSG_BODY, s);
        return s.str();
    };
    const auto typeLines = [](const std::string& text) {
        for (size_t at = 0;;) {
            const size_t nEnd = text.find("\r\n", at);
            TypeText(text.substr(at, nEnd == std::string::npos ? std::string::npos : nEnd - at).c_str());
            if (nEnd == std::string::npos)
                break;
            PressKey(Qt::Key_Return);
            at = nEnd + 2;
        }
    };
    const auto openRow = [&](LONG nFolder, const std::string& subject) {
        pMail->GetFolderView()->SelectFolderRow(pMail->GetFolderView()->GetStore()->FindFolder(nFolder));
        for (int r = 0; r < list.GetRowCount(); ++r)
            if (list.GetRowText(r, 1).str() == subject)
                ClickWidget(Viewport(list), RowPoint(list, r), TRUE);
    };
    const auto keepAsDraft = [&](CMailBodyFrame* pCompose) {
        const HWND hWindow = pCompose->m_hWnd;
        ChooseMenuItem(pCompose, ID_MSG_SEND_TO_DRAFT);
        return RunEventsUntil([&] { return !IsWindow(hWindow); }, 5000);
    };
    const auto saveAndOpen = [&](CMailBodyFrame* pFrom, const std::string& path) -> CMailBodyFrame* {
        std::remove(path.c_str());
        m_responder.AnswerDialog([&](CWnd* pDlg) {
            static_cast<CFileDialog*>(pDlg)->Choose(path.c_str());
            return IDOK;
        });
        ChooseMenuItem(pFrom, ID_MSG_SAVE_AS);
        if (!RunEventsUntil([&] { return std::filesystem::exists(path); }, 5000))
            return nullptr;
        GetWidget(pFrom)->close();
        RunEventsFor(50);
        // File Open in a new compose window hands a mail file to the mail
        // window, which opens it in a compose window.
        CMailBodyFrame* pNew = ComposeMail(pMail);
        if (!pNew)
            return nullptr;
        m_responder.AnswerDialog([&](CWnd* pDlg) {
            static_cast<CFileDialog*>(pDlg)->Choose(path.c_str());
            return IDOK;
        });
        // The compose window, unchanged, takes the file's message.
        ChooseMenuItem(pNew, ID_MSG_OPEN);
        RunEventsFor(50);
        return FindMessageFrame(TRUE, messageKindMail);
    };

    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        const std::string subject = "text " + std::to_string(i);
        SCOPED_TRACE(subject);
        CMailBodyFrame* pCompose = ComposeMail(pMail);
        ASSERT_NE(pCompose, nullptr);
        ClickControl(pCompose->GetMessageView(), IDC_MSG_TO);
        TypeText("ann@example.com");
        ClickControl(pCompose->GetMessageView(), IDC_MSG_SUBJECT);
        TypeText(subject.c_str());
        ClickControl(pCompose->GetMessageView(), IDC_MSG_BODY);
        typeLines(text);
        ASSERT_EQ(body(pCompose), text);
        ASSERT_TRUE(keepAsDraft(pCompose));
        for (int nRound = 1; nRound <= 2; ++nRound) {
            openRow(CDMFolder::idRoot, subject);
            pCompose = FindMessageFrame(TRUE, messageKindMail);
            ASSERT_NE(pCompose, nullptr);
            EXPECT_EQ(body(pCompose), text) << "draft opened, round " << nRound;
            ASSERT_TRUE(keepAsDraft(pCompose));
        }
        EXPECT_EQ(pMail->GetFolderView()->GetStore()->FindFolder(CDMFolder::idRoot)->GetMessageCount(), int(i + 1));
        openRow(CDMFolder::idRoot, subject);
        pCompose = FindMessageFrame(TRUE, messageKindMail);
        ASSERT_NE(pCompose, nullptr);
        QTemporaryDir mine;  // the user's own folder: the program's own refuse a save
        CMailBodyFrame* pOpened = saveAndOpen(pCompose, mine.path().toStdString() + "/kept.dmm");
        ASSERT_NE(pOpened, nullptr);
        EXPECT_EQ(body(pOpened), text) << "mail file opened";
        GetWidget(pOpened)->close();
        RunEventsFor(50);
    }

    openRow(CDMFolder::idInbox, "account");
    CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(pReader, nullptr);
    const std::string shown = body(pReader);
    EXPECT_EQ(shown, "Dear Joe,\r\n.\r\nThe account number is 1234...\r\n.x\r\n");
    QTemporaryDir mine;  // the user's own folder: the program's own refuse a save
    CMailBodyFrame* pOpened = saveAndOpen(pReader, mine.path().toStdString() + "/account.dmm");
    ASSERT_NE(pOpened, nullptr);
    EXPECT_EQ(body(pOpened), shown);
    GetWidget(pOpened)->close();
}

// Closing a changed message asks to save it; Yes opens Save As, and Cancel
// there keeps the window with the text typed. A Close command that comes
// while Save As is up asks nothing and closes nothing; a message saved to a
// file lets the window go.
TEST_F(MailWindow, ClosingAChangedMessageKeepsItWhenSaveAsIsCancelled)
{
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CMailBodyFrame* pWindow = ComposeMail(pMail);
    ASSERT_NE(pWindow, nullptr);
    const HWND hWindow = pWindow->m_hWnd;
    CView* pCompose = pWindow->GetMessageView();
    ClickControl(pCompose, IDC_MSG_BODY);
    TypeText("Noon at the usual place");
    auto body = [&] {
        CString s;
        pCompose->GetDlgItemText(IDC_MSG_BODY, s);
        return s.str();
    };
    const char* const pszAsked = "Do you want to save changes to the current message?";

    // The window's close box; the box and the dialog run their own loops.
    m_responder.SetAnswerDelay(50);
    const size_t nBefore = m_responder.Asked().size();
    m_responder.Answer(IDYES);
    m_responder.AnswerDialog([](CWnd*) { return IDCANCEL; });
    GetWidget(pWindow)->close();
    RunEventsFor(50);
    ASSERT_TRUE(IsWindow(hWindow));
    EXPECT_EQ(body(), "Noon at the usual place");
    ASSERT_EQ(m_responder.Asked().size(), nBefore + 2);
    EXPECT_EQ(m_responder.Asked()[nBefore].text, pszAsked);
    EXPECT_EQ(m_responder.Asked()[nBefore + 1].kind, ModalQuestion::Dialog);

    // The menu's Close, and the same command once more while Save As is up
    // (the dialog lets other messages in): that one asks nothing and closes
    // nothing.
    m_responder.Answer(IDYES);
    m_responder.AnswerDialog([&](CWnd*) {
        pWindow->PostMessage(WM_COMMAND, ID_MSG_CLOSE);
        RunEventsFor(100);
        return IDCANCEL;
    });
    ChooseMenuItem(pWindow, ID_MSG_CLOSE);
    RunEventsFor(100);
    ASSERT_TRUE(IsWindow(hWindow));
    EXPECT_EQ(body(), "Noon at the usual place");
    ASSERT_EQ(m_responder.Asked().size(), nBefore + 4);
    EXPECT_EQ(m_responder.Asked()[nBefore + 2].text, pszAsked);

    // Saved to a file: the window goes, and the file has the text.
    QTemporaryDir mine;  // the user's own folder: the program's own refuse a save
    const std::string path = mine.path().toStdString() + "/lunch.dmm";
    m_responder.Answer(IDYES);
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(path.c_str());
        return IDOK;
    });
    GetWidget(pWindow)->close();
    ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hWindow); }, 5000));
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("Noon at the usual place"), std::string::npos) << saved;
}

// File/Close closes the mail window as its close box does: a changed
// message asks once, Cancel keeps the window with its document and panes
// (its commands still work), and a close with nothing kept saves the
// window's placement on the way out.
TEST_F(MailWindow, FileCloseGoesThroughTheWindowsOwnClose)
{
    SeedInbox({"one", "two"});
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    const HWND hMail = pMail->m_hWnd;
    CDocument* pDoc = pMail->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    CMailBodyFrame* pWindow = ComposeMail(pMail);
    ASSERT_NE(pWindow, nullptr);
    const HWND hWindow = pWindow->m_hWnd;
    ClickControl(pWindow->GetMessageView(), IDC_MSG_BODY);
    TypeText("Kept");
    const char* const pszAsked = "Do you want to save changes to the current message?";

    m_responder.SetAnswerDelay(50);
    const size_t nBefore = m_responder.Asked().size();
    m_responder.Answer(IDCANCEL);
    ChooseMenuItem(pMail, ID_FILE_CLOSE);
    RunEventsFor(100);
    ASSERT_EQ(m_responder.Asked().size(), nBefore + 1);
    EXPECT_EQ(m_responder.Asked()[nBefore].text, pszAsked);
    ASSERT_TRUE(IsWindow(hMail));
    EXPECT_TRUE(IsWindow(hWindow));
    EXPECT_EQ(pMail->GetActiveDocument(), pDoc);
    EXPECT_EQ(theApp.GetToolDocument(CVelnaroApp::toolMail), pDoc);
    // The list still answers its commands: Delete takes the first message
    // out of the Inbox.
    CColumnList& list = pMail->GetMsgView()->GetList();
    ASSERT_EQ(list.GetRowCount(), 2);
    ClickWidget(Viewport(list), RowPoint(list, 0));
    ChooseMenuItem(pMail, ID_AB_DELETE);
    RunEventsFor(100);
    EXPECT_EQ(list.GetRowCount(), 1);
    ASSERT_EQ(m_responder.Asked().size(), nBefore + 1);

    // Nothing kept: the window saves where it stood and goes.
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_FALSE(theApp.GetSavedPlacement("CMailFrame", wp));
    m_responder.Answer(IDNO);
    ChooseMenuItem(pMail, ID_FILE_CLOSE);
    ASSERT_TRUE(RunEventsUntil([&] { return !IsWindow(hMail); }, 5000));
    EXPECT_FALSE(IsWindow(hWindow));
    EXPECT_EQ(m_responder.Asked().size(), nBefore + 2);
    EXPECT_TRUE(theApp.GetSavedPlacement("CMailFrame", wp));
    EXPECT_TRUE(theApp.GetSavedPlacement("MsgView", wp));
}

// A close of the mail window asked while its compose window's question is
// up (the program's exit, a change of user) is refused: the question is
// neither answered nor asked again, it stays the user's, and after the
// user's Cancel the mail window stays with the message.
TEST_F(MailWindow, AComposeWindowWithItsQuestionUpKeepsTheMailWindow)
{
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    const HWND hMail = pMail->m_hWnd;
    CMailBodyFrame* pWindow = ComposeMail(pMail);
    ASSERT_NE(pWindow, nullptr);
    const HWND hWindow = pWindow->m_hWnd;
    ClickControl(pWindow->GetMessageView(), IDC_MSG_BODY);
    TypeText("Kept");

    m_responder.SetAnswerDelay(150);
    const size_t nBefore = m_responder.Asked().size();
    m_responder.Answer(IDCANCEL);
    int nClosed = -1;
    bool bWindowDuring = false, bMailDuring = false;
    QTimer::singleShot(50, [&] {
        nClosed = theApp.CloseToolWindows();
        bWindowDuring = IsWindow(hWindow);
        bMailDuring = IsWindow(hMail);
    });
    GetWidget(pWindow)->close();
    RunEventsFor(100);
    ASSERT_EQ(m_responder.Asked().size(), nBefore + 1);
    EXPECT_EQ(m_responder.Asked()[nBefore].text, "Do you want to save changes to the current message?");
    EXPECT_EQ(nClosed, 0);
    EXPECT_TRUE(bWindowDuring);
    EXPECT_TRUE(bMailDuring);
    EXPECT_TRUE(IsWindow(hWindow));
    EXPECT_TRUE(IsWindow(hMail));
    EXPECT_EQ(theApp.GetToolFrame(CVelnaroApp::toolMail), pMail);
}

// The question a close of a changed message asks is answered with Enter (its
// default button): the work is kept, through Save As; cancelled there, the
// window stays with its text.
TEST_F(MailWindow, EnterOnTheSaveQuestionKeepsTheMessage)
{
    CMailFrame* pMail = OpenMail();
    ASSERT_NE(pMail, nullptr);
    CMailBodyFrame* pWindow = ComposeMail(pMail);
    ASSERT_NE(pWindow, nullptr);
    const HWND hWindow = pWindow->m_hWnd;
    CView* pCompose = pWindow->GetMessageView();
    ClickControl(pCompose, IDC_MSG_BODY);
    TypeText("Half a letter");

    // Nothing scripted: the box's default button answers, as Enter does.
    m_responder.SetAnswerDelay(50);
    const size_t nBefore = m_responder.Asked().size();
    GetWidget(pWindow)->close();
    RunEventsFor(300);
    ASSERT_TRUE(IsWindow(hWindow));
    CString strBody;
    pCompose->GetDlgItemText(IDC_MSG_BODY, strBody);
    EXPECT_EQ(strBody.str(), "Half a letter");
    ASSERT_EQ(m_responder.Asked().size(), nBefore + 2);
    EXPECT_EQ(m_responder.Asked()[nBefore].text, "Do you want to save changes to the current message?");
    EXPECT_EQ(m_responder.Asked()[nBefore + 1].kind, ModalQuestion::Dialog);

    // No throws it away.
    m_responder.Answer(IDNO);
    GetWidget(pWindow)->close();
    EXPECT_TRUE(RunEventsUntil([&] { return !IsWindow(hWindow); }, 5000));
}

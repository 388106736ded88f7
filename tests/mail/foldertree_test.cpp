// The folder pane and the folder dialogs as a tree: folders nest as the store
// nests them, rows open and close, the current folder's picture follows the
// choice, and messages reach nested folders by mouse and through the
// folder dialogs.
#include "mailwindow_support.h"

#include "mail/folderdlgs.h"
#include "resources/controls.h"
#include "support/columnlistrow.h"

#include <QMouseEvent>

namespace {

class MailFolderTree : public MailWindowTest {
protected:
    // Joe User > Deleted, Inbox, Outbox, Sent, Work > Alpha, Projects > Archive
    void MakeFolders()
    {
        m_pWork = m_pStore->AddFolder("Work", CDMFolder::idRoot);
        m_pProjects = m_pStore->AddFolder("Projects", int(m_pWork->m_nFolderId));
        m_pArchive = m_pStore->AddFolder("Archive", int(m_pProjects->m_nFolderId));
        // Made after its sister, listed before it.
        m_pAlpha = m_pStore->AddFolder("Alpha", int(m_pWork->m_nFolderId));
    }
    CFolderTree& Tree() { return Folders().GetTree(); }
    int Row(const CDMFolderEntry* pEntry) { return Tree().FindFolderRow(pEntry); }
    std::vector<std::string> ShownNames()
    {
        std::vector<std::string> names;
        for (int r : Tree().GetShownRows())
            names.push_back(Tree().GetRowText(r).str());
        return names;
    }

    CDMFolderEntry* m_pWork = nullptr;
    CDMFolderEntry* m_pProjects = nullptr;
    CDMFolderEntry* m_pArchive = nullptr;
    CDMFolderEntry* m_pAlpha = nullptr;
};

TEST_F(MailFolderTree, FoldersNestAsTheStoreNestsThemAndOpenAndClose)
{
    MakeFolders();
    ASSERT_TRUE(Open());
    EXPECT_EQ(TreeRows(),
              (std::vector<std::string>{"Joe User", "    Deleted", "    Inbox", "    Outbox", "    Sent", "    Work",
                                        "        Alpha", "        Projects", "            Archive"}));
    // Everything is open at first.
    EXPECT_EQ(Tree().GetShownRows().size(), 9u);

    // A double click closes a row and its folders go out of sight; a second
    // opens it again with the rows below as they were.
    Tree().DoubleClickRow(Row(m_pWork));
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Joe User", "Deleted", "Inbox", "Outbox", "Sent", "Work"}));
    Tree().DoubleClickRow(Row(m_pWork));
    EXPECT_EQ(ShownNames().size(), 9u);

    // With Ctrl every level below closes, and a plain toggle then opens one level.
    Tree().DoubleClickRow(0, MK_CONTROL);
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"Joe User"});
    Tree().DoubleClickRow(0);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Joe User", "Deleted", "Inbox", "Outbox", "Sent", "Work"}));
    EXPECT_FALSE(Tree().IsRowExpanded(Row(m_pProjects)));
    Tree().ClickExpandButton(Row(m_pWork));
    EXPECT_EQ(ShownNames().size(), 8u);  // Projects stays closed over Archive

    // A closed row stays closed when the rows are made again (a folder went).
    m_pStore->AddFolder("Scratch", CDMFolder::idRoot);
    Folders().RefillTree();
    EXPECT_FALSE(Tree().IsRowExpanded(Row(m_pProjects)));
    EXPECT_TRUE(Tree().IsRowExpanded(Row(m_pWork)));
    EXPECT_EQ(Tree().GetRowText(Row(Folder(CDMFolder::idSent)) - 1), CString("Scratch"));
}

TEST_F(MailFolderTree, ChoosingANestedFolderShowsItAndMovesTheOpenPicture)
{
    MakeFolders();
    Add(CDMFolder::idInbox, "ann@example.com", "in the inbox", "1 Jan 2001 10:00:00 +0000");
    Add(m_pArchive->m_nFolderId, "bob@example.com", "kept", "2 Jan 2001 10:00:00 +0000", 0);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Tree().GetStatePicture(Row(Folder(CDMFolder::idInbox))), 178u);
    EXPECT_EQ(Tree().GetStatePicture(Row(m_pArchive)), 180u);
    // In the pane an open row with folders below is still a closed folder.
    EXPECT_EQ(Tree().GetStatePicture(Row(m_pWork)), 180u);
    EXPECT_TRUE(Tree().IsRowBold(Row(m_pArchive)));
    EXPECT_FALSE(Tree().IsRowBold(Row(m_pProjects)));

    Tree().ClickRow(Row(m_pArchive));
    EXPECT_EQ(Folders().GetCurrentFolder(), m_pArchive);
    EXPECT_EQ(ListSubjects(), std::vector<std::string>{"kept"});
    EXPECT_EQ(Title(), "Archive (1 messages)");
    EXPECT_EQ(Tree().GetStatePicture(Row(m_pArchive)), 178u);
    EXPECT_EQ(Tree().GetStatePicture(Row(Folder(CDMFolder::idInbox))), 180u);

    // Find opens the closed rows above the folder it lands in.
    Tree().DoubleClickRow(Row(m_pWork), MK_CONTROL);
    ShowFolder(CDMFolder::idInbox);
    int nMatch = -1;
    Folders().FindNext(0, 0, "kept", nMatch);
    EXPECT_EQ(Folders().GetCurrentFolder(), m_pArchive);
    EXPECT_TRUE(Tree().IsRowExpanded(Row(m_pProjects)));
    EXPECT_EQ(Tree().GetSelectedRow(), Row(m_pArchive));
}

// Drags two messages with the mouse onto the nested folder's row.
TEST_F(MailFolderTree, MessagesDraggedOntoANestedFolderMoveThere)
{
    MakeFolders();
    Add(CDMFolder::idInbox, "ann@example.com", "first", "1 Jan 2001 10:00:00 +0000");
    Add(CDMFolder::idInbox, "bob@example.com", "second", "2 Jan 2001 10:00:00 +0000");
    ASSERT_TRUE(Open());
    CModalResponder responder;
    responder.Answer(IDNO);
    responder.Answer(IDNO);
    SelectRows({"first", "second"});

    CRect target;
    ASSERT_TRUE(Tree().GetRowRect(Row(m_pArchive), target));
    EXPECT_EQ(Tree().RowFromPoint(CPoint(target.left + 30, target.top + 2)), Row(m_pArchive));
    CPoint end((target.left + target.right) / 2, (target.top + target.bottom) / 2);
    Tree().ClientToScreen(&end);
    QWidget* viewport = ListView(List().GetList())->viewport();
    const QPoint start = RowCentre(List().GetList(), RowOf("first"));
    const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, viewport->mapToGlobal(local), Qt::LeftButton, buttons, Qt::ControlModifier);
        QCoreApplication::sendEvent(viewport, &e);
    };
    const QPoint drop = viewport->mapFromGlobal(QPoint(end.x, end.y));
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(30, 0), Qt::LeftButton);
    send(QEvent::MouseMove, drop, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, drop, Qt::NoButton);

    EXPECT_EQ(responder.Asked().size(), 2u);
    EXPECT_EQ(m_pArchive->GetMessageCount(), 2);
    EXPECT_EQ(Folder(CDMFolder::idInbox)->GetMessageCount(), 0);
    EXPECT_EQ(m_pProjects->GetMessageCount(), 0);
}

// Move chooses the nested folder in the select-folder dialog, whose rows
// show open and closed folders.
TEST_F(MailFolderTree, MoveReachesANestedFolderThroughTheDialogsTree)
{
    MakeFolders();
    Add(CDMFolder::idInbox, "ann@example.com", "moved", "1 Jan 2001 10:00:00 +0000");
    ASSERT_TRUE(Open());
    CModalResponder responder;
    responder.AnswerDialog([&](CWnd* pDlg) {
        auto* pSelect = static_cast<CSelectFolderDlg*>(pDlg);
        CFolderTree& tree = pSelect->GetTree();
        const int nProjects = tree.FindFolderRow(m_pProjects);
        EXPECT_EQ(tree.GetRowLevel(nProjects), 2);
        EXPECT_EQ(tree.GetStatePicture(nProjects), 178u);                       // open, with a folder below
        EXPECT_EQ(tree.GetStatePicture(tree.FindFolderRow(m_pArchive)), 180u);  // no folder below
        tree.DoubleClickRow(nProjects);
        EXPECT_EQ(tree.GetStatePicture(nProjects), 180u);
        EXPECT_EQ(tree.GetSelectedFolder(), m_pProjects);
        tree.DoubleClickRow(nProjects);
        tree.ClickRow(tree.FindFolderRow(m_pArchive));
        pSelect->OnOK();
        return IDOK;
    });
    responder.Answer(IDNO);  // no routing rule
    SelectRows({"moved"});
    Command(ID_MAIL_MOVE);
    EXPECT_EQ(m_pArchive->GetMessageCount(), 1);
    EXPECT_EQ(Folder(CDMFolder::idInbox)->GetMessageCount(), 0);
}

// New Folder puts the folder among its sisters in name order and shows it.
TEST_F(MailFolderTree, ANewFolderGoesAmongItsSistersInNameOrderAndIsShown)
{
    MakeFolders();
    ASSERT_TRUE(Open());
    CModalResponder responder;
    responder.AnswerDialog([&](CWnd* pDlg) {
        auto* pCreate = static_cast<CCreateFolderDlg*>(pDlg);
        pCreate->SetDlgItemText(IDC_NEW_FOLDER_NAME, "Minutes");
        pCreate->GetTree().ClickRow(pCreate->GetTree().FindFolderRow(m_pWork));
        pCreate->OnOK();
        return IDOK;
    });
    Command(ID_MAIL_NEW_FOLDER);
    CDMFolderEntry* pNew = Folders().GetCurrentFolder();
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->m_strName, CString("Minutes"));
    EXPECT_EQ(pNew->m_nParentId, m_pWork->m_nFolderId);
    EXPECT_EQ(TreeRows(), (std::vector<std::string>{"Joe User", "    Deleted", "    Inbox", "    Outbox", "    Sent",
                                                    "    Work", "        Alpha", "        Minutes", "        Projects",
                                                    "            Archive"}));
    EXPECT_EQ(Tree().GetStatePicture(Row(pNew)), 178u);
    EXPECT_EQ(Title(), "Minutes (0 messages)");
}

}  // namespace

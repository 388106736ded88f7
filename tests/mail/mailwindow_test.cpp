// The mail window offscreen over a real store: its folders and list, the
// date cells, the columns and row marks, opening, deleting, the command
// enabling, dragging, copying, finding, the senders and Save As.
#include "mailwindow_support.h"

#include "mail/addrbook.h"
#include "mail/outgoing.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <QMouseEvent>
#include <QTreeView>

IMPLEMENT_DYNCREATE(CRecordingMailFrame, CMailFrame)

namespace {
std::string TrimmedRight(CString s)
{
    s.TrimRight();
    return s.str();
}
}  // namespace

TEST_F(MailWindowTest, OpensWithTheFiveFoldersAndTheInboxListed)
{
    Add(CDMFolder::idInbox, "Ann <ann@example.com>", "first", "Tue, 5 Mar 96 14:02:11 GMT", 1);
    Add(CDMFolder::idInbox, "bob@example.com", "second", "17 Jun 1997 08:00:00 +0200", 0);
    Add(CDMFolder::idSent, "joe@example.com", "sent one", "1 Jan 2001 10:00:00 +0000", 1);
    ASSERT_TRUE(Open());
    EXPECT_EQ(TreeRows(), (std::vector<std::string>{"Joe User", "    Deleted", "    Inbox", "    Outbox", "    Sent"}));
    EXPECT_EQ(Folders().GetCurrentFolder(), Folder(CDMFolder::idInbox));
    EXPECT_EQ(Folders().GetTree().GetSelectedRow(), 2);
    EXPECT_EQ(ListSubjects(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(List().GetList().GetRowText(0, 0).str(), "Ann ");
    EXPECT_EQ(Title(), "Inbox (2 messages)");
    // The Inbox holds unread mail: bold; the others do not.
    EXPECT_TRUE(Folders().GetTree().IsRowBold(2));
    EXPECT_FALSE(Folders().GetTree().IsRowBold(4));
}

TEST_F(MailWindowTest, UnreadCountsSayOneManyOrNone)
{
    struct Case {
        int nUnread;
        std::string text;
    } cases[] = {{0, "There are no unread mail messages."},
                 {1, "There is 1 unread mail message."},
                 {3, "There are 3 unread mail messages."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nUnread);
        for (int i = 0; i < 3; ++i)
            Add(CDMFolder::idInbox, "a@example.com", "m" + std::to_string(c.nUnread) + std::to_string(i), "",
                i < c.nUnread ? 0 : 1);
        ASSERT_TRUE(Open());
        EXPECT_EQ(Folders().CountUnreadMessages(Folder(CDMFolder::idInbox), TRUE), c.nUnread);
        EXPECT_EQ(Status(), c.text);
        Close();
        while (Folder(CDMFolder::idInbox)->GetMessageCount() > 0)
            Folder(CDMFolder::idInbox)->RemoveMessageAt(0);
    }
}

TEST(ListDate, CellsShowTheDateAndKeepTheKeyAtColumn130)
{
    struct Case {
        const char* date;
        const char* shown;
        const char* key;
    } cases[] = {
        {"Tue, 5 Mar 96 14:02:11 GMT", "05 Mar, 1996  14:02:11", "1996030514:02:11"},
        {"5 12 2001 09:00:00", "05 , 2001  09:00:00", "2001120509:00:00"},
        {"17 Jun 1997 08:00:00 +0200", "17 Jun, 1997  08:00:00", "1997061708:00:00"},
        {"Wed, 1 Feb 05 10:00:00 -0500", "01 Feb, 2005  10:00:00", "2005020110:00:00"},
        {"Sat, 31 dec 1999 23:59:59", "31 Dec, 1999  23:59:59", "1999123123:59:59"},
        {"", "00 , 2000", "20000000"},
        {"45 Foo 1980", "00 , 1980", "19800000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const CString cell = FormatListDate(c.date);
        ASSERT_EQ(cell.GetLength(), 150);
        EXPECT_EQ(TrimmedRight(cell.Left(130)), c.shown);
        EXPECT_EQ(TrimmedRight(cell.Mid(130)), c.key);
    }
}

TEST(ListDate, SortKeysFollowTheInstantWithTheZoneApplied)
{
    // 10:00 in New York is after 14:00 in London.
    EXPECT_GT(ListDateSortKey("1 Feb 2005 10:00:00 -0500"), ListDateSortKey("1 Feb 2005 14:00:00 +0000"));
    EXPECT_EQ(ListDateSortKey("1 Feb 2005 10:00:00 EST"), ListDateSortKey("1 Feb 2005 15:00:00 GMT"));
    EXPECT_LT(ListDateSortKey("31 Dec 99 23:59:59"), ListDateSortKey("1 Jan 00 00:00:00"));
    // No date: the start of 2000.
    EXPECT_EQ(ListDateSortKey(""), ListDateSortKey("1 Jan 2000 00:00:00 +0000"));
}

TEST_F(MailWindowTest, WithoutAServerNoRefusesTheWindowWithOneBox)
{
    g_pApp->GetUserPreferences()->m_mail.m_strMailServer = "  ";
    CModalResponder responder;
    responder.Answer(IDNO);
    EXPECT_FALSE(Open());
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text,
              "You must set up your mail preferences to use E-mail. Do you want to set your mail preferences now?");
    EXPECT_EQ(responder.Asked()[0].type & MB_TYPEMASK, UINT(MB_YESNO));
}

TEST_F(MailWindowTest, APermanentFolderIsNotDeleted)
{
    Add(CDMFolder::idInbox, "a@example.com", "kept", "");
    ASSERT_TRUE(Open());
    CModalResponder responder;
    m_pFrame->OnPaneFocus(&Folders());
    Command(ID_AB_DELETE);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text, "You cannot delete a permanent folder.");
    EXPECT_EQ(TreeRows().size(), 5u);
    EXPECT_EQ(Folder(CDMFolder::idInbox)->GetMessageCount(), 1);

    // A user folder goes after the question, with its messages in Deleted.
    CDMFolderEntry* pUser = m_pFrame->CreateFolder(Folder(CDMFolder::idRoot), "Friends");
    Add(pUser->m_nFolderId, "f@example.com", "from a friend", "");
    Folders().SelectFolderRow(pUser);
    responder.Answer(IDYES);
    Command(ID_AB_DELETE);
    EXPECT_EQ(responder.Asked().back().text, "Are you sure you want to delete this folder and all its contents?");
    EXPECT_EQ(TreeRows().size(), 5u);
    EXPECT_EQ(Folder(CDMFolder::idDeleted)->GetMessageCount(), 1);
}

// Deleting selected rows takes just those rows out of the list, which keeps
// the order the user sorted it in; in Deleted, where the compression frees
// every message marked earlier too, their rows go as well.
TEST_F(MailWindowTest, DeletedRowsLeaveTheListAsItWasSorted)
{
    for (const char* subject : {"d", "b", "f", "a", "e", "c"})
        Add(CDMFolder::idInbox, "a@example.com", subject, "");
    ASSERT_TRUE(Open());
    m_pFrame->OnPaneFocus(&List());
    List().GetListFolder()->m_nSortColumn = 1;
    List().GetList().SortRows(1, FALSE);
    ASSERT_EQ(ListSubjects(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    SelectRows({"b", "e", "f"});
    Command(ID_AB_DELETE);
    EXPECT_EQ(ListSubjects(), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(Folder(CDMFolder::idDeleted)->GetMessageCount(), 3);
    EXPECT_EQ(Status(), "There are 3 unread mail messages.");

    ShowFolder(CDMFolder::idDeleted);
    for (CMsgHeader* pHeader : Folder(CDMFolder::idDeleted)->GetMessages())
        if (SubjectOf(pHeader) == "b")
            pHeader->SetField("MarkDelete", "TRUE");  // marked before
    CModalResponder responder;
    responder.Answer(IDYES);
    SelectRows({"e"});
    Command(ID_AB_DELETE);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(Folder(CDMFolder::idDeleted)->GetMessageCount(), 1);
    EXPECT_EQ(List().GetList().GetRowCount(), 1);
    EXPECT_EQ(ListSubjects(), std::vector<std::string>{"f"});
}

// Many rows spread over the list go at once, and the others stay in the
// order the user gave them, also among rows the last sort found equal (a
// list filled and sorted again would put those back in folder order). The
// store is written by a worker thread; once that has ended the file holds
// the deletion.
TEST_F(MailWindowTest, DeletingRowsSpreadOverTheListKeepsTheOrderOfTheRest)
{
    const char* const senders[] = {"Ann <ann@example.com>", "Bob <bob@example.com>", "Cy <cy@example.com>"};
    for (int i = 0; i < 30; ++i) {
        char subject[8], date[40];
        std::snprintf(subject, sizeof subject, "m%02d", i);
        std::snprintf(date, sizeof date, "%d Jan 2001 10:00:00 +0000", i + 1);
        Add(CDMFolder::idInbox, senders[i % 3], subject, date);
    }
    ASSERT_TRUE(Open());
    m_pFrame->OnPaneFocus(&List());
    // Newest first, then by sender: each sender's rows newest first.
    CColumnList& list = List().GetList();
    List().GetListFolder()->m_nSortColumn = 2;
    list.SortRows(2, TRUE);
    List().GetListFolder()->m_nSortColumn = 0;
    list.SortRows(0, FALSE);
    std::vector<std::string> rows = ListSubjects();
    ASSERT_EQ(rows.front(), "m27");
    ASSERT_EQ(rows.back(), "m02");
    std::vector<std::string> doomed;
    for (size_t r = 1; r < rows.size(); r += 3)
        doomed.push_back(rows[r]);
    SelectRows(doomed);
    Command(ID_AB_DELETE);
    std::vector<std::string> expected;
    for (const std::string& s : rows)
        if (std::find(doomed.begin(), doomed.end(), s) == doomed.end())
            expected.push_back(s);
    EXPECT_EQ(ListSubjects(), expected);
    EXPECT_EQ(Folder(CDMFolder::idInbox)->GetMessageCount(), 20);
    EXPECT_EQ(Folder(CDMFolder::idDeleted)->GetMessageCount(), 10);

    m_pStore->WaitForSaves();
    CDMFolder reread;
    reread.SetMailboxDirectory(m_pStore->GetMailboxDirectory());
    ASSERT_EQ(reread.Load(FALSE), 1);
    EXPECT_EQ(reread.FindFolder(CDMFolder::idInbox)->GetMessageCount(), 20);
    EXPECT_EQ(reread.FindFolder(CDMFolder::idDeleted)->GetMessageCount(), 10);
}

TEST_F(MailWindowTest, MessageCommandsWaitWhileTheFolderPaneIsActive)
{
    Add(CDMFolder::idInbox, "a@example.com", "one", "");
    ASSERT_TRUE(Open());
    const UINT kMessageCommands[] = {ID_MAIL_MOVE,  ID_MAIL_COPY,       ID_MAIL_FORWARD, ID_MAIL_REPLY_ALL,
                                     ID_MAIL_REPLY, ID_MAIL_SAVE_AS,    ID_MAIL_SEND,    ID_MAIL_MARK_READ,
                                     ID_MAIL_VIEW,  ID_MAIL_MARK_UNREAD};
    m_pFrame->OnPaneFocus(&List());
    SelectRows({"one"});
    for (UINT id : kMessageCommands)
        EXPECT_TRUE(Enabled(id)) << id;
    m_pFrame->OnPaneFocus(&Folders());
    for (UINT id : kMessageCommands)
        EXPECT_FALSE(Enabled(id)) << id;
    // The pane that takes the focus becomes the active one.
    List().GetList().SetFocus();
    GetWidget(&List().GetList())->setFocus();
    RunEventsFor(20);
    EXPECT_TRUE(Enabled(ID_MAIL_MARK_READ));
}

// The view the mail template names (the mail window shows its own panes in
// its place): the form of template 402 with its two trees, the frame fitted
// around it, and the names of the store's folders.
TEST_F(MailWindowTest, TheTemplatesFormViewFitsItsFrameAndListsTheFolderNames)
{
    m_pStore->AddFolder("Friends", 0);
    m_pStore->Save();
    CMailDoc doc;
    doc.m_bAutoDelete = FALSE;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CMailView);
    ctx.m_pCurrentDoc = &doc;
    auto* pFrame = new CFrameWnd;
    ASSERT_TRUE(pFrame->LoadFrame(IDR_MAIL, WS_OVERLAPPEDWINDOW, nullptr, &ctx));
    POSITION pos = doc.GetFirstViewPosition();
    auto* pView = pos ? dynamic_cast<CMailView*>(doc.GetNextView(pos)) : nullptr;
    ASSERT_NE(pView, nullptr);
    pFrame->InitialUpdateFrame(&doc, TRUE);
    RunEventsFor(30);
    std::vector<std::string> names;
    for (int i = 0; i < pView->m_folderNames.GetSize(); ++i)
        names.push_back(pView->m_folderNames[i].str());
    EXPECT_EQ(names, (std::vector<std::string>{"Joe User", "Inbox", "Outbox", "Sent", "Deleted", "Friends"}));
    EXPECT_EQ(pView->m_folders.GetDlgCtrlID(), int(IDC_MAIL_FORM_FOLDERS));
    EXPECT_EQ(pView->m_messages.GetDlgCtrlID(), int(IDC_MAIL_FORM_MESSAGES));
    // The form's 300 x 180 dialog units, 10 pixels more in height.
    CRect rc;
    pFrame->GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), DluToPixelsX(300));
    EXPECT_EQ(rc.Height(), DluToPixelsY(180) + 10);
    pFrame->DestroyWindow();
}

// A field of megabytes (a received header may be of any length) is listed
// by its first characters: painting the whole of it held the window up for
// seconds at every paint.
TEST_F(MailWindowTest, AFieldOfMegabytesIsListedByItsFirstCharacters)
{
    const std::string strSubject(10 * 1000 * 1000, 's');
    Add(CDMFolder::idInbox, std::string(3 * 1000 * 1000, 'f') + " <a@example.com>", strSubject, "");
    Add(CDMFolder::idInbox, "b@example.com", "short", "");
    ASSERT_TRUE(Open());
    ShowFolder(CDMFolder::idInbox);
    ASSERT_EQ(List().GetList().GetRowCount(), 2);
    const int nRow = RowOf("short") == 0 ? 1 : 0;
    EXPECT_EQ(List().GetList().GetRowText(nRow, 1).str(), strSubject.substr(0, CMsgHeader::kLongestShownField));
    EXPECT_EQ(List().GetList().GetRowText(nRow, 0).GetLength(), CMsgHeader::kLongestShownField);
    // The message keeps the whole field.
    EXPECT_EQ(std::string(Folder(CDMFolder::idInbox)->GetHeaderAt(0)->GetField("Subject")).size() +
                  std::string(Folder(CDMFolder::idInbox)->GetHeaderAt(1)->GetField("Subject")).size(),
              strSubject.size() + 5);
}

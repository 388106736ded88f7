// The mail window's commands offscreen over a real store: the columns and
// row marks by folder, opening, dragging onto a folder, copying, finding,
// adding senders to the address book and Save As.
#include "mailwindow_support.h"

#include "addrbookentries.h"
#include "core/appservices.h"
#include "resources/controls.h"
#include "mail/addrbook.h"
#include "mail/folderdlgs.h"
#include "mail/msgframe.h"
#include "mail/msgwindows.h"
#include "mail/outgoing.h"
#include "platform/ui/commdlg.h"
#include "support/columnlistrow.h"
#include "support/dialogclick.h"

#include <QAbstractScrollArea>
#include <QListWidget>
#include <QMouseEvent>

namespace {

// Reads columns 0 to 2 as plain strings, so a test compares the texts and their order in one step.
// The caller passes a list that has these three columns.
std::vector<std::string> Headings(CColumnList& list)
{
    return {list.GetColumnHeading(0).str(), list.GetColumnHeading(1).str(), list.GetColumnHeading(2).str()};
}

// Presses the left button on the list's row, drags it by steps and lets go
// over the other list's row, with the keys given.
void DragRow(CColumnList& from, int nRow, CTreeWnd& onto, int nTargetRow, Qt::KeyboardModifiers keys)
{
    // The list is a scroll area, whose mouse events Qt delivers through its viewport. The events
    // are therefore sent to the viewport, and every position below is in viewport coordinates.
    QWidget* viewport = ListView(from)->viewport();
    const QPoint start = RowCentre(from, nRow);
    CRect target;
    // A failed ASSERT returns from this helper only, not from the test that called it, which then
    // goes on without the drag. The macro also needs a function returning void, so the helper
    // can't hand back a result.
    ASSERT_TRUE(onto.GetRowRect(nTargetRow, target));
    CPoint centre((target.left + target.right) / 2, (target.top + target.bottom) / 2);
    onto.ClientToScreen(&centre);
    const QPoint end(centre.x, centre.y);
    // The buttons argument is the state after the event, as Qt defines it: the left button is held
    // through the press and the moves, and none is left at the release. The keys go with every
    // event, so Ctrl counts as down for the whole drag.
    const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, viewport->mapToGlobal(local), Qt::LeftButton, buttons, keys);
        QCoreApplication::sendEvent(viewport, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // A first step of 30 pixels within the list takes the pointer well past Qt's default distance
    // for starting a drag, which is 10, before it jumps to the target.
    send(QEvent::MouseMove, start + QPoint(30, 0), Qt::LeftButton);
    // The target lies in another window, so its screen point is mapped back into the list's
    // viewport and may fall outside it. The list still gets the event, as it would while it holds
    // the mouse during a real drag.
    send(QEvent::MouseMove, viewport->mapFromGlobal(end), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, viewport->mapFromGlobal(end), Qt::NoButton);
}

int FolderRow(CFolderView& folders, const CDMFolderEntry* pEntry) { return folders.FindFolderRow(pEntry); }

// Chooses the folder in the select-folder dialog and presses OK.
CModalResponder::DialogScript ChooseFolder(CDMFolderEntry* pEntry)
{
    // The entry is captured by value, because the script runs after this function has returned.
    // The cast is unchecked: queue this script only where the next dialog is a CSelectFolderDlg.
    // The row is found by the entry itself, so neither the folder's name nor its place in the tree
    // matters.
    return [pEntry](CWnd* pDlg) {
        auto* pSelect = static_cast<CSelectFolderDlg*>(pDlg);
        pSelect->GetTree().SelectRow(pSelect->GetTree().FindFolderRow(pEntry));
        pSelect->OnOK();
        return IDOK;
    };
}

// The shared address book, read from its file each time it is made.
class CFileBookServices : public IMailServices {
public:
    // Each call makes a new book and this class keeps no pointer to it. An address added through
    // one book is seen by the next only if it was saved to the file in between, which is how the
    // tests notice a missing save.
    CAddrBookBase* CreateAddressBook() override
    {
        auto* pBook = new CDMAddrBook;
        // The result of the load is not looked at: SendersAreAddedUnderTheirDecodedNames writes no
        // file beforehand, so its first book starts without entries.
        pBook->Load(m_strPath, "");
        return pBook;
    }
    CString m_strPath;
};

}  // namespace

// The second half goes through the folders after the window is open, because the headings have to
// change with the folder shown and not only when the window is made.
TEST_F(MailWindowTest, OutboxAndSentListAddresseesAndRowsShowTheirState)
{
    CMsgHeader* pReplied = Add(CDMFolder::idInbox, "Ann <ann@example.com>", "answered", "", 1);
    // This header field alone sets the answered message apart from an ordinary read one, and the
    // red row below depends on it.
    pReplied->AddField("x-Reply-Status", "TRUE");
    Add(CDMFolder::idInbox, "bob@example.com", "unread", "", 0);
    CMsgHeader* pQueued = Add(CDMFolder::idOutbox, "joe@example.com", "waiting", "", 1);
    pQueued->m_nState = CMsgHeader::stateQueued;
    Add(CDMFolder::idSent, "joe@example.com", "gone", "", 1);
    ASSERT_TRUE(Open());

    EXPECT_EQ(Headings(List().GetList()), (std::vector<std::string>{"From", "Subject", "Received"}));
    const int nReplied = RowOf("answered"), nUnread = RowOf("unread");
    // A COLORREF holds blue, green and red from the high byte down, so 0x0000FF is pure red. The
    // answered message is read and therefore not bold; the unread one is bold in plain black.
    // Colour and weight are thus checked independently.
    EXPECT_EQ(List().GetList().GetRowColor(nReplied), COLORREF(0x0000FF));
    EXPECT_FALSE(List().GetList().IsRowBold(nReplied));
    EXPECT_EQ(List().GetList().GetRowColor(nUnread), COLORREF(0));
    EXPECT_TRUE(List().GetList().IsRowBold(nUnread));

    for (LONG nId : {CDMFolder::idOutbox, CDMFolder::idSent}) {
        ShowFolder(nId);
        EXPECT_EQ(Headings(List().GetList()), (std::vector<std::string>{"To", "Subject", "Sent"}));
        EXPECT_EQ(List().GetList().GetRowText(0, 0).str(), "joe@example.com");
    }
    // The loop ends on Sent, so this is the title of that folder. The count is put in without a
    // singular form, hence "1 messages".
    EXPECT_EQ(Title(), "Sent (1 messages)");
    // Going on to Deleted shows that the incoming headings come back after a folder with the
    // outgoing ones.
    ShowFolder(CDMFolder::idDeleted);
    EXPECT_EQ(Headings(List().GetList()), (std::vector<std::string>{"From", "Subject", "Received"}));
}

// Three ways of opening are used, one for each message: the list's double-click notification, a
// direct call of OpenCurrentMessage and the View command. The folder or the state of the message
// decides between reading and composing.
TEST_F(MailWindowTest, DoubleClickComposesInSentAndReadsInTheInbox)
{
    Add(CDMFolder::idInbox, "ann@example.com", "to read", "", 0);
    Add(CDMFolder::idSent, "joe@example.com", "to compose", "", 1);
    CMsgHeader* pDraft = Add(CDMFolder::idRoot, "joe@example.com", "a draft", "", 1);
    // The draft lies in the root folder and not in Sent, so this state is what marks it as a
    // message to compose.
    pDraft->m_nState = CMsgHeader::stateSavedUnsent;
    ASSERT_TRUE(Open());

    SelectRows({"to read"});
    List().GetList().SendMessage(WM_COMMAND, 0, 0);  // nothing: no control id
    // This is the notification a Windows list box sends its parent: the control id in the low
    // word, the code in the high word and the control's handle in lParam. Sending it to the pane
    // tests the pane's handling without any mouse events.
    List().SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_MAIL_PANE_LIST), WORD(LBN_DBLCLK)),
                       reinterpret_cast<LPARAM>(List().GetList().m_hWnd));
    ShowFolder(CDMFolder::idSent);
    SelectRows({"to compose"});
    List().OpenCurrentMessage();
    ShowFolder(CDMFolder::idRoot);
    SelectRows({"a draft"});
    Command(ID_MAIL_VIEW);

    // Exactly one entry also proves that the earlier message without a control id opened nothing.
    EXPECT_EQ(WindowLog().read, std::vector<std::string>{"to read"});
    EXPECT_EQ(WindowLog().composed, (std::vector<std::pair<std::string, int>>{{"to compose", 5}, {"a draft", 5}}));
    // Opening marks the message read, and the Inbox no longer counts it.
    EXPECT_EQ(Folder(CDMFolder::idInbox)->GetHeaderAt(0)->m_bRead, 1);
}

TEST_F(MailWindowTest, TwoMessagesDraggedWithCtrlAskOnceEachAndBothMove)
{
    Add(CDMFolder::idInbox, "ann@example.com", "from ann", "1 Jan 2001 10:00:00 +0000");
    Add(CDMFolder::idInbox, "bob@example.com", "from bob", "2 Jan 2001 10:00:00 +0000");
    Add(CDMFolder::idInbox, "cy@example.com", "stays", "3 Jan 2001 10:00:00 +0000");
    CDMFolderEntry* pFriends = m_pStore->AddFolder("Friends", 0);
    ASSERT_TRUE(Open());
    // The drag works with row rectangles and screen positions, so the window is shown and its
    // events are run before any position is taken.
    m_pFrame->ShowWindow(SW_SHOW);
    RunEventsFor(30);
    SelectRows({"from ann", "from bob"});

    CModalResponder responder;
    // Answers are used up in the order they are queued: Yes goes to the first question and No to
    // the second. Both messages must move whatever the answer, since it concerns only the routing
    // rule.
    responder.Answer(IDYES);
    responder.Answer(IDNO);
    DragRow(List().GetList(), RowOf("from ann"), Folders().GetTree(), FolderRow(Folders(), pFriends),
            Qt::ControlModifier);

    ASSERT_EQ(responder.Asked().size(), 2u);
    // The questions come in the reverse of the order in which the messages were added, bob before
    // ann. The queued Yes therefore belongs to bob, and the single rule checked further down
    // carries his address.
    EXPECT_EQ(responder.Asked()[0].text,
              "Do you want all messages with the address <bob@example.com> routed to the <Friends> folder?");
    EXPECT_EQ(responder.Asked()[1].text,
              "Do you want all messages with the address <ann@example.com> routed to the <Friends> folder?");
    EXPECT_EQ(pFriends->GetMessageCount(), 2);
    EXPECT_EQ(ListSubjects(), std::vector<std::string>{"stays"});
    // Yes for the first one asked made one rule.
    ASSERT_EQ(m_pStore->GetRouteCount(), 1);
    EXPECT_EQ(m_pStore->GetRouteAt(0)->m_strAddress.str(), "bob@example.com");

    // Dropped on the folder shown, nothing moves and nothing is asked.
    SelectRows({"stays"});
    // The Inbox is the folder on display, so source and target are the same. The count of two
    // questions from the first drag must not grow, even with Ctrl held.
    DragRow(List().GetList(), RowOf("stays"), Folders().GetTree(), FolderRow(Folders(), Folder(CDMFolder::idInbox)),
            Qt::ControlModifier);
    EXPECT_EQ(responder.Asked().size(), 2u);
    EXPECT_EQ(ListSubjects(), std::vector<std::string>{"stays"});
}

TEST_F(MailWindowTest, CopyIntoTheSameFolderDoublesAndMoveThereChangesNothing)
{
    Add(CDMFolder::idInbox, "ann@example.com", "one", "1 Jan 2001 10:00:00 +0000", 1, "First body.\r\n");
    Add(CDMFolder::idInbox, "bob@example.com", "two", "2 Jan 2001 10:00:00 +0000", 1, "Second body.\r\n");
    ASSERT_TRUE(Open());
    SelectRows({"one", "two"});

    CModalResponder responder;
    // The script has to be queued before the command, because the dialog is modal and Command
    // returns only after it has ended.
    responder.AnswerDialog(ChooseFolder(Folder(CDMFolder::idInbox)));
    Command(ID_MAIL_MOVE);
    // The responder records dialogs along with message boxes, and for a dialog the text is its
    // caption. Move and Copy are told apart here by that caption alone.
    EXPECT_EQ(responder.Asked().back().text, "Move to Folder");
    EXPECT_EQ(Folder(CDMFolder::idInbox)->GetMessageCount(), 2);

    // The rows are selected again so that the copy starts from both messages, whatever selection
    // the move left behind.
    SelectRows({"one", "two"});
    responder.AnswerDialog(ChooseFolder(Folder(CDMFolder::idInbox)));
    Command(ID_MAIL_COPY);
    EXPECT_EQ(responder.Asked().back().text, "Copy to Folder");
    // Two messages and their two copies make four. The row count is checked as well, since the
    // list on display has to take in the new messages without the folder being opened again.
    ASSERT_EQ(Folder(CDMFolder::idInbox)->GetMessageCount(), 4);
    EXPECT_EQ(List().GetList().GetRowCount(), 4);
    // Each copy has a body of its own with the same text.
    const CString strBody = m_pStore->GetBodyPath();
    std::vector<std::string> bodies;
    for (CMsgHeader* p : Folder(CDMFolder::idInbox)->GetMessages())
        bodies.push_back(p->GetRawBody(strBody).str());
    // Sorting makes the comparison independent of where the copies were put in the folder; only
    // the number of times each text occurs counts.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies,
              (std::vector<std::string>{"First body.\r\n", "First body.\r\n", "Second body.\r\n", "Second body.\r\n"}));

    // Nothing selected: the command is off, and asks nothing.
    List().GetList().SelectRow(-1);
    EXPECT_FALSE(Enabled(ID_MAIL_COPY));
    const size_t nAsked = responder.Asked().size();
    // The command is sent although it is disabled, so its handler must cope with an empty
    // selection itself. No script is queued for a dialog at this point.
    Command(ID_MAIL_COPY);
    EXPECT_EQ(responder.Asked().size(), nAsked);
}

TEST_F(MailWindowTest, FindReachesTheLastFolderThenSaysNoMoreAndStartsOver)
{
    Add(CDMFolder::idInbox, "ann@example.com", "nothing here", "");
    CDMFolderEntry* pLast = m_pStore->AddFolder("Zoo", 0);
    Add(pLast->m_nFolderId, "keeper@example.com", "about the zebra", "");
    ASSERT_TRUE(Open());
    CModalResponder responder;

    // The text is in capitals and the subject in small letters, so a match shows that case is
    // ignored. The search starts in the Inbox, finds nothing there and has to change the folder on
    // display to reach the match.
    m_pFrame->FindNextMatch("ZEBRA");
    EXPECT_EQ(Folders().GetCurrentFolder(), pLast);
    EXPECT_EQ(SubjectOf(List().GetCurrentMessage()), "about the zebra");
    EXPECT_TRUE(responder.Asked().empty());

    // The current message is now the only match. The search must go on behind it instead of
    // finding it again, and so it runs out of folders.
    m_pFrame->FindNextMatch("ZEBRA");
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text, "No more occurances of the text \"ZEBRA\" were found in your mailbox.");

    // Showing the Inbox puts the starting point ahead of the match again. The count staying at one
    // proves that this search succeeded without another box.
    ShowFolder(CDMFolder::idInbox);
    m_pFrame->FindNextMatch("ZEBRA");
    EXPECT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(Folders().GetCurrentFolder(), pLast);
}

TEST_F(MailWindowTest, TheSenderOfTwoMessagesIsAddedOnce)
{
    CFileBookServices services;
    services.m_strPath = (m_home.path() + "/addrbook.dat").c_str();
    CDMAddrBook book;
    book.SetPath(services.m_strPath);
    book.AddEntry(Person("Zed", "zed@x.org"));
    ASSERT_TRUE(book.Save());
    RegisterMailServices(&services);
    Add(CDMFolder::idInbox, "Ann Lee <ann@example.com>", "one", "", 1);
    Add(CDMFolder::idInbox, "Ann Lee <ann@example.com>", "two", "", 1);
    Add(CDMFolder::idInbox, "zed@x.org", "known", "", 1);
    ASSERT_TRUE(Open());
    // ID_SENDER_ADDRESSES depends on the active pane: over the list it adds senders, over the
    // folders it shows the routed addresses. Without this line the test could reach the other
    // function.
    m_pFrame->OnPaneFocus(&List());
    CModalResponder responder;

    // Both messages have the same sender, so one address is new and not two. With several rows
    // selected the box gives a count; a single new sender is told by name, as the next test
    // checks.
    SelectRows({"one", "two"});
    Command(ID_SENDER_ADDRESSES);
    SelectRows({"known"});
    Command(ID_SENDER_ADDRESSES);
    // Ann was added by the first command. That she is no longer new shows that the address reached
    // the file, from which the book is read again.
    SelectRows({"one"});
    Command(ID_SENDER_ADDRESSES);

    ASSERT_EQ(responder.Asked().size(), 3u);
    EXPECT_EQ(responder.Asked()[0].text, "There was 1 new address added to your address book");
    EXPECT_EQ(responder.Asked()[1].text, "There were no new addresses added to your address book.");
    EXPECT_EQ(responder.Asked()[2].text, "There were no new addresses added to your address book.");
    CDMAddrBook again;
    again.Load(services.m_strPath, "");
    // Zed from the start and Ann make two entries, the new one placed after the old one.
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.GetEntryAt(1)->GetEMail().str(), "ann@example.com");
    // The services object is a local of this test, so its registration is withdrawn before the
    // object goes out of scope.
    RegisterMailServices(nullptr);
}

// The name stored and told is the one the list shows: its encoded words
// decoded, whether bare, quoted or in parentheses after the address.
TEST_F(MailWindowTest, SendersAreAddedUnderTheirDecodedNames)
{
    CFileBookServices services;
    services.m_strPath = (m_home.path() + "/addrbook.dat").c_str();
    RegisterMailServices(&services);
    // In the first case "=F6" stands for the byte F6 and "_" for a space, which gives the name in
    // the code page. The box shows the same letter as the two UTF-8 bytes C3 B6. The plain name is
    // ASCII and so is alike in both columns.
    struct Case {
        const char* from;
        const char* subject;
        const char* name;   // in the code page, as the book keeps it
        const char* shown;  // as the box says it (its text goes out as UTF-8)
        const char* address;
    } cases[] = {
        {"=?iso-8859-1?q?J=F6rg_M=FCller?= <joerg@example.com>", "bare", "J\xf6rg M\xfcller",
         "J\xc3\xb6rg M\xc3\xbcller", "joerg@example.com"},
        {"\"=?utf-8?b?QW5uYSBCw6Ry?=\" <anna@example.com>", "quoted", "Anna B\xe4r", "Anna B\xc3\xa4r",
         "anna@example.com"},
        {"zoe@example.com (=?iso-8859-1?q?Zo=EB?= Smith)", "parenthesised", "Zo\xeb Smith", "Zo\xc3\xab Smith",
         "zoe@example.com"},
        {"Plain Name <plain@example.com>", "plain", "Plain Name", "Plain Name", "plain@example.com"},
    };
    for (const Case& c : cases)
        Add(CDMFolder::idInbox, c.from, c.subject, "", 1);
    ASSERT_TRUE(Open());
    m_pFrame->OnPaneFocus(&List());
    CModalResponder responder;
    for (const Case& c : cases) {
        // One sender at a time, so that each gets a box of its own and the i-th question belongs
        // to the i-th case.
        SelectRows({c.subject});
        Command(ID_SENDER_ADDRESSES);
    }
    ASSERT_EQ(responder.Asked().size(), std::size(cases));
    CDMAddrBook book;
    book.Load(services.m_strPath, "");
    ASSERT_EQ(book.GetCount(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].subject);
        EXPECT_EQ(responder.Asked()[i].text,
                  std::string(cases[i].shown) +
                      " has been added to your address book with the address: " + cases[i].address);
        // The whole name is kept in the first-name field, without being split at the space. The
        // i-th entry matches the i-th case because the book keeps the order of adding.
        EXPECT_EQ(book.GetEntryAt(int(i))->GetFirstName().str(), cases[i].name);
        EXPECT_EQ(book.GetEntryAt(int(i))->GetEMail().str(), cases[i].address);
    }
    RegisterMailServices(nullptr);
}

TEST_F(MailWindowTest, ASavedMessageReadsBackAsAMessage)
{
    CMsgHeader* p = Add(CDMFolder::idInbox, "Ann <ann@example.com>", "keep this", "Tue, 5 Mar 96 14:02:11 GMT", 1,
                        "Line one.\r\nLine two.\r\n");
    p->AddField("cc", "cy@example.com");
    ASSERT_TRUE(Open());
    SelectRows({"keep this"});
    // Saved in a folder of the user's: the program's own refuse it.
    TempDir mine;
    const std::string path = mine.path() + "/saved.dmm";
    CModalResponder responder;
    // The script sets the path on the file dialog and returns IDOK. It captures the path by
    // reference, which holds because the command runs the dialog before the path goes out of
    // scope.
    responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(path.c_str());
        return IDOK;
    });
    Command(ID_MAIL_SAVE_AS);
    std::unique_ptr<CMsgHeader> pBack = ReadMailFile(path.c_str());
    ASSERT_TRUE(pBack);
    // The fields must come back exactly as they were given, the date in its original wording and
    // not in the form the list shows.
    EXPECT_STREQ(pBack->GetField("From"), "Ann <ann@example.com>");
    EXPECT_STREQ(pBack->GetField("To"), "joe@example.com");
    EXPECT_STREQ(pBack->GetField("Date"), "Tue, 5 Mar 96 14:02:11 GMT");
    EXPECT_STREQ(pBack->GetField("Subject"), "keep this");
    EXPECT_STREQ(pBack->GetField("cc"), "cy@example.com");
    // A std::string must not be built from a null pointer, so a missing body is turned into an
    // empty text and fails the check in the ordinary way.
    EXPECT_NE(std::string(pBack->GetBody() ? pBack->GetBody() : "").find("Line two."), std::string::npos);
}

TEST_F(MailWindowTest, HandedOverHeadersAndPathsAreTheWindowsToFree)
{
    const std::string path = m_home.path() + "/letter.dmm";
    WriteAll(path, "To: ann@example.com\r\nSubject: from a file\r\n\r\nSome text.\r\n");
    ASSERT_TRUE(Open());
    // The header is passed over with the message and so is not deleted here; the same goes for the
    // CString objects below, including the one whose file does not exist.
    auto* pNew = new CMsgHeader;
    pNew->SetField("Subject", "from the terminal");
    // An LPARAM is a bare number and loses the type. The pointer is first converted to its CObject
    // base, so the number is the address of that base, which the language does not promise to
    // equal that of the derived object.
    EXPECT_EQ(m_pFrame->SendMessage(WM_MAIL_COMPOSE_OPEN, 0, reinterpret_cast<LPARAM>(static_cast<CObject*>(pNew))), 1);
    EXPECT_EQ(m_pFrame->SendMessage(WM_MAIL_OPEN_FILE, 0, reinterpret_cast<LPARAM>(new CString(path.c_str()))), 1);
    EXPECT_EQ(m_pFrame->SendMessage(WM_MAIL_OPEN_FILE, 0,
                                    reinterpret_cast<LPARAM>(new CString((m_home.path() + "/missing.dmm").c_str()))),
              0);
    // The entries follow the order of sending. The missing file returned 0 and left no entry, so
    // no window was opened for it.
    EXPECT_EQ(WindowLog().composed,
              (std::vector<std::pair<std::string, int>>{{"from the terminal", 5}, {"from a file", 5}}));
}

TEST_F(MailWindowTest, SaveAttachmentsOpensTheDialogOnlyForMessagesWithParts)
{
    Add(CDMFolder::idInbox, "Ann <ann@example.com>", "plain", "Tue, 5 Mar 96 14:02:11 GMT", 1, "Just text.\r\n");
    CMsgHeader* p = Add(CDMFolder::idInbox, "Ann <ann@example.com>", "with files", "Tue, 5 Mar 96 14:03:11 GMT", 1,
                        "--XX\r\nContent-Type: text/plain\r\n\r\nSee attached.\r\n"
                        "--XX\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\n"
                        "Content-Transfer-Encoding: base64\r\n\r\naGVsbG8=\r\n--XX--\r\n");
    p->AddField("MIME-Version", "1.0");
    // The boundary named here has to match the "--XX" lines in the body; it is what divides the
    // body into the text part and the file.
    p->AddField("Content-Type", "multipart/mixed; boundary=\"XX\"");
    CMsgHeader* pEncoded = Add(CDMFolder::idInbox, "Ann <ann@example.com>", "encoded", "Tue, 5 Mar 96 14:04:11 GMT", 1,
                               "The file:\r\n\r\nbegin 644 hello.txt\r\n-:&5L;&\\L('=O<FQD\"@  \r\n`\r\nend\r\n");
    // The field counts lines: one of text, "The file:", then, after the blank line that separates
    // the parts, four of uuencode, which are the begin line, the data line, the "`" line and the
    // end line.
    pEncoded->AddField("Encoding", "1 text, 4 uuencode");
    ASSERT_TRUE(Open());
    CModalResponder responder;
    std::vector<std::string> captions, rows;
    // The captions and rows are added to what earlier dialogs left, so the later checks expect the
    // full history. Cancel ends the dialog without saving a file.
    const auto listRows = [&](CWnd* pDlg) {
        CString s;
        pDlg->GetWindowText(s);
        captions.push_back(s.str());
        auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(IDC_ATTACH_LIST));
        for (int i = 0; pList && i < pList->GetCount(); ++i) {
            CString row;
            pList->GetText(i, row);
            rows.push_back(row.str());
        }
        return IDCANCEL;
    };
    // This script is queued before the plain message is tried. No dialog opens for that one, so
    // the script stays in the queue and serves the message with files.
    responder.AnswerDialog(listRows);
    SelectRows({"plain"});
    Command(ID_MAIL_SAVE_ATTACHMENTS);
    EXPECT_TRUE(captions.empty());
    SelectRows({"with files"});
    Command(ID_MAIL_SAVE_ATTACHMENTS);
    EXPECT_EQ(captions, std::vector<std::string>{"Save Attachments"});
    // The text part of the message is not offered; only the part with a file name is listed.
    EXPECT_EQ(rows, std::vector<std::string>{"a.bin"});
    // The older encoded form (RFC 1505) lists its uuencoded file.
    responder.AnswerDialog(listRows);
    SelectRows({"encoded"});
    Command(ID_MAIL_SAVE_ATTACHMENTS);
    EXPECT_EQ(captions, (std::vector<std::string>{"Save Attachments", "Save Attachments"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"a.bin", "hello.txt"}));
}

TEST_F(MailWindowTest, TheWindowKnowsAndClosesItsReadingWindow)
{
    CMsgHeader* p = Add(CDMFolder::idInbox, "Ann <ann@example.com>", "shown", "Tue, 5 Mar 96 14:02:11 GMT");
    ASSERT_TRUE(Open());
    RegisterMessageWindows();
    // The recording frame stands in for these two elsewhere: the window's own ones here.
    EXPECT_EQ(m_pFrame->CMailFrame::GetReaderMessage(), nullptr);
    ASSERT_EQ(OpenMessageReader(m_pFrame, p, messageKindMail), 1);
    EXPECT_EQ(m_pFrame->CMailFrame::GetReaderMessage(), p);
    m_pFrame->CMailFrame::CloseReader();
    // The reading window is gone as soon as CloseReader returns; no events are run between the two
    // lines.
    EXPECT_EQ(FindMessageFrame(FALSE, messageKindMail), nullptr);
    EXPECT_EQ(m_pFrame->CMailFrame::GetReaderMessage(), nullptr);
}

namespace {

// The list box's row clicked with the left button (twice for a double
// click), as the user does.
void ClickListRow(CWnd* pList, int nRow, bool bDouble = false)
{
    auto* list = qobject_cast<QListWidget*>(GetWidget(pList));
    ASSERT_NE(list, nullptr);
    // Past the last row, item() gives a null pointer, so the row is checked before its rectangle
    // is asked for.
    ASSERT_LT(nRow, list->count());
    const QPoint at = list->visualItemRect(list->item(nRow)).center();
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    if (bDouble) {
        // Qt reports a double click as press, release, double click, release: the double-click
        // event takes the place of the second press.
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

// When the control is missing its list widget the result is empty, so the caller's comparison
// fails instead of the test crashing.
std::vector<std::string> ListRows(CWnd* pList)
{
    auto* list = qobject_cast<QListWidget*>(GetWidget(pList));
    std::vector<std::string> rows;
    for (int i = 0; list && i < list->count(); ++i)
        rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

}  // namespace

// Ctrl+Alt+Shift+A over the folder pane lists the addresses routed to the
// current folder; Delete with nothing chosen says so and the list stays,
// and with an address chosen the routing of that address goes, on disk too.
TEST_F(MailWindowTest, TheRoutedAddressesOfAFolderAreListedAndOneIsDeleted)
{
    CDMFolderEntry* pInbox = Folder(CDMFolder::idInbox);
    CDMFolderEntry* pSent = Folder(CDMFolder::idSent);
    for (const char* address : {"ann@example.com", "bob@example.org"})
        ASSERT_TRUE(m_pStore->AddRoute(new CFolderRoute(pInbox->m_nFolderId, pInbox->m_strName, address)));
    // This rule belongs to Sent. It must neither appear in the Inbox's list nor be touched by the
    // deletion.
    ASSERT_TRUE(m_pStore->AddRoute(new CFolderRoute(pSent->m_nFolderId, pSent->m_strName, "carol@example.net")));
    ASSERT_TRUE(Open());
    ShowFolder(CDMFolder::idInbox);
    m_pFrame->OnPaneFocus(&Folders());
    ASSERT_TRUE(m_pFrame->IsFolderPaneActive());

    CModalResponder responder;
    responder.SetAnswerDelay(20);  // the dialog shown and in its own loop
    std::string title, label;
    std::vector<std::string> rows;
    // It starts as false, so the later check also fails if the script never got as far as the
    // first Delete.
    bool bOpenAfterEmptyDelete = false;
    responder.AnswerDialog([&](CWnd* pDlg) {
        CString strText;
        pDlg->GetWindowText(strText);
        title = strText.str();
        pDlg->GetDlgItem(IDC_CHOICE_LABEL)->GetWindowText(strText);
        label = strText.str();
        rows = ListRows(pDlg->GetDlgItem(IDC_CHOICE_LIST));
        ClickButton(pDlg, IDC_CHOICE_DELETE);
        bOpenAfterEmptyDelete = ::IsWindow(pDlg->m_hWnd) != FALSE;
        ClickListRow(pDlg->GetDlgItem(IDC_CHOICE_LIST), 1);
        ClickButton(pDlg, IDC_CHOICE_DELETE);
        return IDCANCEL;  // not taken: Delete ended the dialog
    });
    Command(ID_SENDER_ADDRESSES);

    EXPECT_EQ(title, std::string(pInbox->m_strName) + " Folder");
    EXPECT_EQ(label, "Routed Addresses:");
    EXPECT_EQ(rows, (std::vector<std::string>{"ann@example.com", "bob@example.org"}));
    EXPECT_TRUE(bOpenAfterEmptyDelete);
    std::vector<std::string> texts;
    // The record also holds the list dialog itself, so only the message boxes are picked out
    // before their texts are compared.
    for (const ModalQuestion& q : responder.Asked())
        if (q.kind == ModalQuestion::MessageBox)
            texts.push_back(q.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"You did not select anything to delete!",
                                               "You have removed the routing for the address: bob@example.org"}));
    EXPECT_EQ(m_pStore->FindRoute("bob@example.org"), nullptr);
    EXPECT_NE(m_pStore->FindRoute("ann@example.com"), nullptr);
    EXPECT_NE(m_pStore->FindRoute("carol@example.net"), nullptr);
    CDMFolder again;
    again.SetMailboxDirectory(m_pStore->GetMailboxDirectory());
    again.Load(FALSE);
    // Of the three rules added, two are left in the newly loaded store.
    EXPECT_EQ(again.GetRouteCount(), 2);
    EXPECT_EQ(again.FindRoute("bob@example.org"), nullptr);
}

// The routed addresses are the current folder's own rules, by the folder
// and not its name, and Delete removes the rule of the row chosen: a
// domain's rule that occurs in the chosen address is another folder's and
// stays, as does the rule of a folder of the same name elsewhere.
TEST_F(MailWindowTest, DeletingARoutedAddressRemovesThatRuleOnly)
{
    CDMFolderEntry* pWork = m_pStore->AddFolder("Work", CDMFolder::idRoot);
    CDMFolderEntry* pFriends = m_pStore->AddFolder("Friends", CDMFolder::idRoot);
    CDMFolderEntry* pLists = m_pStore->AddFolder("Lists", CDMFolder::idRoot);
    CDMFolderEntry* pWorkLists = m_pStore->AddFolder("Lists", pWork->m_nFolderId);
    const auto route = [this](CDMFolderEntry* pFolder, const char* pszAddress) {
        ASSERT_TRUE(m_pStore->AddRoute(new CFolderRoute(pFolder->m_nFolderId, pFolder->m_strName, pszAddress)));
    };
    route(pWork, "example.com");
    route(pFriends, "bob@example.com");
    route(pLists, "news@lists.example");
    route(pWorkLists, "team@lists.example");
    ASSERT_TRUE(Open());

    CModalResponder responder;
    responder.SetAnswerDelay(20);
    std::vector<std::vector<std::string>> listed;
    const auto deleteFirstRow = [&](CWnd* pDlg) {
        listed.push_back(ListRows(pDlg->GetDlgItem(IDC_CHOICE_LIST)));
        ClickListRow(pDlg->GetDlgItem(IDC_CHOICE_LIST), 0);
        ClickButton(pDlg, IDC_CHOICE_DELETE);
        return IDCANCEL;
    };
    ShowFolder(pWorkLists->m_nFolderId);
    m_pFrame->OnPaneFocus(&Folders());
    ASSERT_TRUE(m_pFrame->IsFolderPaneActive());
    // The first dialog is only read and cancelled, so all four rules are still there when the
    // second one deletes.
    responder.AnswerDialog([&](CWnd* pDlg) {
        listed.push_back(ListRows(pDlg->GetDlgItem(IDC_CHOICE_LIST)));
        return IDCANCEL;
    });
    Command(ID_SENDER_ADDRESSES);
    ShowFolder(pFriends->m_nFolderId);
    m_pFrame->OnPaneFocus(&Folders());
    responder.AnswerDialog(deleteFirstRow);
    Command(ID_SENDER_ADDRESSES);

    EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{{"team@lists.example"}, {"bob@example.com"}}));
    ASSERT_FALSE(responder.Asked().empty());
    EXPECT_EQ(responder.Asked().back().text, "You have removed the routing for the address: bob@example.com");
    CDMFolder again;
    again.SetMailboxDirectory(m_pStore->GetMailboxDirectory());
    again.Load(FALSE);
    std::vector<std::string> rules;
    for (int i = 0; i < again.GetRouteCount(); ++i)
        rules.push_back(again.GetRouteAt(i)->m_strAddress.str() + " " + again.GetRouteAt(i)->m_strFolderName.str());
    // Of four rules only bob's is missing, and the others keep their order. Both Lists rules show
    // the same folder name here, and the address tells them apart.
    EXPECT_EQ(rules,
              (std::vector<std::string>{"example.com Work", "news@lists.example Lists", "team@lists.example Lists"}));
}

// The dialog's end codes and choices: OK (also a double click on a row),
// Cancel and Delete, with rows that carry data and rows that do not.
TEST_F(MailWindowTest, TheListChoiceDialogEndsWithTheCodeOfTheButtonAndTheChosenRow)
{
    ASSERT_TRUE(Open());
    struct Case {
        const char* name;
        bool bData;
        int nRow;  // clicked first; -1 none
        bool bDouble;
        UINT nButton;  // clicked then; 0 none
        INT_PTR nEnd;
        int nChosen;
        const char* chosen;
        DWORD_PTR dwChosen;
    } cases[] = {
        {"OK with nothing chosen", true, -1, false, IDOK, IDOK, -1, "", 0},
        {"OK on a row with data", true, 1, false, IDOK, IDOK, 1, "second", 20},
        {"OK on a row without data", false, 1, false, IDOK, IDOK, 1, "second", 0},
        {"double click", true, 2, true, 0, IDOK, 2, "third", 30},
        {"Cancel", true, 0, false, IDCANCEL, IDCANCEL, -1, "", 0},
        {"Delete", true, 0, false, IDC_CHOICE_DELETE, IDC_CHOICE_DELETE, 0, "first", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CListChoiceDlg dlg(m_pFrame);
        dlg.m_strTitle = "Choose";
        dlg.m_texts = {"first", "second", "third"};
        dlg.m_data = {10, 20, 30};
        // The data values are filled in for every case, and this flag alone decides whether they
        // count: row 1 gives 20 with it and 0 without it.
        dlg.m_bHasData = c.bData;
        CModalResponder responder;
        responder.SetAnswerDelay(20);
        responder.AnswerDialog([&c](CWnd* pDlg) {
            if (c.nRow >= 0)
                ClickListRow(pDlg->GetDlgItem(IDC_CHOICE_LIST), c.nRow, c.bDouble);
            if (c.nButton)
                ClickButton(pDlg, c.nButton);
            return -7;  // taken only when the dialog did not end itself
        });
        // The script's own -7 matches no expected code, so a dialog that failed to end through its
        // button or double click shows up here.
        EXPECT_EQ(dlg.DoModal(), c.nEnd);
        EXPECT_TRUE(responder.Asked().size() == 1u);
        // After Cancel only the end code is checked; the choice fields of that case are not
        // compared.
        if (c.nButton == IDCANCEL)
            continue;
        EXPECT_EQ(dlg.m_nChosen, c.nChosen);
        EXPECT_EQ(dlg.m_strChosen.str(), c.chosen);
        EXPECT_EQ(dlg.m_dwChosen, c.dwChosen);
        EXPECT_EQ(dlg.m_bDelete, c.nButton == IDC_CHOICE_DELETE);
    }
}

// With VELNARO_SCREENSHOT_DIR set (under a real X display), the mail window
// over a small store is saved there as mail-window.png: its nested folders
// with a routed one current, and that folder's messages; and after a
// receive, as mail-received.png.
#include "mailwindow_support.h"

#include "dovecot.h"
#include "support/testports.h"

#include <QImage>

// Renders the real mail window and grabs it to a PNG, once over a store filled by hand and once
// after a live receive from a local dovecot. Both tests skip unless the output directory is set,
// then open the window, run the event loop until it has settled, and grab it. What the window is
// to show, or the server it is to contact, has to be in place before Open or the receive command.
TEST_F(MailWindowTest, Screenshot)
{
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    // An unset variable and one set to an empty string both skip; GTEST_SKIP returns here, before
    // anything is added to the store.
    if (shots.isEmpty())
        GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
    // Parents come first because each child needs its parent's id, and 0 puts a folder at the top
    // level. The tree becomes Friends > Family and Work > Projects > Archive.
    CDMFolderEntry* pFriends = m_pStore->AddFolder("Friends", 0);
    CDMFolderEntry* pWork = m_pStore->AddFolder("Work", 0);
    CDMFolderEntry* pProjects = m_pStore->AddFolder("Projects", pWork->m_nFolderId);
    m_pStore->AddFolder("Archive", pProjects->m_nFolderId);
    m_pStore->AddFolder("Family", pFriends->m_nFolderId);
    m_pStore->AddRoute(new CFolderRoute(pFriends->m_nFolderId, "Friends", "ann@example.com"));
    m_pStore->AddRoute(new CFolderRoute(pFriends->m_nFolderId, "Friends", "cy@example.net"));
    struct Row {
        LONG nFolder;
        const char* from;
        const char* subject;
        const char* date;
        int read;
        bool replied;
    } rows[] = {
        {pFriends->m_nFolderId, "Ann Lee <ann@example.com>", "Dinner on Friday?", "Fri, 11 Dec 2026 18:20:00 +0100", 0,
         false},
        {pFriends->m_nFolderId, "Cy Young <cy@example.net>", "Photos from the trip", "Tue, 8 Dec 2026 09:02:11 -0500",
         1, true},
        {pFriends->m_nFolderId, "Ann Lee <ann@example.com>", "Re: Book club", "Sun, 29 Nov 2026 21:45:00 +0100", 1,
         false},
        {pFriends->m_nFolderId, "Cy Young <cy@example.net>", "Running on Saturday", "Mon, 14 Dec 2026 07:30:00 -0500",
         0, false},
        {CDMFolder::idInbox, "Newsletter <news@example.org>", "December news", "Tue, 1 Dec 2026 06:00:00 +0000", 0,
         false},
        {pWork->m_nFolderId, "Boss <boss@example.com>", "Plan for next year", "Thu, 10 Dec 2026 11:00:00 +0000", 1,
         false},
        {pProjects->m_nFolderId, "Dee Park <dee@example.com>", "Milestones", "Wed, 9 Dec 2026 15:10:00 +0000", 0,
         false},
    };
    // Only the "Photos from the trip" row has replied set, so it alone gets the extra header
    // field.
    for (const Row& r : rows) {
        CMsgHeader* p = Add(r.nFolder, r.from, r.subject, r.date, r.read);
        if (r.replied)
            p->AddField("x-Reply-Status", "TRUE");
    }
    ASSERT_TRUE(Open());
    GetWidget(m_pFrame)->resize(760, 380);
    m_pFrame->ShowWindow(SW_SHOW);
    Folders().SelectFolderRow(pFriends);
    // The sort column is set before ShowFolder fills the list, and the row is selected after it,
    // once there are rows to select.
    List().GetListFolder()->m_nSortColumn = 2;
    List().ShowFolder(pFriends);
    List().GetList().SelectRow(1);
    // Painting happens in the event loop, so it has to run before the grab.
    RunEventsFor(600);
    // QImage::save returns false if the directory doesn't exist, as it doesn't create one, and
    // that fails the test.
    EXPECT_TRUE(GetWidget(m_pFrame)->grab().toImage().save(QString(shots) + "/mail-window.png"));
}

// With VELNARO_SCREENSHOT_DIR set, the mail window after Send/Receive
// against dovecot: the messages filed into the Inbox, and the status bar
// still saying how many were retrieved. Saved as mail-received.png.
TEST_F(MailWindowTest, ScreenshotAfterAReceive)
{
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
    std::vector<std::string> messages;
    const char* const from[] = {"Ann Lee <ann@example.com>", "Cy Young <cy@example.net>", "Dee Park <dee@example.com>"};
    const char* const subjects[] = {"Dinner on Friday?", "Photos from the trip", "Milestones"};
    // Each message gets its own date and id: n = 0 gives 8 Dec and shot0, n = 2 gives 10 Dec and
    // shot2. The empty line after Message-Id ends the headers.
    for (int n = 0; n < 3; ++n)
        messages.push_back(std::string("From: ") + from[n] +
                           "\r\nTo: Joe User <joe@example.com>\r\nSubject: " + subjects[n] +
                           "\r\nDate: " + std::to_string(8 + n) + " Dec 2026 10:00:00 +0000\r\nMessage-Id: <shot" +
                           std::to_string(n) + "@example.com>\r\n\r\nHello.\r\n");
    CDovecotServer server(messages);
    ASSERT_EQ("", server.error);
    // 110 is the standard POP3 port; the map leads it to the port this server really listens on.
    SetTestPortMap(110, server.Port());
    g_pApp->GetUserPreferences()->m_mail.m_strAccount = "alice";
    ASSERT_TRUE(Open());
    GetWidget(m_pFrame)->resize(760, 380);
    m_pFrame->ShowWindow(SW_SHOW);
    CModalResponder responder;
    Command(ID_MAIL_SEND_RECEIVE);
    // Wait for the receive to start before waiting for it to end; otherwise the second wait could
    // succeed at once, before any transfer had begun.
    ASSERT_TRUE(RunEventsUntil([&] { return m_pFrame->GetTransfers()->IsReceiving(); }));
    ASSERT_TRUE(RunEventsUntil([&] { return !m_pFrame->IsTransferring(); })) << server.Log();
    RunEventsFor(600);
    // The count matches the three messages built above. As an EXPECT, a mismatch still lets the
    // picture be saved.
    EXPECT_EQ(Status(), "There were 3 mail messages retrieved.");
    EXPECT_TRUE(GetWidget(m_pFrame)->grab().toImage().save(QString(shots) + "/mail-received.png"));
    ClearTestPortMaps();
}

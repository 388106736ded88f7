/*
 * Exercises the routing rules that file mail into folders: how a drag makes, changes or drops a
 * sender's rule, how rules are matched to an address, and what copying and moving do to headers
 * and bodies. The list view is joined to the fixture's store, window and document, so a move made
 * through it changes the very store the assertions read. The move and copy tests then load a
 * second store from the same mailbox directory and compare the two, which fails when a change
 * stayed in memory.
 */
#include "storefixture.h"

#include "mail/msgview.h"

namespace {

class Routing : public StoreFixture {
protected:
    // The base must run first: it loads the store and ties the document to it, and the list is
    // then added beside the folder view.
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_list.SetStore(&m_store);
        m_list.SetMailWindow(&m_window);
        m_doc.AddView(&m_list);
    }
    CString RuleFor(const char* pszAddress)
    {
        const CFolderRoute* pRule = m_store.FindRoute(pszAddress);
        return pRule ? pRule->m_strFolderName : CString("(none)");
    }
    CMsgView m_list;
};

TEST_F(Routing, MovingAMessageOffersARuleAsTheTableSays)
{
    enum Rule { none, toFriends, toFamily, domainToFriends };
    struct Case {
        const char* pszName;
        const char* pszSource;
        const char* pszTarget;
        BOOL bCtrl;
        Rule rule;            // Ann's rule before the move
        const char* pszFrom;  // the sender fields, as "From" or "Sender|From"
        // 0 queues no answer; the rows that expect a question give IDYES or IDNO.
        int nAnswer;
        const char* pszAsked;  // "" when nothing is asked
        const char* pszRuleAfter;
        const char* pszFolderAfter;
    };
    const char* kOne = "Do you want all messages with the address <ann@example.com> routed to the <Friends> folder?";
    const char* kThree =
        "The <Family> folder already has addresses routed to it. Do you want to also route the address "
        "<ann@example.com> to it?";
    const Case cases[] = {
        {"to the Outbox", "Inbox", "Outbox", TRUE, none, "Ann <ann@example.com>", 0, "", "(none)", "Outbox"},
        {"to Sent with Ctrl", "Inbox", "Sent", TRUE, toFriends, "Ann <ann@example.com>", 0, "", "Friends", "Sent"},
        {"back to the Inbox", "Friends", "Inbox", FALSE, toFriends, "Ann <ann@example.com>", 0, "", "(none)", "Inbox"},
        {"plain drag, no rules there", "Inbox", "Friends", FALSE, none, "Ann <ann@example.com>", 0, "", "(none)",
         "Friends"},
        {"Ctrl drag, Yes", "Inbox", "Friends", TRUE, none, "Ann <Ann@Example.COM>", IDYES, kOne, "Friends", "Friends"},
        {"Ctrl drag, No", "Inbox", "Friends", TRUE, none, "Ann <ann@example.com>", IDNO, kOne, "(none)", "Friends"},
        {"plain drag, rules there", "Inbox", "Family", FALSE, none, "Ann <ann@example.com>", IDYES, kThree, "Family",
         "Family"},
        {"plain drag, a rule to change", "Inbox", "Family", FALSE, toFriends, "Ann <ann@example.com>", IDYES,
         "Do you want to change the routing of the address <ann@example.com> to the <Family> folder?", "Family",
         "Family"},
        {"same folder, Yes", "Friends", "Friends", FALSE, none, "Ann <ann@example.com>", IDYES, kOne, "Friends",
         "Friends"},
        {"same folder, No", "Friends", "Friends", FALSE, none, "Ann <ann@example.com>", IDNO, kOne, "(none)",
         "Friends"},
        {"Ctrl drag to Deleted", "Inbox", "Deleted", TRUE, none, "Ann <ann@example.com>", IDNO,
         "Do you want all messages with the address <ann@example.com> routed to the <Deleted> folder?", "(none)",
         "Deleted"},
        {"no address", "Inbox", "Friends", TRUE, none, "Ann", 0, "", "(none)", "Friends"},
        {"Sender before From", "Inbox", "Friends", TRUE, none, "bob@example.org|Ann <ann@example.com>", IDYES,
         "Do you want all messages with the address <bob@example.org> routed to the <Friends> folder?", "(none)",
         "Friends"},
        // A rule of Ann's domain is the domain's: her own rule is made or
        // removed, and the domain's stays.
        {"back to the Inbox, a domain rule", "Friends", "Inbox", FALSE, domainToFriends, "Ann <ann@example.com>", 0, "",
         "Friends", "Inbox"},
        {"plain drag, a domain rule", "Inbox", "Family", FALSE, domainToFriends, "Ann <ann@example.com>", IDYES,
         "Do you want to change the routing of the address <ann@example.com> to the <Family> folder?", "Family",
         "Family"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A responder per row keeps the questions and any unused answer of one row out of the
        // next.
        CModalResponder responder;
        // Without this the load would bring back the folders, rules and messages that the previous
        // row saved.
        std::filesystem::remove(m_mailbox + "messages.hdr");
        std::filesystem::remove(m_mailbox + "messages.bdy");
        m_store.Load(TRUE);
        CDMFolderEntry* pFriends = m_store.AddFolder("Friends", 0);
        CDMFolderEntry* pFamily = m_store.AddFolder("Family", 0);
        // Gives Family a rule before the move, and serves as the bystander that must still be
        // there after it.
        m_store.AddRoute(new CFolderRoute(pFamily->m_nFolderId, "Family", "mom@example.com"));
        if (c.rule == toFriends)
            m_store.AddRoute(new CFolderRoute(pFriends->m_nFolderId, "Friends", "ann@example.com"));
        if (c.rule == domainToFriends)
            m_store.AddRoute(new CFolderRoute(pFriends->m_nFolderId, "Friends", "example.com"));
        // Gives null for an unknown name. The cast is needed because the returns of a lambda must
        // agree on one type, and a bare nullptr has its own.
        const auto byName = [&](const std::string& name) {
            for (int f = 0; f < m_store.GetFolderCount(); ++f)
                if (name == m_store.GetFolderAt(f)->m_strName.str())
                    return m_store.GetFolderAt(f);
            return static_cast<CDMFolderEntry*>(nullptr);
        };
        CDMFolderEntry* pSource = byName(c.pszSource);
        CMsgHeader* pMessage = Add(pSource, "<m@x>", "the message");
        const std::string from = c.pszFrom;
        if (from.find('|') != std::string::npos) {
            pMessage->SetField("From", from.substr(from.find('|') + 1).c_str());
            pMessage->AddField("Sender", from.substr(0, from.find('|')).c_str());
        } else {
            pMessage->SetField("From", from.c_str());
        }
        if (c.nAnswer)
            responder.Answer(c.nAnswer);
        // The move takes the Ctrl state from the view, not from an argument, so it has to be set
        // before the call.
        m_list.m_bDragWithCtrl = c.bCtrl;
        CMsgHeader* pMoved = m_list.MoveWithRouting(pMessage, byName(c.pszTarget), pSource);
        m_list.m_bDragWithCtrl = FALSE;

        if (*c.pszAsked) {
            ASSERT_EQ(responder.Asked().size(), 1u);
            EXPECT_EQ(responder.Asked()[0].text, c.pszAsked);
            EXPECT_EQ(responder.Asked()[0].caption, "Velnaro");
            EXPECT_EQ(responder.Asked()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL));
        } else {
            EXPECT_TRUE(responder.Asked().empty());
        }
        // This is a match, not a search for Ann's own rule: in "back to the Inbox, a domain rule"
        // the answer "Friends" comes from the rule for example.com.
        EXPECT_EQ(RuleFor("ann@example.com"), CString(c.pszRuleAfter));
        // The table has a column for Ann's rule alone, so the rule made for the Sender address is
        // checked here.
        if (std::string(c.pszName) == "Sender before From") {
            EXPECT_EQ(RuleFor("bob@example.org"), CString("Friends"));
        }
        EXPECT_EQ(pMoved, pMessage);
        // The moved message goes to the end, also when source and target are the same folder.
        EXPECT_EQ(byName(c.pszFolderAfter)->IndexOfMessage(pMessage), byName(c.pszFolderAfter)->GetMessageCount() - 1);
        EXPECT_EQ(RuleFor("mom@example.com"), CString("Family"));
        if (c.rule == domainToFriends) {
            // FindOwnRoute wants the rule made for exactly this text, which proves the domain's
            // rule itself survived; carol's address then shows that it still matches others.
            const CFolderRoute* pDomain = m_store.FindOwnRoute("example.com");
            ASSERT_NE(pDomain, nullptr);
            EXPECT_EQ(pDomain->m_strFolderName, CString("Friends"));
            EXPECT_EQ(RuleFor("carol@example.com"), CString("Friends"));
        }
        // One rule per address: a changed rule replaced the old one.
        int nAnnRules = 0;
        // Adds 1 for each exact match. Rows that end without a rule of Ann's give 0, so the limit
        // is an upper one.
        for (int i = 0; i < m_store.GetRouteCount(); ++i)
            nAnnRules += m_store.GetRouteAt(i)->m_strAddress == "ann@example.com";
        EXPECT_LE(nAnnRules, 1);
        // What was moved or routed is on disk.
        CDMFolder loaded;
        loaded.SetMailboxDirectory(m_mailbox.c_str());
        ASSERT_EQ(loaded.Load(FALSE), 1);
        EXPECT_EQ(loaded.GetRouteCount(), m_store.GetRouteCount());
        EXPECT_EQ(Layout(loaded), Layout(m_store));
    }
}

TEST_F(Routing, RulesMatchPartsOfAddressesAndTheOlderRuleWins)
{
    CDMFolderEntry* pFriends = m_store.AddFolder("Friends", 0);
    CDMFolderEntry* pWork = m_store.AddFolder("Work", 0);
    CDMFolderEntry* pGone = m_store.AddFolder("Gone", 0);
    m_store.AddRoute(new CFolderRoute(pGone->m_nFolderId, "Gone", "old@example.org"));
    m_store.AddRoute(new CFolderRoute(pFriends->m_nFolderId, "Friends", "ann"));
    m_store.AddRoute(new CFolderRoute(pWork->m_nFolderId, "Work", "ann@work.example"));
    m_store.AddRoute(new CFolderRoute(pWork->m_nFolderId, "Work", "work.example"));
    // A rule is never made without an address.
    EXPECT_FALSE(m_store.AddRoute(new CFolderRoute(pWork->m_nFolderId, "Work", "")));
    // The mail store's way of adding, here with no old rule to replace, has to refuse an empty
    // address as well, or the count would pass 4.
    m_pMail->AddRoute(pWork, nullptr, "");
    EXPECT_EQ(m_store.GetRouteCount(), 4);
    EXPECT_TRUE(m_store.HasRouteToFolder(pWork));
    EXPECT_FALSE(m_store.HasRouteToFolder(m_store.FindFolder(CDMFolder::idInbox)));

    const auto routed = [&](const char* pszFrom) {
        CMsgHeader header;
        header.AddField("From", pszFrom);
        return m_store.RouteMessage(header)->m_strName;
    };
    // Of rules that occur in an address the older wins, in any case; the
    // rule made for the address itself wins over them all, older or not.
    EXPECT_EQ(routed("JoAnn <JOANN@WORK.EXAMPLE>"), CString("Friends"));
    EXPECT_EQ(routed("ANN <ANN@WORK.EXAMPLE>"), CString("Work"));
    m_store.AddRoute(new CFolderRoute(pFriends->m_nFolderId, "Friends", "Boss@Work.Example"));
    EXPECT_EQ(routed("boss@work.example"), CString("Friends"));
    EXPECT_EQ(routed("staff@work.example"), CString("Work"));
    EXPECT_EQ(m_store.FindOwnRoute("BOSS@work.example"), m_store.GetRouteAt(4));
    // The rule for "work.example" routes this address but was not made for it.
    EXPECT_EQ(m_store.FindOwnRoute("staff@work.example"), nullptr);
    m_store.RemoveRoute(m_store.GetRouteAt(4));
    EXPECT_EQ(routed("nobody@else.example"), CString("Inbox"));
    EXPECT_EQ(routed("no address at all"), CString("Inbox"));
    // A rule whose folder is gone files into the Inbox and is dropped.
    m_store.RemoveFolder(pGone);
    EXPECT_EQ(m_store.GetRouteCount(), 3);
    // No folder has the id 77. The count is back at 3 after the routing, so such a rule does not
    // linger.
    m_store.AddRoute(new CFolderRoute(77, "Vanished", "lost@example.org"));
    EXPECT_EQ(routed("lost@example.org"), CString("Inbox"));
    EXPECT_EQ(m_store.GetRouteCount(), 3);

    // A new rule is appended before the old one goes; routing to the Inbox
    // only removes.
    CFolderRoute* pOld = m_store.GetRouteAt(0);
    ASSERT_EQ(pOld->m_strAddress, CString("ann"));
    // With the rule for Gone dropped, "ann" stands at index 0. Appending makes four rules and
    // removing the old one shifts the new one to index 2. pOld must not be used after this call.
    m_pMail->AddRoute(pWork, pOld, "ann");
    ASSERT_EQ(m_store.GetRouteCount(), 3);
    EXPECT_EQ(m_store.GetRouteAt(2)->m_strAddress, CString("ann"));
    EXPECT_EQ(m_store.GetRouteAt(2)->m_strFolderName, CString("Work"));
    m_pMail->AddRoute(m_store.FindFolder(CDMFolder::idInbox), m_store.GetRouteAt(2), "ann");
    EXPECT_EQ(m_store.GetRouteCount(), 2);
    EXPECT_EQ(m_store.FindRoute("ann@example.com"), nullptr);
    // Deleting a folder takes its rules with it.
    m_pMail->DeleteFolder(pWork);
    EXPECT_EQ(m_store.GetRouteCount(), 0);
}

TEST_F(Routing, ACopyHasItsOwnBodyAndAMoveKeepsTheHeader)
{
    CDMFolderEntry* pMine = m_store.AddFolder("Mine", 0);
    CMsgHeader* pMessage = Add(Folder(1), "<c@x>", "copied body");
    CMsgHeader* pCopy = m_list.CopyMessage(pMessage, Folder(1));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(Folder(1)->GetMessageCount(), 2);
    // Two headers sharing one offset would share one stored body, so the copy needs its own place
    // in the body file.
    EXPECT_NE(pCopy->m_nBodyOffset, pMessage->m_nBodyOffset);
    EXPECT_EQ(BodyOf(m_store, pCopy), "copied body");
    EXPECT_EQ(m_window.refreshed, 1);
    EXPECT_EQ(m_list.MoveMessage(pMessage, pMine, Folder(1)), pMessage);
    EXPECT_EQ(pMine->GetHeaderAt(0), pMessage);
    // A null target takes the message out of its folder without filing it elsewhere and answers
    // null. Folder 1 goes from 2 messages to 1 with the move above, and to 0 here.
    EXPECT_EQ(m_list.MoveMessage(pCopy, nullptr, Folder(1)), nullptr);
    EXPECT_EQ(Folder(1)->GetMessageCount(), 0);
    CDMFolder loaded;
    loaded.SetMailboxDirectory(m_mailbox.c_str());
    ASSERT_EQ(loaded.Load(FALSE), 1);
    EXPECT_EQ(Layout(loaded), Layout(m_store));
}

}  // namespace

// A message whose sender the content filter refuses, in the started
// program's mail window, reached every way a user reaches a message's text:
// the reading window, Quick Read, Reply, Reply to All, Forward, Save As and
// Save Attachments. The Administrator gets it each way; a child of rating
// KA gets the filter's refusal each way, with his filter switch off as on,
// and the message is neither quoted, saved, nor marked read by a reply.
#include "e2e/realprogram.h"
#include "e2e/screenedaccounts.h"
#include "e2e/userstore.h"

#include "core/filtertexts.h"
#include "mail/attachdlg.h"
#include "mail/composeview.h"
#include "mail/folderdlgs.h"
#include "mail/folderstore.h"
#include "mail/folderview.h"
#include "mail/mailboxes.h"
#include "mail/mailframe.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
#include "mail/msgwindows.h"
#include "mail/outgoing.h"
#include "mail/readview.h"
#include "platform/ui/commdlg.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "support/columnlistrow.h"
#include "support/testports.h"
#include "../mail/popserver.h"

#include <QShortcut>

#include <functional>
#include <string>
#include <vector>

namespace {

const char kOffer[] = "--XX\r\nContent-Type: text/plain\r\n\r\nBuy now, the rated text.\r\n"
                      "--XX\r\nContent-Type: application/octet-stream; name=\"price.bin\"\r\n"
                      "Content-Transfer-Encoding: base64\r\n\r\naGVsbG8=\r\n--XX--\r\n";

class RefusedMail : public RealProgram, public ::testing::WithParamInterface<Screened> {
protected:
    void SetUp() override
    {
        RealProgram::SetUp();
        if (HasFatalFailure())
            return;
        LogInScreened(GetParam(), {{CRating::AO, "mailto:spam@bad.com"}});
    }
    void TearDown() override
    {
        if (m_pStore)
            Mailboxes().ReleaseFolders();
        RealProgram::TearDown();
        ClearTestPortMaps();
    }

    // Two offers from the rated sender, with a file attached, unread in
    // the Inbox: "Offer A" names him in "From", "Offer B" in "Sender" (which
    // stands for "From" when it is there).
    void SeedOffers()
    {
        m_pStore = OpenUserStore();
        for (const char* pszSubject : {"Offer A", "Offer B"}) {
            const bool bSender = std::string(pszSubject) == "Offer B";
            auto* p = new CMsgHeader;
            if (bSender)
                p->AddField("Sender", "spam@bad.com");
            p->AddField("From", bSender ? "Ann <ann@example.com>" : "Spam <SPAM@bad.com>");
            p->AddField("To", "joe@example.com");
            p->AddField("Subject", pszSubject);
            p->AddField("Date", "Tue, 5 Mar 96 14:02:11 GMT");
            p->AddField("Message-Id", bSender ? "<b@bad.com>" : "<a@bad.com>");
            p->AddField("MIME-Version", "1.0");
            p->AddField("Content-Type", "multipart/mixed; boundary=\"XX\"");
            p->m_nState = CMsgHeader::stateNormal;
            m_pStore->StoreBody(*p, kOffer);
            m_pStore->FindFolder(CDMFolder::idInbox)->AddMessage(p);
        }
        m_pStore->Save();
    }

    // What a way to the message gave: the filter's refusals, the windows and
    // dialogs it opened, and whether one of them showed the text.
    struct Outcome {
        int nRefusals = 0;
        bool bTextShown = false;
        std::vector<std::string> opened;
    };

    Outcome Take(CMailFrame* pMail, const std::function<void()>& way)
    {
        Outcome o;
        const int nRows = pMail->GetMsgView()->GetList().GetRowCount();
        const size_t nBefore = m_responder.Asked().size();
        m_responder.SetDefaultDialogScript([&o](CWnd* pDlg) {
            if (auto* pQuick = dynamic_cast<CQuickReadDlg*>(pDlg)) {
                o.opened.push_back("Quick Read");
                o.bTextShown = pQuick->m_strText.Find("Buy now") >= 0;
            } else if (dynamic_cast<CAttachmentsDlg*>(pDlg)) {
                o.opened.push_back("attachments");
            } else if (dynamic_cast<CFileDialog*>(pDlg)) {
                o.opened.push_back("file");
            } else {
                o.opened.push_back("dialog");
            }
            return IDCANCEL;
        });
        way();
        RunEventsFor(50);
        m_responder.SetDefaultDialogScript({});
        for (size_t i = nBefore; i < m_responder.Asked().size(); ++i)
            if (m_responder.Asked()[i].kind == ModalQuestion::MessageBox) {
                EXPECT_EQ(m_responder.Asked()[i].text, filtertexts::kMailCensored);
                ++o.nRefusals;
            }
        if (CMailBodyFrame* pReader = FindMessageFrame(FALSE, messageKindMail)) {
            o.opened.push_back("reader");
            auto* pView = dynamic_cast<CMailReceivedView*>(pReader->GetMessageView());
            o.bTextShown = pView && pView->m_strBody.Find("Buy now") >= 0;
            pReader->DestroyWindow();
        }
        if (CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail)) {
            o.opened.push_back("compose");
            auto* pView = dynamic_cast<CMailComposeView*>(pCompose->GetMessageView());
            o.bTextShown = pView && pView->m_strBody.Find("Buy now") >= 0;
            if (pView)
                pView->m_bChanged = 0;
            pCompose->DestroyWindow();
        }
        RunEventsFor(20);
        EXPECT_EQ(pMail->GetMsgView()->GetList().GetRowCount(), nRows);
        return o;
    }

    // A message with the rated text and the fields given, filed unread in
    // the folder.
    CMsgHeader* Seed(LONG nFolder, const std::vector<std::pair<const char*, const char*>>& fields)
    {
        if (!m_pStore)
            m_pStore = OpenUserStore();
        auto* p = new CMsgHeader;
        for (const auto& [pszName, pszValue] : fields)
            p->AddField(pszName, pszValue);
        p->AddField("Date", "Tue, 5 Mar 96 14:02:11 GMT");
        p->m_nState = CMsgHeader::stateNormal;
        m_pStore->StoreBody(*p, "Buy now, the rated text.\r\n");
        m_pStore->FindFolder(nFolder)->AddMessage(p);
        m_pStore->Save();
        return p;
    }

    CMailFrame* OpenMailWindow()
    {
        ClickSceneItem(ID_DESK_MAIL);
        return dynamic_cast<CMailFrame*>(theApp.GetToolFrame(CVelnaroApp::toolMail));
    }

    // The outcome a child and the Administrator each get from a way to a
    // rated message's text that opens the window named.
    void ExpectRefusedToChildren(const Outcome& o, const char* pszOpens)
    {
        if (IsChild(GetParam())) {
            EXPECT_EQ(o.nRefusals, 1);
            EXPECT_TRUE(o.opened.empty()) << o.opened.front();
            EXPECT_FALSE(o.bTextShown);
        } else {
            EXPECT_EQ(o.nRefusals, 0);
            EXPECT_EQ(o.opened, std::vector<std::string>{pszOpens});
            EXPECT_TRUE(o.bTextShown);
        }
    }

    // The window's key, as its accelerator table gives it.
    static void PressShortcut(CWnd* pFrame, QKeySequence key)
    {
        QShortcut* pFound = nullptr;
        for (QShortcut* p : GetWidget(pFrame)->findChildren<QShortcut*>())
            if (p->key() == key)
                pFound = p;
        ASSERT_NE(pFound, nullptr) << key.toString().toStdString();
        emit pFound->activated();
    }

    // The row of the message with the subject.
    static int RowOf(CMailFrame* pMail, const char* pszSubject)
    {
        CColumnList& list = pMail->GetMsgView()->GetList();
        for (int r = 0; r < list.GetRowCount(); ++r)
            if (CString(reinterpret_cast<CMsgHeader*>(list.GetRowData(r))->GetField("Subject")) == pszSubject)
                return r;
        return -1;
    }
    static CMsgHeader* MessageOf(CMailFrame* pMail, const char* pszSubject)
    {
        const int nRow = RowOf(pMail, pszSubject);
        return nRow < 0 ? nullptr : reinterpret_cast<CMsgHeader*>(pMail->GetMsgView()->GetList().GetRowData(nRow));
    }

    CModalResponder m_responder;
    CDMFolder* m_pStore = nullptr;
};

}  // namespace

// Every way from the mail window's list to the text, with the sender in
// "From" and in "Sender".
TEST_P(RefusedMail, EveryWayToTheTextAsksTheFilter)
{
    SeedOffers();
    ClickSceneItem(ID_DESK_MAIL);
    auto* pMail = dynamic_cast<CMailFrame*>(theApp.GetToolFrame(CVelnaroApp::toolMail));
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    ASSERT_EQ(list.GetRowCount(), 2);
    struct Way {
        const char* pszName;
        std::function<void(int nRow)> take;
        const char* pszOpens;
        bool bMarksRead;
    };
    const Way ways[] = {
        {"Quick Read (Ctrl+Q)", [&](int) { PressShortcut(pMail, Qt::CTRL | Qt::Key_Q); }, "Quick Read", false},
        {"Save As", [&](int) { ChooseMenuItem(pMail, ID_MAIL_SAVE_AS); }, "file", false},
        {"Save Attachments (Ctrl+W)", [&](int) { PressShortcut(pMail, Qt::CTRL | Qt::Key_W); }, "attachments", false},
        {"Reply", [&](int) { ChooseMenuItem(pMail, ID_MAIL_REPLY); }, "compose", true},
        {"Reply to All", [&](int) { ChooseMenuItem(pMail, ID_MAIL_REPLY_ALL); }, "compose", true},
        {"Forward", [&](int) { ChooseMenuItem(pMail, ID_MAIL_FORWARD); }, "compose", true},
        // Opening from the list marks the message read before the reading
        // window is asked, as before.
        {"reading window", [&](int nRow) { ClickWidget(ListView(list)->viewport(), RowCentre(list, nRow), TRUE); },
         "reader", true},
    };
    for (const char* pszSubject : {"Offer A", "Offer B"}) {
        SCOPED_TRACE(pszSubject);
        CMsgHeader* pOffer = MessageOf(pMail, pszSubject);
        ASSERT_NE(pOffer, nullptr);
        for (const Way& way : ways) {
            SCOPED_TRACE(way.pszName);
            pOffer->m_bRead = 0;
            const int nRow = RowOf(pMail, pszSubject);
            ClickWidget(ListView(list)->viewport(), RowCentre(list, nRow));
            theApp.OnIdle(0);
            const Outcome o = Take(pMail, [&] { way.take(nRow); });
            if (IsChild(GetParam())) {
                EXPECT_EQ(o.nRefusals, 1);
                EXPECT_TRUE(o.opened.empty()) << o.opened.front();
                EXPECT_FALSE(o.bTextShown);
                if (std::string(way.pszOpens) != "reader")
                    EXPECT_EQ(pOffer->m_bRead, 0);
            } else {
                EXPECT_EQ(o.nRefusals, 0);
                EXPECT_EQ(o.opened, std::vector<std::string>{way.pszOpens});
                if (std::string(way.pszOpens) != "file" && std::string(way.pszOpens) != "attachments")
                    EXPECT_TRUE(o.bTextShown);
                EXPECT_EQ(pOffer->m_bRead, way.bMarksRead ? 1 : 0);
            }
        }
    }
}

// The rated sender however the fields name him: behind a name or a comment
// that looks like another address, in a list, behind a "Sender" field of
// his own, or among the recipients. The reading window asks about every
// mailbox of each field.
TEST_P(RefusedMail, EveryMailboxOfTheAddressFieldsIsAsked)
{
    const std::vector<std::vector<std::pair<const char*, const char*>>> forms = {
        {{"From", "\"friend@ok.example\" <spam@bad.com>"}},
        {{"From", "friend@ok.example <spam@bad.com>"}},
        {{"From", "(friend@ok.example) spam@bad.com"}},
        {{"From", "spam@bad.com, other@ok.example"}},
        {{"Sender", "friend@ok.example"}, {"From", "Spam <spam@bad.com>"}},
        {{"From", "friend@ok.example"}, {"To", "\"Joe, User\" <joe@example.com>, Team: spam@bad.com;"}},
    };
    for (size_t i = 0; i < forms.size(); ++i) {
        auto fields = forms[i];
        if (fields.back().first != std::string("To"))
            fields.push_back({"To", "joe@example.com"});
        fields.push_back({"Subject", "Offer"});
        Seed(CDMFolder::idInbox, fields);
    }
    CMailFrame* pMail = OpenMailWindow();
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    ASSERT_EQ(list.GetRowCount(), int(forms.size()));
    for (int nRow = 0; nRow < list.GetRowCount(); ++nRow) {
        auto* pMessage = reinterpret_cast<CMsgHeader*>(list.GetRowData(nRow));
        SCOPED_TRACE(std::string(pMessage->GetField("From")) + " / " + pMessage->GetField("To"));
        ExpectRefusedToChildren(
            Take(pMail, [&] { ClickWidget(ListView(list)->viewport(), RowCentre(list, nRow), TRUE); }), "reader");
    }
}

// A message opened "as is" in a compose window shows its whole text: one in
// Sent or the Outbox opened from the list, and a mail file opened with the
// compose window's File, Open.
TEST_P(RefusedMail, AMessageOpenedAsItIsAsksTheFilter)
{
    Seed(CDMFolder::idSent,
         {{"From", "Joe User <joe@example.com>"}, {"To", "Spam <spam@bad.com>"}, {"Subject", "Sent"}});
    Seed(CDMFolder::idOutbox, {{"From", "Spam <spam@bad.com>"}, {"To", "joe@example.com"}, {"Subject", "Moved"}});
    CMailFrame* pMail = OpenMailWindow();
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    for (const LONG nFolder : {CDMFolder::idSent, CDMFolder::idOutbox}) {
        SCOPED_TRACE(nFolder == CDMFolder::idSent ? "Sent" : "Outbox");
        pMail->GetFolderView()->SelectFolderRow(m_pStore->FindFolder(nFolder));
        RunEventsFor(20);
        ASSERT_EQ(list.GetRowCount(), 1);
        ExpectRefusedToChildren(Take(pMail, [&] { ClickWidget(ListView(list)->viewport(), RowCentre(list, 0), TRUE); }),
                                "compose");
    }

    CMsgHeader file;
    file.AddField("From", "Spam <spam@bad.com>");
    file.AddField("To", "joe@example.com");
    file.AddField("Subject", "Kept");
    file.SetBody("Buy now, the rated text.\r\n");
    QTemporaryDir mine;  // the user's own folder: the program's own refuse a save
    const std::string path = mine.path().toStdString() + "/kept.dmm";
    ASSERT_TRUE(WriteMailFile(file, path.c_str()));
    CMailBodyFrame* pCompose = ComposeMail(pMail);
    ASSERT_NE(pCompose, nullptr);
    const Outcome o = Take(pMail, [&] {
        m_responder.AnswerDialog([&](CWnd* w) {
            static_cast<CFileDialog*>(w)->Choose(path.c_str());
            return IDOK;
        });
        pCompose->GetMessageView()->SendMessage(WM_COMMAND, ID_MSG_OPEN, 0);
    });
    // The new message's window stays for a child, with nothing of the file.
    if (IsChild(GetParam())) {
        EXPECT_EQ(o.nRefusals, 1);
        EXPECT_EQ(o.opened, std::vector<std::string>{"compose"});
        EXPECT_FALSE(o.bTextShown);
    } else {
        EXPECT_EQ(o.nRefusals, 0);
        EXPECT_EQ(o.opened, std::vector<std::string>{"compose"});
        EXPECT_TRUE(o.bTextShown);
    }
}

// The filter's word on an address is the same whichever way it came into
// a compose window: typed into cc, or taken from the message answered by
// Reply to All. A child's Send is refused with the filter's warning, the
// window stays with the text and nothing is queued or sent; the
// Administrator's message reaches the server.
TEST_P(RefusedMail, SendReachesNoRatedRecipient)
{
    PopScript script;
    script.user = "joe";
    script.connections = 2;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    Seed(CDMFolder::idInbox, {{"From", "Friend <friend@ok.example>"},
                              {"To", "joe@example.com"},
                              {"cc", "\"Spam, Inc\" <spam@bad.com>"},
                              {"Subject", "Party"}});
    CMailFrame* pMail = OpenMailWindow();
    ASSERT_NE(pMail, nullptr);
    CColumnList& list = pMail->GetMsgView()->GetList();
    ASSERT_EQ(list.GetRowCount(), 1);
    const auto typed = [](CMailBodyFrame* pFrame, UINT nID, const char* pszText) {
        CWnd* pView = pFrame->GetMessageView();
        CWnd* pEdit = pView->GetDlgItem(int(nID));
        pEdit->SetWindowText(pszText);
        pView->SendMessage(WM_COMMAND, MAKELONG(WORD(nID), WORD(EN_CHANGE)), reinterpret_cast<LPARAM>(pEdit->m_hWnd));
    };
    struct Way {
        const char* pszName;
        std::function<void()> compose;
    };
    const Way ways[] = {
        {"typed into cc",
         [&] {
             CMailBodyFrame* pCompose = ComposeMail(pMail);
             ASSERT_NE(pCompose, nullptr);
             typed(pCompose, IDC_MSG_TO, "Friend <friend@ok.example>");
             typed(pCompose, IDC_MSG_CC, "\"friend@ok.example\" <SPAM@bad.com>");
         }},
        {"Reply to All",
         [&] {
             ClickWidget(ListView(list)->viewport(), RowCentre(list, 0));
             ChooseMenuItem(pMail, ID_MAIL_REPLY_ALL);
         }},
    };
    size_t nSent = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.pszName);
        way.compose();
        CMailBodyFrame* pCompose = FindMessageFrame(TRUE, messageKindMail);
        ASSERT_NE(pCompose, nullptr);
        typed(pCompose, IDC_MSG_BODY, "See you there.");
        const size_t nAsked = m_responder.Asked().size();
        ChooseMenuItem(pCompose, ID_MSG_SEND);
        RunEventsUntil([&] { return !pMail->GetTransfers()->IsSending(); }, 10000);
        std::vector<std::string> boxes;
        for (size_t i = nAsked; i < m_responder.Asked().size(); ++i)
            boxes.push_back(m_responder.Asked()[i].text);
        if (IsChild(GetParam())) {
            EXPECT_EQ(boxes, std::vector<std::string>{filtertexts::kMailCensored});
            ASSERT_EQ(FindMessageFrame(TRUE, messageKindMail), pCompose);
            auto* pView = dynamic_cast<CMailComposeView*>(pCompose->GetMessageView());
            EXPECT_EQ(pView->m_strBody.Find("See you there."), 0);
            EXPECT_EQ(m_pStore->FindFolder(CDMFolder::idOutbox)->GetMessageCount(), 0);
            pView->m_bChanged = 0;
            pCompose->DestroyWindow();
            RunEventsFor(20);
        } else {
            ASSERT_TRUE(RunEventsUntil([&] { return server.Transmitted().size() == nSent + 1; }, 10000));
            EXPECT_NE(server.Transmitted()[nSent].find("@bad.com>"), std::string::npos);
            ++nSent;
        }
    }
    if (IsChild(GetParam()))
        EXPECT_TRUE(server.Transmitted().empty());
}

INSTANTIATE_TEST_SUITE_P(Accounts, RefusedMail,
                         ::testing::Values(Screened::administrator, Screened::childFilterOff, Screened::childFilterOn),
                         [](const ::testing::TestParamInfo<Screened>& info) { return ScreenedName(info.param); });

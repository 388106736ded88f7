// The message windows offscreen: the compose window's questions, the news
// compose layout, the saved placement, and a message composed, sent through
// a real mail store to the scripted XTND XMIT server, and filed in Sent.
#include "mail/attachdlg.h"
#include "mail/composeview.h"
#include "mail/encode.h"
#include "mail/mailboxes.h"
#include "mail/mailtransfers.h"
#include "mail/mailwiring.h"
#include "mail/msgframe.h"
#include "mail/msgheader.h"
#include "mail/msgowner.h"
#include "mail/msgwindows.h"
#include "mail/printmsg.h"
#include "mail/spelldlg.h"
#include "mail/readview.h"

#include "core/appservices.h"
#include "common/codec.h"
#include "core/censoredlist.h"
#include "core/contentfilter.h"
#include "core/filterfixture.h"
#include "core/filtertexts.h"
#include "core/ratedlgs.h"
#include "core/velnaroapp.h"
#include "core/usersession.h"
#include "support/openfilteruser.h"
#include "support/testports.h"
#include "platform/tempdir.h"
#include "platform/draw/dc_p.h"
#include "platform/draw/look.h"
#include "platform/ui/print.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resource.h"
#include "platform/ui/wnd_p.h"
#include "platform/ui/responder.h"
#include "resources/commands.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "addrbookentries.h"
#include "attachanswers.h"
#include "popserver.h"
#include "support/pump.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPicture>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class CTestUser : public IUserServices {
public:
    CString GetCurrentUserDirectory() override { return m_strDirectory; }
    BOOL IsAdministrator() override { return m_bAdministrator; }
    CString m_strDirectory;
    BOOL m_bAdministrator = TRUE;
};

class CQuietView : public IMailTransferView {
public:
    void SetStatusText(const CString&) override {}
    void ShowMessage(const CString&, UINT) override {}
    BOOL AskYesNo(const CString&) override { return TRUE; }
    void SetWaitCursor(BOOL) override {}
    void Beep(UINT) override {}
    void RepaintMessageList() override {}
    void NotifyFoldersChanged() override {}
};

// The mail window as the message windows see it: it files what they hand
// over into its store and sends through the real transfers.
class CTestOwner : public CFrameWnd, public IMessageWindowOwner {
public:
    LRESULT OnFileComposed(BOOL bSend, CMsgHeader* pMessage, CMsgHeader* pSource) override
    {
        if (bSend) {
            std::unique_ptr<CMsgHeader> p(pMessage);
            sent.push_back(std::string(p->m_strHeaderText.view()));
            if (pTransfers)
                pTransfers->QueueAndSend(*p);
        } else {
            drafts.push_back(std::string(pMessage->m_strHeaderText.view()));
            draftSource = pSource;
            if (pStore)
                pStore->Save();
        }
        return 1;
    }
    LRESULT OnOpenMailFile(CString strPath) override
    {
        opened.push_back(strPath.str());
        return 1;
    }
    CString GetMessageBodyPath() override { return pStore ? pStore->GetBodyPath() : CString(); }
    // The test keeps the window object.
    void PostNcDestroy() override {}

    CDMFolder* pStore = nullptr;
    CMailTransfers* pTransfers = nullptr;
    std::vector<std::string> sent, drafts, opened;
    CMsgHeader* draftSource = nullptr;
};

CMailComposeView* ComposeView(BOOL bNews = FALSE)
{
    CMailBodyFrame* pFrame = FindMessageFrame(TRUE, bNews ? messageKindNews : messageKindMail);
    return pFrame ? dynamic_cast<CMailComposeView*>(pFrame->GetMessageView()) : nullptr;
}

void Type(CMailComposeView* pView, UINT nID, const char* pszText)
{
    CWnd* pEdit = pView->GetDlgItem(int(nID));
    pEdit->SetWindowText(pszText);
    pView->SendMessage(WM_COMMAND, MAKELONG(WORD(nID), WORD(EN_CHANGE)), reinterpret_cast<LPARAM>(pEdit->m_hWnd));
}

CString Text(CWnd* pView, UINT nID)
{
    CString s;
    pView->GetDlgItemText(int(nID), s);
    return s;
}

std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MessageWindows : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterVelnaroResources();
        RegisterMessageWindows();
        std::filesystem::create_directories(m_dir.path() + "/user");
        std::filesystem::create_directories(m_dir.path() + "/box");
        m_user.m_strDirectory = (m_dir.path() + "/user/").c_str();
        RegisterUserServices(&m_user);
        CMailData& mail = g_pApp->GetUserPreferences()->m_mail;
        mail.m_strFullName = "Alice Liddell";
        mail.SetReturnAddress("alice@example.org");
        mail.m_strSignature = "-- Alice";
        m_pStore = Mailboxes().GetFolders();
        m_pStore->SetMailboxDirectory((m_dir.path() + "/box/").c_str());
        m_pStore->SetRootName("alice@example.org");
        m_pStore->Load();
        m_owner.pStore = m_pStore;
        ASSERT_TRUE(m_owner.Create(nullptr, "owner"));
        // The session links the filter to its own login when it is first
        // made (the message windows make it): the test's user comes after.
        UserSession();
        m_filterUser.Register();
    }
    void TearDown() override
    {
        for (BOOL bCompose : {TRUE, FALSE})
            for (int nKind : {messageKindMail, messageKindNews})
                if (CMailBodyFrame* p = FindMessageFrame(bCompose, nKind)) {
                    if (auto* v = dynamic_cast<CMailComposeView*>(p->GetMessageView()))
                        v->m_bChanged = 0;
                    p->DestroyWindow();
                }
        m_owner.DestroyWindow();
        Mailboxes().ReleaseFolders();
        g_pApp->GetUserPreferences()->m_mail.m_strSignature.Empty();
        ClearTestPortMaps();
        RegisterUserServices(nullptr);
    }
    void WriteUdf(const char* text) { std::ofstream(m_dir.path() + "/user/udf.ini") << text; }
    // A received message filed into the Inbox.
    CMsgHeader* Receive(const std::string& text)
    {
        const std::string path = m_dir.path() + "/in.txt";
        std::ofstream(path, std::ios::binary) << text;
        m_pStore->FileReceivedMessage(path.c_str());
        CDMFolderEntry* pInbox = m_pStore->FindFolder(CDMFolder::idInbox);
        m_pStore->Save();
        return pInbox->GetHeaderAt(pInbox->GetMessageCount() - 1);
    }

    // Print in the view, the print dialog answered with printing to the file.
    void PrintToFile(CView* pView, const CString& path)
    {
        m_responder.AnswerDialog([path](CWnd* dlg) {
            auto* pd = dynamic_cast<CPrintDialog*>(dlg);
            if (!pd)
                return IDCANCEL;
            pd->PrintToFile(path);
            return IDOK;
        });
        pView->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    }

    // Alice's account on the scripted server the test maps port 110 to.
    CMailTransferSettings SendingSettings() const
    {
        CMailTransferSettings settings;
        settings.strServer = "127.0.0.1";
        settings.strAccount = "alice";
        settings.strPassword = "secret";
        settings.strFullName = "Alice Liddell";
        settings.strReturnAddress = "alice@example.org";
        settings.strMailboxDirectory = (m_dir.path() + "/box/").c_str();
        return settings;
    }

    TempDir m_dir;
    CTestUser m_user;
    // A message is shown, quoted and saved only after the content filter
    // was asked, which needs somebody logged in.
    COpenFilterUser m_filterUser{COpenFilterUser::Later};
    CModalResponder m_responder;
    CDMFolder* m_pStore = nullptr;
    CTestOwner m_owner;

    // The attachments dialog of a message being written, the files added
    // through its Add File one by one and then OK: the rows it listed then.
    std::vector<std::string> AddThroughDialog(CMsgHeader* pMessage, const std::vector<std::string>& files)
    {
        std::vector<std::string> rows;
        m_responder.AnswerDialog([&](CWnd* pDlg) {
            for (const std::string& file : files) {
                AnswerFileDialog(m_responder, file);
                pDlg->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_ATTACH_ADD_FILE), WORD(BN_CLICKED)), 0);
            }
            rows = ListBoxRows(static_cast<CListBox*>(pDlg->GetDlgItem(IDC_ATTACH_LIST)));
            static_cast<CDialog*>(pDlg)->OnOK();
            return IDOK;
        });
        CAttachmentsDlg dlg(CAttachmentsDlg::modeAdding, pMessage, &m_owner);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        return rows;
    }
};

TEST_F(MessageWindows, MailComposeAsksOnlyWhenChangedAndNoKeepsTheText)
{
    CMsgHeader fresh;
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &fresh, composeNew, messageKindMail));
    CMailComposeView* pView = ComposeView();
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(0, pView->m_bChanged);
    // Nothing typed: a second composition takes the window without a word.
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &fresh, composeNew, messageKindMail));
    EXPECT_TRUE(m_responder.Asked().empty());

    Type(pView, IDC_MSG_BODY, "Dear Bob");
    EXPECT_EQ(1, pView->m_bChanged);
    CMsgHeader* pOriginal = Receive("From: bob@example.org\r\nSubject: Plans\r\n\r\nHi\r\n.\r\n");
    m_responder.Answer(IDNO);
    EXPECT_EQ(1, OpenMessageComposer(&m_owner, pOriginal, composeReply, messageKindMail));
    ASSERT_EQ(1u, m_responder.Asked().size());
    EXPECT_EQ(std::string("Are you sure you want to delete the contents of the mail message currently being composed?"),
              m_responder.Asked()[0].text);
    EXPECT_EQ(ComposeView(), pView);
    EXPECT_EQ(std::string("Dear Bob"), Text(pView, IDC_MSG_BODY).str());

    // Yes empties it and fills it for the reply, the caret before the
    // signature.
    m_responder.Answer(IDYES);
    EXPECT_EQ(1, OpenMessageComposer(&m_owner, pOriginal, composeReply, messageKindMail));
    EXPECT_EQ(std::string("RE:Plans"), Text(pView, IDC_MSG_SUBJECT).str());
    EXPECT_EQ(std::string("bob@example.org"), Text(pView, IDC_MSG_TO).str());
    const CString strBody = Text(pView, IDC_MSG_BODY);
    EXPECT_EQ(std::string("\r\n> \r\n> Hi\r\n\r\n\r\n\r\n\r\n-- Alice"), strBody.str());
    int nStart = -1, nEnd = -1;
    static_cast<CEdit*>(pView->GetDlgItem(IDC_MSG_BODY))->GetSel(nStart, nEnd);
    EXPECT_EQ(strBody.GetLength() - 12, nStart);
    EXPECT_EQ(nStart, nEnd);
    EXPECT_EQ(0, pView->m_bChanged);
}

TEST_F(MessageWindows, NewsComposeAlwaysAsksAndHasNoRecipientRows)
{
    CMsgHeader article;
    article.SetField("From", "carol@example.org");
    article.SetField("Subject", "Question");
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &article, composeReply, messageKindNews));
    CMailComposeView* pView = ComposeView(TRUE);
    ASSERT_NE(nullptr, pView);
    for (UINT nID : {IDC_MSG_TO, IDC_MSG_CC, IDC_MSG_TO_BUTTON, IDC_MSG_CC_BUTTON})
        EXPECT_FALSE(pView->GetDlgItem(int(nID))->IsWindowVisible()) << nID;
    CRect rcSubject, rcBody;
    pView->GetDlgItem(IDC_MSG_SUBJECT)->GetWindowRect(&rcSubject);
    pView->GetDlgItem(IDC_MSG_BODY)->GetWindowRect(&rcBody);
    EXPECT_LT(rcSubject.bottom, rcBody.top);

    // Unchanged, and still the question; No opens nothing new.
    m_responder.Answer(IDNO);
    EXPECT_EQ(1, OpenMessageComposer(&m_owner, &article, composeReply, messageKindNews));
    EXPECT_EQ(1u, m_responder.Asked().size());
    EXPECT_EQ(std::string("RE:Question"), Text(pView, IDC_MSG_SUBJECT).str());
}

TEST_F(MessageWindows, FirstActivationTakesTheSavedPlacement)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWMINIMIZED;
    wp.rcNormalPosition = CRect(40, 50, 640, 450);
    g_pApp->SavePlacement("CMailBodyFrame", wp);
    CMsgHeader fresh;
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &fresh, composeNew, messageKindMail));
    CMailBodyFrame* pFrame = FindMessageFrame(TRUE, messageKindMail);
    ASSERT_NE(nullptr, pFrame);
    EXPECT_TRUE(pFrame->IsReady());
    WINDOWPLACEMENT now{};
    now.length = sizeof now;
    ASSERT_TRUE(pFrame->GetWindowPlacement(&now));
    EXPECT_EQ(CRect(40, 50, 640, 450), CRect(now.rcNormalPosition));
    // A window saved minimised comes back as a normal one.
    EXPECT_FALSE(pFrame->IsIconic());
    EXPECT_TRUE(pFrame->IsWindowVisible());
}

TEST_F(MessageWindows, DraftOfAReplyLeavesTheStoredOriginalAlone)
{
    WriteUdf("[mail]\nmarkreply=1\n");
    CMsgHeader* pOriginal = Receive("From: bob@example.org\r\nTo: alice@example.org\r\nSubject: Plans\r\n\r\nHi\r\n");
    const std::string headersBefore = ReadAll(m_pStore->GetHeaderPath().str());
    const std::string bodiesBefore = ReadAll(m_pStore->GetBodyPath().str());
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, pOriginal, composeReply, messageKindMail));
    CMailComposeView* pView = ComposeView();
    Type(pView, IDC_MSG_CC, "carol@example.org");
    pView->SendMessage(WM_COMMAND, ID_MSG_SEND_TO_DRAFT, 0);
    ASSERT_EQ(1u, m_owner.drafts.size());
    // All five lines, as typed; the message answered is nothing the draft
    // stands in for.
    const std::string& d = m_owner.drafts[0];
    EXPECT_EQ(0u, d.find("From: Alice Liddell <alice@example.org>\r\nTo: bob@example.org\r\nDate: "));
    EXPECT_NE(std::string::npos, d.find("\r\nSubject: RE:Plans\r\ncc: carol@example.org\r\n\r\n"));
    EXPECT_EQ(nullptr, m_owner.draftSource);
    EXPECT_EQ(headersBefore, ReadAll(m_pStore->GetHeaderPath().str()));
    EXPECT_EQ(bodiesBefore, ReadAll(m_pStore->GetBodyPath().str()));
    EXPECT_EQ(nullptr, pOriginal->GetField("x-Reply-Status"));
}

// End to end: composed offscreen, resolved, built, queued through the real
// transfers to the scripted server, parsed by Python's email package, and
// filed in Sent; the message answered is marked and the mark is saved.
TEST_F(MessageWindows, SentMessageReachesTheServerAndLandsInSent)
{
    WriteUdf("[mail]\nmarkreply=1\nReturnRequestTo=1\n");
    CMsgHeader* pOriginal = Receive("From: bob@example.org\r\nTo: alice@example.org\r\nSubject: Plans\r\n\r\nHi\r\n");
    PopScript script;
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CQuietView quiet;
    const CMailTransferSettings settings = SendingSettings();
    CMailTransfers::s_bOutboxOffered = TRUE;
    CMailTransfers transfers(*m_pStore, quiet, settings);
    m_owner.pTransfers = &transfers;

    ASSERT_EQ(1, OpenMessageComposer(&m_owner, pOriginal, composeReply, messageKindMail));
    CMailComposeView* pView = ComposeView();
    Type(pView, IDC_MSG_BODY, "See you at noon.\r\n.a dotted line");
    const std::string attachment = m_dir.path() + "/notes.txt";
    std::ofstream(attachment, std::ios::binary) << "line one\r\nline two\r\n";
    pView->m_pHeader->m_attachmentNames.Add(attachment.c_str());
    pView->SendMessage(WM_COMMAND, ID_MSG_SEND, 0);
    ASSERT_EQ(1u, m_owner.sent.size());
    ASSERT_TRUE(RunEventsUntil(
        [&] { return !transfers.IsSending() && m_pStore->FindFolder(CDMFolder::idSent)->GetMessageCount() == 1; }));
    ASSERT_TRUE(RunEventsUntil([&] { return server.Done(); }));
    const std::vector<std::string> received = server.Transmitted();
    ASSERT_EQ(1u, received.size());
    EXPECT_NE(std::string::npos, received[0].find("Return-Receipt-To: Alice Liddell <alice@example.org>\r\n"));

    const std::string eml = m_dir.path() + "/sent.eml";
    std::ofstream(eml, std::ios::binary) << received[0];
    const std::string check = m_dir.path() + "/check.py";
    std::ofstream(check) << "import email, email.utils, sys\n"
                            "data = open(sys.argv[1], 'rb').read()\n"
                            "if data.endswith(b'\\r\\n.\\r\\n'):\n"
                            "    data = data[:-3]\n"
                            "data = data.replace(b'\\r\\n..', b'\\r\\n.')  # the transfer's doubled dots\n"
                            "m = email.message_from_bytes(data)\n"
                            "assert email.utils.parsedate_to_datetime(m['Date']) is not None\n"
                            "assert m['To'] == 'bob@example.org', m['To']\n"
                            "assert m['Subject'] == 'RE:Plans', m['Subject']\n"
                            "parts = [p for p in m.walk() if not p.is_multipart()]\n"
                            "assert len(parts) == 2, len(parts)\n"
                            "text = parts[0].get_payload(decode=True)\n"
                            "assert text.startswith(b'See you at noon.\\r\\n.a dotted line'), text\n"
                            "assert parts[1].get_filename() == 'notes.txt', parts[1].get_filename()\n"
                            "assert parts[1].get_payload(decode=True) == b'line one\\r\\nline two\\r\\n'\n";
    EXPECT_EQ(0, std::system(("python3 " + check + " " + eml).c_str()));

    // The mark on the message answered was saved with the store.
    CDMFolder reloaded;
    reloaded.SetMailboxDirectory((m_dir.path() + "/box/").c_str());
    reloaded.Load();
    CDMFolderEntry* pInbox = reloaded.FindFolder(CDMFolder::idInbox);
    ASSERT_EQ(1, pInbox->GetMessageCount());
    ASSERT_NE(nullptr, pInbox->GetHeaderAt(0)->GetField("x-Reply-Status"));
    EXPECT_EQ(std::string("TRUE"), std::string(pInbox->GetHeaderAt(0)->GetField("x-Reply-Status")));
}

// Reply to All through the compose window's Send, and the header as the
// server received it read by Python's email package (RFC 5322): every
// mailbox of the original's fields arrives whole, a comma in a quoted name
// or a comment splits nothing, a group keeps its ";", and a person named
// twice under two names is there once.
TEST_F(MessageWindows, ReplyToAllSendsEveryMailboxWhole)
{
    const struct {
        const char* fields;                  // of the message answered
        std::vector<std::string> mailboxes;  // of the To sent: "group|name|address"
    } cases[] = {
        {"From: \"Smith, Ann\" <ann@example.com>\r\nTo: \"Smith, Bob\" <bob@example.com>, alice@example.org\r\n",
         {"|Smith, Ann|ann@example.com", "|Smith, Bob|bob@example.com", "||alice@example.org"}},
        {"From: carol@example.org\r\nTo: undisclosed-recipients:;\r\n",
         {"||carol@example.org", "undisclosed-recipients||"}},
        {"From: Dan <dan@example.org>\r\nTo: alice@example.org\r\n"
         "cc: \"Dan, D.\" <DAN@example.org>, Team: eve@example.org, \"Frank, F.\" <frank@example.org>;\r\n",
         {"|Dan|dan@example.org", "||alice@example.org", "Team||eve@example.org", "Team|Frank, F.|frank@example.org"}},
        {"From: ann@example.com (Smith, Ann)\r\nTo: bob@example.com\r\n", {"||ann@example.com", "||bob@example.com"}},
    };
    PopScript script;
    script.connections = int(std::size(cases));
    CScriptedPopServer server(script);
    SetTestPortMap(110, server.Port());
    CQuietView quiet;
    const CMailTransferSettings settings = SendingSettings();
    CMailTransfers::s_bOutboxOffered = TRUE;
    CMailTransfers transfers(*m_pStore, quiet, settings);
    m_owner.pTransfers = &transfers;

    const std::string check = m_dir.path() + "/mailboxes.py";
    std::ofstream(check)
        << "import email, email.policy, sys\n"
           "m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)\n"
           "for g in m['To'].groups:\n"
           "    if not g.addresses:\n"
           "        print('%s||' % (g.display_name or ''))\n"
           "    for a in g.addresses:\n"
           "        print('%s|%s|%s' % (g.display_name or '', a.display_name, a.addr_spec))\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].fields);
        CMsgHeader* pOriginal = Receive(std::string(cases[i].fields) + "Subject: Plans\r\n\r\nHi\r\n");
        ASSERT_EQ(1, OpenMessageComposer(&m_owner, pOriginal, composeReplyAll, messageKindMail));
        ComposeView()->SendMessage(WM_COMMAND, ID_MSG_SEND, 0);
        ASSERT_TRUE(RunEventsUntil([&] { return server.Transmitted().size() == i + 1 && !transfers.IsSending(); }));
        const std::string eml = m_dir.path() + "/sent.eml";
        std::ofstream(eml, std::ios::binary) << server.Transmitted()[i];
        QProcess python;
        python.start("python3", {QString::fromStdString(check), QString::fromStdString(eml)});
        ASSERT_TRUE(python.waitForFinished(20000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        std::vector<std::string> read;
        for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                read.push_back(line.toStdString());
        EXPECT_EQ(read, cases[i].mailboxes);
    }
}

TEST_F(MessageWindows, EmptyToAsksForAnAddressAndSendsNothing)
{
    CMsgHeader fresh;
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &fresh, composeNew, messageKindMail));
    CMailComposeView* pView = ComposeView();
    Type(pView, IDC_MSG_BODY, "text");
    pView->SendMessage(WM_COMMAND, ID_MSG_SEND, 0);
    ASSERT_EQ(1u, m_responder.Asked().size());
    EXPECT_EQ(std::string("Please enter an E-mail address."), m_responder.Asked()[0].text);
    EXPECT_TRUE(m_owner.sent.empty());
    // A name nobody knows asks whether to correct it; No sends it as typed.
    Type(pView, IDC_MSG_TO, "stranger");
    m_responder.Answer(IDNO);
    pView->SendMessage(WM_COMMAND, ID_MSG_SEND, 0);
    ASSERT_EQ(2u, m_responder.Asked().size());
    EXPECT_EQ(0u, m_responder.Asked()[1].text.find("The name or E-mail address of one or more"));
    ASSERT_EQ(1u, m_owner.sent.size());
    EXPECT_NE(std::string::npos, m_owner.sent[0].find("\r\nTo: stranger\r\n"));
}

// Open takes a mail file by its ".dmm" extension only; any other file's text
// goes into the body at the caret between two line breaks.
TEST_F(MessageWindows, OpenHandsMailFilesOverAndInsertsOtherText)
{
    CMsgHeader fresh;
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &fresh, composeNew, messageKindMail));
    CMailComposeView* pView = ComposeView();
    Type(pView, IDC_MSG_BODY, "before after");
    static_cast<CEdit*>(pView->GetDlgItem(IDC_MSG_BODY))->SetSel(7, 7);
    const std::string dir = m_dir.path() + "/";
    for (const char* name : {"letter.txt", "dmmnotes.txt", "saved.DMM"})
        std::ofstream(dir + name, std::ios::binary) << "TEXT";
    auto choose = [&](const char* name) {
        m_responder.AnswerDialog([&, name](CWnd* w) {
            static_cast<CFileDialog*>(w)->Choose((dir + name).c_str());
            return IDOK;
        });
        pView->SendMessage(WM_COMMAND, ID_MSG_OPEN, 0);
    };
    choose("letter.txt");
    EXPECT_EQ(std::string("before \r\nTEXT\r\nafter"), Text(pView, IDC_MSG_BODY).str());
    choose("dmmnotes.txt");
    EXPECT_TRUE(m_owner.opened.empty());
    choose("saved.DMM");
    ASSERT_EQ(1u, m_owner.opened.size());
    EXPECT_EQ(dir + "saved.DMM", m_owner.opened[0]);
}

// Mail Features sets the blind copies and the receipt that Send writes;
// closing the mail windows asks to save a changed message and Cancel keeps
// the window.
TEST_F(MessageWindows, MailFeaturesAndClosingTheWindows)
{
    CMsgHeader fresh;
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &fresh, composeNew, messageKindMail));
    CMailComposeView* pView = ComposeView();
    m_responder.AnswerDialog([](CWnd* w) {
        w->SetDlgItemText(IDC_MF_BCC, "hidden@example.org");
        static_cast<CButton*>(w->GetDlgItem(IDC_MF_RECEIPT))->SetCheck(1);
        w->SendMessage(WM_COMMAND, IDOK, 0);  // OK reads the controls
        return IDOK;
    });
    pView->SendMessage(WM_COMMAND, ID_MSG_FEATURES, 0);
    EXPECT_EQ(std::string("hidden@example.org"), pView->m_strBcc.str());
    EXPECT_EQ(1, pView->m_bReturnReceipt);

    Type(pView, IDC_MSG_TO, "bob@example.org");
    m_responder.Answer(IDCANCEL);
    EXPECT_EQ(0, CloseMailMessageWindows());
    EXPECT_EQ(std::string("Do you want to save changes to the current message?"), m_responder.Asked().back().text);
    ASSERT_NE(nullptr, FindMessageFrame(TRUE, messageKindMail));
    m_responder.Answer(IDNO);
    EXPECT_EQ(1, CloseMailMessageWindows());
    RunEventsFor(50);
    EXPECT_EQ(nullptr, FindMessageFrame(TRUE, messageKindMail));
}

// The four kinds: their tool bars, the reading windows' views, the news
// reading window's header pane over its HTML pane, and one window per kind.
TEST_F(MessageWindows, FourKindsWithTheirToolBars)
{
    struct Case {
        BOOL bCompose;
        int nKind;
        int nButtons;
        UINT nFirstAfterNew;
    } cases[] = {
        {FALSE, messageKindMail, 16, ID_FILE_PRINT},
        {TRUE, messageKindMail, 15, ID_MSG_SEND_MAIL},
        {TRUE, messageKindNews, 11, ID_MSG_SEND_MAIL},
        {FALSE, messageKindNews, 17, ID_FILE_PRINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bCompose) + " " + std::to_string(c.nKind));
        CMailBodyFrame* pFrame = c.bCompose ? (c.nKind ? GetNewsComposeFrame() : GetMailComposerFrame())
                                            : (c.nKind ? GetNewsReaderFrame() : GetMailReaderFrame());
        ASSERT_NE(nullptr, pFrame);
        EXPECT_EQ(pFrame, FindMessageFrame(c.bCompose, c.nKind));
        EXPECT_EQ(c.nButtons, pFrame->m_wndToolBar.GetCount());
        EXPECT_EQ(UINT(ID_MSG_NEW), pFrame->m_wndToolBar.GetItemID(0));
        EXPECT_EQ(c.nFirstAfterNew, pFrame->m_wndToolBar.GetItemID(2));
        CView* pView = pFrame->GetMessageView();
        EXPECT_EQ(c.bCompose, dynamic_cast<CMailComposeView*>(pView) != nullptr);
        EXPECT_EQ(!c.bCompose, dynamic_cast<CMailReceivedView*>(pView) != nullptr);
        EXPECT_EQ(c.nKind == messageKindNews && !c.bCompose, pFrame->m_bSplit);
    }
    // A reading window asked for again is the same one.
    EXPECT_EQ(FindMessageFrame(FALSE, messageKindNews), GetNewsReaderFrame());
    // The news compose window asks even now, with nothing typed.
    m_responder.Answer(IDNO);
    EXPECT_EQ(nullptr, GetNewsComposeFrame());
    EXPECT_EQ(1u, m_responder.Asked().size());
}

// A book of three people, one of them with neither nickname nor address.
class CBookServices : public IMailServices {
public:
    CAddrBookBase* CreateAddressBook() override
    {
        auto* pBook = new CDMAddrBook;
        pBook->m_nUseCount = 1;
        pBook->AddEntry(Person("Ann", "ann@example.org"));
        pBook->AddEntry(Person("", "bob@example.org", "Bob", "Dobbs"));
        pBook->AddEntry(Person("", "", "No", "Mail"));
        return pBook;
    }
};

// The To button: the typed names (";" or "," with blanks, a quoted name
// with a comma in it) come up chosen in the book. Cancel leaves the line and
// the cc line as typed; OK rebuilds the line from the choice, an entry
// without nickname or address warned about and left out.
TEST_F(MessageWindows, ToButtonPreselectsTypedNamesAndOnlyOkRebuildsTheLine)
{
    CBookServices services;
    RegisterMailServices(&services);
    CMsgHeader fresh;
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &fresh, composeNew, messageKindMail));
    CMailComposeView* pView = ComposeView();
    const char* const pszTyped = "carol@example.com, ann; \"BOB DOBBS\" , no mail,typed@example.org";
    Type(pView, IDC_MSG_TO, pszTyped);
    Type(pView, IDC_MSG_CC, "dora@example.com");
    for (const int nAnswer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(nAnswer == IDOK ? "OK" : "Cancel");
        std::vector<int> chosen;
        m_responder.AnswerDialog([&](CWnd*) {
            for (WORD w : pView->m_toEntries)
                chosen.push_back(w);
            return nAnswer;
        });
        const size_t nAsked = m_responder.Asked().size();
        pView->SendMessage(WM_COMMAND, MAKELONG(IDC_MSG_TO_BUTTON, BN_CLICKED),
                           reinterpret_cast<LPARAM>(pView->GetDlgItem(IDC_MSG_TO_BUTTON)->m_hWnd));
        EXPECT_EQ((std::vector<int>{0, 1, 2}), chosen);
        if (nAnswer == IDCANCEL) {
            EXPECT_EQ(Text(pView, IDC_MSG_TO).str(), pszTyped);
            EXPECT_EQ(m_responder.Asked().size(), nAsked + 1);  // the chooser only
            m_responder.AnswerDialog([](CWnd*) { return IDCANCEL; });
            pView->SendMessage(WM_COMMAND, MAKELONG(IDC_MSG_CC_BUTTON, BN_CLICKED),
                               reinterpret_cast<LPARAM>(pView->GetDlgItem(IDC_MSG_CC_BUTTON)->m_hWnd));
            EXPECT_EQ(Text(pView, IDC_MSG_CC).str(), "dora@example.com");
        } else {
            EXPECT_EQ(std::string("Ann, bob@example.org"), Text(pView, IDC_MSG_TO).str());
            ASSERT_FALSE(m_responder.Asked().empty());
            EXPECT_EQ(std::string("No Mail has no nickname and no e-mail address and was left out."),
                      m_responder.Asked().back().text);
        }
    }
    RegisterMailServices(nullptr);
}

// Under a real display (tools/screenshots/msgwindows.sh): the mail compose
// window with a reply and with a forward, and the news compose window.
TEST_F(MessageWindows, Screenshot)
{
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
    // The program's look: its dialog font, colours and style.
    ApplyClassicLook();
    CMsgHeader* pOriginal = Receive("From: Bob Dobbs <bob@example.org>\r\nTo: alice@example.org\r\n"
                                    "Date: Mon, 14 Dec 2026 09:12:00 +0000\r\nSubject: Lunch on Friday\r\n\r\n"
                                    "Shall we meet at the usual place?\r\nNoon suits me.\r\n.\r\n");
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, pOriginal, composeReply, messageKindMail));
    CMailBodyFrame* pMail = FindMessageFrame(TRUE, messageKindMail);
    pMail->MoveWindow(0, 0, 620, 440);
    RunEventsFor(400);
    EXPECT_TRUE(GetWidget(pMail)->grab().toImage().save(QString(shots) + "/mail-compose.png"));
    // A forward of a message with a file: the file goes with the forward.
    CMsgHeader* pWithFile = Receive(
        "From: Bob Dobbs <bob@example.org>\r\nTo: alice@example.org\r\nDate: Tue, 15 Dec 2026 16:05:00 +0000\r\n"
        "Subject: Quarterly report\r\nMime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/plain\r\n\r\nHere is the report for the quarter.\r\n"
        "--b\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        "JVBERi0xLjQK\r\n--b--\r\n.\r\n");
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, pWithFile, composeForward, messageKindMail));
    pMail = FindMessageFrame(TRUE, messageKindMail);
    pMail->MoveWindow(0, 0, 620, 440);
    RunEventsFor(400);
    EXPECT_TRUE(GetWidget(pMail)->grab().toImage().save(QString(shots) + "/mail-forward.png"));
    CMsgHeader article;
    article.SetField("From", "carol@example.org");
    article.SetField("Subject", "Which modem for 28.8?");
    article.SetField("Date", "Sun, 13 Dec 2026 18:40:00 +0000");
    article.SetBody("Any advice on a modem that works at 28.8?\r\n");
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &article, composeReply, messageKindNews));
    CMailBodyFrame* pNews = FindMessageFrame(TRUE, messageKindNews);
    pNews->MoveWindow(0, 0, 620, 440);
    RunEventsFor(400);
    EXPECT_TRUE(GetWidget(pNews)->grab().toImage().save(QString(shots) + "/news-compose.png"));
}

}  // namespace

namespace {
// The frame's title once the event loop has idled and the idle time has
// updated the frame, as the program's idle time updates every window.
std::string TitleAfterIdle(CFrameWnd* pFrame)
{
    bool bIdled = false;
    SetIdleHandler([&](LONG) {
        pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        pFrame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        bIdled = true;
        return FALSE;
    });
    EXPECT_TRUE(RunEventsUntil([&] { return bIdled; }));
    SetIdleHandler(nullptr);
    CString strTitle;
    pFrame->GetWindowText(strTitle);
    return strTitle.str();
}
}  // namespace

// An owner whose lists always seem to go on, but that has no neighbour to
// show when asked.
class CEndlessOwner : public CTestOwner {
public:
    LRESULT HasPreviousMessage(CMsgHeader*) override { return 1; }
    LRESULT HasNextMessage(CMsgHeader*) override { return 1; }
};

TEST_F(MessageWindows, ReadingViewCutsLongTextsAndStopsAtBothEnds)
{
    CEndlessOwner owner;
    owner.pStore = m_pStore;
    ASSERT_TRUE(owner.Create(nullptr, "endless"));
    std::string body;
    while (body.size() < 70000)
        body += std::string(70, 'w') + "\r\n";
    CMsgHeader* pLong = Receive("From: bob@example.org\r\nTo: alice@example.org\r\nSubject: Long\r\n\r\n" + body);
    ASSERT_EQ(1, OpenMessageReader(&owner, pLong, messageKindMail));
    CMailBodyFrame* pFrame = FindMessageFrame(FALSE, messageKindMail);
    ASSERT_NE(nullptr, pFrame);
    auto* pView = dynamic_cast<CMailReceivedView*>(pFrame->GetMessageView());
    ASSERT_NE(nullptr, pView);
    const std::string tail = "\r\n<Mail Message too long>";
    EXPECT_EQ(size_t(pView->m_strBody.GetLength()), 63000 + tail.size());
    EXPECT_TRUE(pView->m_strBody.str().ends_with(tail));
    EXPECT_EQ(TitleAfterIdle(pFrame), "Long - Velnaro Mail");

    // The owner has nothing before or after it: the text stays.
    const std::string shown = pView->m_strBody.str();
    pView->SendMessage(WM_COMMAND, ID_MSG_PREVIOUS);
    pView->SendMessage(WM_COMMAND, ID_MSG_NEXT);
    ASSERT_EQ(m_responder.Asked().size(), 2u);
    EXPECT_EQ(m_responder.Asked()[0].text, "You are at the first message!");
    EXPECT_EQ(m_responder.Asked()[1].text, "You are at the last message!");
    EXPECT_EQ(m_responder.Asked()[1].type, UINT(MB_TASKMODAL | MB_ICONWARNING));
    EXPECT_EQ(pView->m_strBody.str(), shown);

    // Delete the owner did not carry out keeps the window and its message.
    pView->SendMessage(WM_COMMAND, ID_MSG_DELETE);
    RunEventsFor(50);
    EXPECT_EQ(pFrame, FindMessageFrame(FALSE, messageKindMail));
    EXPECT_EQ(pView->m_pHeader, pLong);

    CMsgHeader* pShort = Receive("From: bob@example.org\r\n\r\nHi\r\nthere\r\n");
    ASSERT_EQ(1, OpenMessageReader(&owner, pShort, messageKindMail));
    EXPECT_EQ(TitleAfterIdle(pFrame), "Velnaro Mail");
    EXPECT_NE(pView->m_strBody.str().find("Hi"), std::string::npos) << pView->m_strBody.str();
    pFrame->DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(MessageWindows, CtrlAFindsThePartTheSelectionNames)
{
    CMsgHeader* pMulti =
        Receive("From: bob@example.org\r\nSubject: Files\r\nMIME-Version: 1.0\r\n"
                "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
                "--XX\r\nContent-Type: text/plain\r\n\r\nSee the attached Report.DOC please.\r\n"
                "--XX\r\nContent-Type: application/msword; name=\"report.doc\"\r\n"
                "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"report.doc\"\r\n\r\n"
                "aGVsbG8gcmVwb3J0\r\n--XX--\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pMulti, messageKindMail));
    auto* pView = dynamic_cast<CMailReceivedView*>(FindMessageFrame(FALSE, messageKindMail)->GetMessageView());
    ASSERT_NE(nullptr, pView);
    struct Case {
        const char* selection;
        int part;
    } cases[] = {{"  the attached Report.DOC please ", 1}, {"report", -1}, {"   ", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(pView->FindPartNamedIn(c.selection), c.part) << c.selection;

    // Through the command: the saved file holds the decoded part.
    const std::string target = m_dir.path() + "/saved.doc";
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(target.c_str());
        return IDOK;
    });
    auto* pBody = static_cast<CEdit*>(pView->GetDlgItem(IDC_MSG_BODY));
    GetWidget(FindMessageFrame(FALSE, messageKindMail))->activateWindow();
    pBody->SetFocus();
    RunEventsUntil([&] { return CWnd::GetFocus() == pBody; }, 2000);
    ASSERT_EQ(CWnd::GetFocus(), pBody);
    const int nAt = pView->m_strBody.Find("Report");
    ASSERT_GE(nAt, 0);
    pBody->SetSel(nAt, nAt + 10);
    pView->SendMessage(WM_COMMAND, ID_MSG_SAVE_SELECTED_PART);
    EXPECT_EQ(ReadAll(target), "hello report");

    CMsgHeader* pSingle = Receive("From: bob@example.org\r\n\r\nreport.doc is here\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pSingle, messageKindMail));
    EXPECT_EQ(pView->FindPartNamedIn("report.doc"), -1);
}

// A message with a binary attachment, a text one and a part without a name.
std::string MultipartWithFiles(const std::string& binaryBase64)
{
    return "From: bob@example.org\r\nSubject: Files\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
           "--XX\r\nContent-Type: text/plain\r\n\r\nTwo files.\r\n"
           "--XX\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
           "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"data.bin\"\r\n\r\n" +
           binaryBase64 +
           "\r\n--XX\r\nContent-Type: text/plain; name=\"notes.txt\"\r\nContent-Transfer-Encoding: 7bit\r\n"
           "Content-Disposition: attachment; filename=\"notes.txt\"\r\n\r\nsome notes\r\n"
           "--XX\r\nContent-Type: text/plain\r\n\r\nunnamed\r\n--XX--\r\n";
}

// The files of a message as its attachments dialog finds them in the store.
void FindFiles(CMsgHeader* p, CDMFolder* pStore)
{
    CStringArray names;
    p->ScanAttachments(names, pStore->GetBodyPath());
}

// The names of the files the message keeps attached, in their order.
std::vector<std::string> AttachedNames(const CMsgHeader* p)
{
    std::vector<std::string> names;
    for (int i = 0; i < p->m_attachmentNames.GetSize(); ++i)
        names.push_back(p->m_attachmentNames[i].str());
    return names;
}

// Save Attachments in the reading window: the files it lists, the first of
// them saved as target.
std::vector<std::string> SaveFirstListedFile(CModalResponder& responder, CView* pView, const std::string& target)
{
    std::vector<std::string> rows;
    AnswerSaveFirstListedFile(responder, target, rows);
    pView->SendMessage(WM_COMMAND, ID_MSG_SAVE_ATTACHMENTS);
    return rows;
}

TEST_F(MessageWindows, SaveAttachmentsListsNamedPartsAndSavesThemByteForByte)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    CMsgHeader* pMulti = Receive(MultipartWithFiles(EncodeBase64(bytes, 76)));
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pMulti, messageKindMail));
    auto* pView = dynamic_cast<CMailReceivedView*>(FindMessageFrame(FALSE, messageKindMail)->GetMessageView());
    ASSERT_NE(nullptr, pView);
    EXPECT_GE(pView->CountParts(), 2);

    const std::string target = m_dir.path() + "/out.bin";
    std::vector<std::string> rows;
    std::string caption;
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        CString s;
        pDlg->GetWindowText(s);
        caption = s.str();
        auto* pList = static_cast<CListBox*>(pDlg->GetDlgItem(IDC_ATTACH_LIST));
        rows = ListBoxRows(pList);
        EXPECT_FALSE(pDlg->GetDlgItem(IDC_ATTACH_ADD_FILE)->IsWindowEnabled());
        EXPECT_TRUE(pDlg->GetDlgItem(IDC_ATTACH_SAVE_AS)->IsWindowEnabled());
        // The base64 part cannot be shown.
        pList->SetCurSel(0);
        pDlg->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_ATTACH_LIST), WORD(LBN_DBLCLK)),
                          reinterpret_cast<LPARAM>(pList->m_hWnd));
        // Saved: the decoded bytes.
        m_responder.AnswerDialog([&](CWnd* pSave) {
            static_cast<CFileDialog*>(pSave)->Choose(target.c_str());
            return IDOK;
        });
        pDlg->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_ATTACH_SAVE_AS), WORD(BN_CLICKED)), 0);
        return IDCANCEL;
    });
    pView->SendMessage(WM_COMMAND, ID_MSG_SAVE_ATTACHMENTS);
    EXPECT_EQ(caption, "Save Attachments");
    // A part without a name is listed under the parser's name for it.
    EXPECT_EQ(rows, (std::vector<std::string>{"data.bin", "No name was provided", "notes.txt"}));
    ASSERT_FALSE(m_responder.Asked().empty());
    bool bWarned = false;
    for (const ModalQuestion& q : m_responder.Asked())
        bWarned = bWarned || q.text.starts_with("Mail cannot display this file.");
    EXPECT_TRUE(bWarned);
    EXPECT_EQ(ReadAll(target), bytes);

    // One record only: nothing to choose from.
    CMsgHeader* pPlain = Receive("From: bob@example.org\r\n\r\nHi\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pPlain, messageKindMail));
    EXPECT_LT(pView->CountParts(), 2);
}

// A message of the older encoded form that is one file and no text: the
// reading window's Save Attachments lists it and saves it, and Ctrl+A on its
// name in the text saves it too.
TEST_F(MessageWindows, TheOnlyFileOfAnEncodedMessageIsSaved)
{
    CMsgHeader* pFile = Receive("From: bob@example.org\r\nSubject: A file\r\nEncoding: 4 uuencode\r\n\r\n"
                                "begin 644 hello.txt\r\n4:&5L;&\\@9G)O;2!T:&4@9FEL90H \r\n`\r\nend\r\n.\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pFile, messageKindMail));
    auto* pView = dynamic_cast<CMailReceivedView*>(FindMessageFrame(FALSE, messageKindMail)->GetMessageView());
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(pView->FindPartNamedIn("the file hello.txt"), 0);

    const std::string target = m_dir.path() + "/hello-saved.txt";
    const std::vector<std::string> rows = SaveFirstListedFile(m_responder, pView, target);
    EXPECT_EQ(rows, std::vector<std::string>{"hello.txt"});
    EXPECT_EQ(ReadAll(target), "hello from the file\n");

    const std::string again = m_dir.path() + "/hello-again.txt";
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(again.c_str());
        return IDOK;
    });
    auto* pBody = static_cast<CEdit*>(pView->GetDlgItem(IDC_MSG_BODY));
    GetWidget(FindMessageFrame(FALSE, messageKindMail))->activateWindow();
    pBody->SetFocus();
    RunEventsUntil([&] { return CWnd::GetFocus() == pBody; }, 2000);
    ASSERT_EQ(CWnd::GetFocus(), pBody);
    const int nAt = pView->m_strBody.Find("hello.txt");
    ASSERT_GE(nAt, 0) << pView->m_strBody.str();
    pBody->SetSel(nAt, nAt + 9);
    pView->SendMessage(WM_COMMAND, ID_MSG_SAVE_SELECTED_PART);
    EXPECT_EQ(ReadAll(again), "hello from the file\n");
}

TEST_F(MessageWindows, AddingModeListsForwardedPartsAndAddedFilesOnce)
{
    CMsgHeader* pMulti = Receive(MultipartWithFiles("aGVsbG8="));
    FindFiles(pMulti, m_pStore);
    const std::string added = m_dir.path() + "/letter.txt";
    const std::string other = m_dir.path() + "/other.txt";
    std::ofstream(added) << "x";
    std::ofstream(other) << "y";
    pMulti->m_attachmentNames.Add(added.c_str());

    const std::vector<std::string> rows = AddThroughDialog(pMulti, {added, other});
    // The list sorts without regard to case.
    EXPECT_EQ(rows, (std::vector<std::string>{added, other, "data.bin", "No name was provided", "notes.txt"}));
    // OK keeps every row in list order: the forwarded files stay attached.
    EXPECT_EQ(AttachedNames(pMulti), rows);
}

// A file is listed once by its exact path: one whose path begins another's,
// or differs from it only in case, is a file of its own and stays attached
// through the dialog's OK.
TEST_F(MessageWindows, AddingModeKeepsFilesWhoseNamesDifferInCaseOrEnd)
{
    CMsgHeader* pMulti = Receive(MultipartWithFiles("aGVsbG8="));
    FindFiles(pMulti, m_pStore);
    const std::string stem = m_dir.path() + "/letter";
    const std::string full = m_dir.path() + "/letter.txt";
    const std::string upper = m_dir.path() + "/Letter.txt";
    for (const std::string& path : {stem, full, upper})
        std::ofstream(path) << path;
    pMulti->m_attachmentNames.Add(full.c_str());
    pMulti->m_attachmentNames.Add(stem.c_str());

    const std::vector<std::string> rows = AddThroughDialog(pMulti, {upper});
    for (const std::string& path : {stem, full, upper})
        EXPECT_EQ(std::count(rows.begin(), rows.end(), path), 1) << path;
    EXPECT_EQ(AttachedNames(pMulti), rows);
}

TEST_F(MessageWindows, ReadingScreenshot)
{
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
    // The program's look: its dialog font, colours and style.
    ApplyClassicLook();
    CMsgHeader* pMulti = Receive(
        "From: Bob Dobbs <bob@example.org>\r\nTo: alice@example.org\r\nDate: Mon, 14 Dec 2026 09:12:00 +0000\r\n"
        "Subject: The quarterly figures\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
        "--XX\r\nContent-Type: text/plain\r\n\r\nAlice,\r\n\r\nThe figures are in report.doc, the notes in "
        "notes.txt.\r\n\r\nBob\r\n"
        "--XX\r\nContent-Type: application/msword; name=\"report.doc\"\r\nContent-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"report.doc\"\r\n\r\naGVsbG8gcmVwb3J0\r\n"
        "--XX\r\nContent-Type: text/plain; name=\"notes.txt\"\r\nContent-Disposition: attachment; "
        "filename=\"notes.txt\"\r\n\r\nsome notes\r\n--XX--\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pMulti, messageKindMail));
    CMailBodyFrame* pFrame = FindMessageFrame(FALSE, messageKindMail);
    pFrame->MoveWindow(0, 0, 620, 440);
    RunEventsFor(400);
    EXPECT_TRUE(GetWidget(pFrame)->grab().toImage().save(QString(shots) + "/mail-read.png"));
    // Its Mail menu, dropped down under the menu bar.
    auto* pBar = GetWidget(pFrame)->findChild<QMenuBar*>();
    ASSERT_NE(pBar, nullptr);
    QMenu* pMailMenu = nullptr;
    for (QAction* pAction : pBar->actions())
        if (pAction->text() == "&Mail")
            pMailMenu = pAction->menu();
    ASSERT_NE(pMailMenu, nullptr);
    pMailMenu->popup(GetWidget(pFrame)->mapToGlobal(QPoint(90, 20)));
    RunEventsFor(300);
    EXPECT_TRUE(pMailMenu->grab().toImage().save(QString(shots) + "/mail-read-menu.png"));
    pMailMenu->hide();
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        RunEventsFor(300);
        EXPECT_TRUE(GetWidget(pDlg)->grab().toImage().save(QString(shots) + "/attachments.png"));
        return IDCANCEL;
    });
    pFrame->GetMessageView()->SendMessage(WM_COMMAND, ID_MSG_SAVE_ATTACHMENTS);
}

// A message of the older encoded form (RFC 1505): a line of text, then a
// uuencoded greeting file, as the "Encoding" field counts them.
const char kEncodedForm[] =
    "From: Bob Dobbs <bob@example.org>\r\nTo: alice@example.org\r\nDate: Mon, 14 Dec 2026 09:12:00 +0000\r\n"
    "Subject: The greeting file\r\nEncoding: 1 text, 4 uuencode\r\n\r\n"
    "Alice, the greeting is in hello.txt.\r\n\r\n"
    "begin 644 hello.txt\r\n-:&5L;&\\L('=O<FQD\"@  \r\n`\r\nend\r\n";

TEST_F(MessageWindows, TheOlderEncodedFormShowsItsTextAndSavesItsFile)
{
    CMsgHeader* pMessage = Receive(kEncodedForm);
    // Marked in the list, and the mark keeps its word.
    EXPECT_EQ(pMessage->m_nAttachmentFlag, 1);
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pMessage, messageKindMail));
    CMailBodyFrame* pFrame = FindMessageFrame(FALSE, messageKindMail);
    auto* pView = dynamic_cast<CMailReceivedView*>(pFrame->GetMessageView());
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(Text(pView, IDC_MSG_BODY).str(),
              "Alice, the greeting is in hello.txt.\r\n\r\n[[attachment: hello.txt]]\r\n\r\n");

    CCmdUI probe;
    probe.m_nID = ID_MSG_SAVE_ATTACHMENTS;
    probe.DoUpdate(pView, FALSE);
    EXPECT_TRUE(probe.m_bEnabled);

    const std::string target = m_dir.path() + "/hello.txt";
    const std::vector<std::string> rows = SaveFirstListedFile(m_responder, pView, target);
    EXPECT_EQ(rows, std::vector<std::string>{"hello.txt"});
    EXPECT_EQ(ReadAll(target), "hello, world\n");
}

TEST_F(MessageWindows, EncodedFormScreenshot)
{
    const QByteArray shots = qgetenv("VELNARO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "no VELNARO_SCREENSHOT_DIR";
    ApplyClassicLook();
    ASSERT_EQ(1, OpenMessageReader(&m_owner, Receive(kEncodedForm), messageKindMail));
    CMailBodyFrame* pFrame = FindMessageFrame(FALSE, messageKindMail);
    pFrame->MoveWindow(0, 0, 620, 440);
    RunEventsFor(400);
    EXPECT_TRUE(GetWidget(pFrame)->grab().toImage().save(QString(shots) + "/mail-read-encoded.png"));
}

// The mail layer's spell check, as start-up registers it.
class CSpellingServices : public IMailServices {
public:
    int SpellCheckText(CString& rText, CWnd* pParent, BOOL bForce) override
    {
        return ::SpellCheckText(rText, pParent, bForce);
    }
};

TEST_F(MessageWindows, F7ChecksTheWholeBodyAndSaysWhenDone)
{
    CSpellingServices services;
    RegisterMailServices(&services);
    CMsgHeader fresh;
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &fresh, composeNew, messageKindMail));
    CMailComposeView* pView = ComposeView();
    ASSERT_NE(nullptr, pView);
    Type(pView, IDC_MSG_BODY, "See http://example.org teh end");
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        CString s;
        pDlg->GetDlgItemText(IDC_SPELL_WORD, s);
        EXPECT_EQ(s.str(), "teh");
        pDlg->SetDlgItemText(IDC_SPELL_REPLACEMENT, "the");
        static_cast<CDialog*>(pDlg)->OnOK();
        return IDOK;
    });
    m_responder.Answer(IDOK);
    pView->SendMessage(WM_COMMAND, ID_MSG_SPELL_CHECK);
    EXPECT_EQ(Text(pView, IDC_MSG_BODY).str(), "See http://example.org the end");
    EXPECT_EQ(1, pView->m_bChanged);
    ASSERT_FALSE(m_responder.Asked().empty());
    EXPECT_EQ(m_responder.Asked().back().text, "Spell checking is complete.");
    pView->m_bChanged = 0;
    RegisterMailServices(nullptr);
}

// ---- printing ------------------------------------------------------------------

namespace {

bool RunTool(const QString& program, const QStringList& args, std::string& out)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    out = p.readAllStandardOutput().toStdString();
    return true;
}

// A picture of a page standing in for a printer of the given resolution.
struct PaperPage {
    PaperPage(const CRect& rcInches100, int nDpi)
        : image(rcInches100.Width() * nDpi / 100, rcInches100.Height() * nDpi / 100, QImage::Format_RGB32)
    {
        image.setDotsPerMeterX(int(nDpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(int(nDpi / 0.0254 + 0.5));
        image.fill(Qt::white);
        EXPECT_TRUE(AttachDevice(dc, &image));
        dc.m_bPrinting = TRUE;
    }
    ~PaperPage() { dc.Detach(); }
    QImage image;
    CDC dc;
};

std::string NumberedLines(int nFirst, int nLast)
{
    std::string s;
    char line[32];
    for (int i = nFirst; i <= nLast; ++i) {
        std::snprintf(line, sizeof line, "Body line %03d\r\n", i);
        s += line;
    }
    return s;
}

}  // namespace

TEST(MessagePrinting, PageGeometryAndPagingOnAPicture)
{
    RegisterVelnaroResources();
    // Letter paper at 300 dots per inch.
    PaperPage page(CRect(0, 0, 850, 1100), 300);
    const MessagePageGeometry g = GetMessagePageGeometry(&page.dc);
    EXPECT_EQ(g.left, 150);
    EXPECT_EQ(g.right, 2550 - 150);
    EXPECT_EQ(g.top, 300);
    EXPECT_EQ(g.bottom, 3300 - 300);
    EXPECT_EQ(g.s, 48);

    const PrintedField fields[] = {{"To:", "bob@example.org"}, {"cc:", ""}, {"Subject:", "Paging"}};
    const CString strBody = NumberedLines(1, 200).c_str();
    MessagePrintState state;
    state.bMorePages = 1;
    std::vector<int> offsets;
    for (state.nCurPage = 1; state.bMorePages == 1 && state.nCurPage < 10; ++state.nCurPage) {
        DrawMessagePage(&page.dc, state, "Alice Liddell", fields, 3, strBody, "Paging");
        offsets.push_back(state.nPrintOffset);
    }
    // Every page ends after a whole line; the last resets the offset.
    ASSERT_GE(offsets.size(), 3u);
    EXPECT_EQ(offsets.back(), 0);
    EXPECT_EQ(offsets[0] % 15, 0);
    EXPECT_EQ(offsets[1] % 15, 0);
    // Page 1 holds the header block, so fewer lines than page 2.
    EXPECT_LT(offsets[0], offsets[1] - offsets[0]);

    // A page too short for a single line ends the job at once.
    PaperPage stub(CRect(0, 0, 850, 250), 300);
    MessagePrintState stubState;
    stubState.bMorePages = 1;
    stubState.nCurPage = 1;
    DrawMessagePage(&stub.dc, stubState, "Alice Liddell", fields, 3, strBody, "Paging");
    EXPECT_EQ(stubState.bMorePages, 0);
    EXPECT_EQ(stubState.nPrintOffset, 0);
}

// A page of a long header lays out what the page holds: the field goes on
// from where the last page left it, and the footer carries no more of the
// subject than its line shows. Each page is recorded, and the records
// together stay in proportion to the text, not to the pages times the text.
TEST(MessagePrinting, EachPageLaysOutWhatItHoldsNotTheWholeField)
{
    RegisterVelnaroResources();
    std::string words;
    for (int i = 1; i <= 12000; ++i)
        words += "topic" + std::to_string(i) + " ";
    const CString strLong = words.c_str();
    for (int nField : {1, 2}) {
        SCOPED_TRACE(nField == 1 ? "To" : "Subject");
        const PrintedField fields[] = {{"To:", nField == 1 ? strLong : CString("bob@example.org")},
                                       {"Subject:", nField == 2 ? strLong : CString("Short")}};
        MessagePrintState state;
        state.bMorePages = 1;
        size_t nRecorded = 0;
        int nPages = 0;
        for (state.nCurPage = 1; state.bMorePages == 1 && state.nCurPage < 1000; ++state.nCurPage, ++nPages) {
            QPicture picture;
            picture.setBoundingRect(QRect(0, 0, 816, 1056));
            CDC dc;
            ASSERT_TRUE(AttachDevice(dc, &picture));
            dc.m_bPrinting = TRUE;
            DrawMessagePage(&dc, state, "Alice Liddell", fields, 2, "The body.", fields[1].strValue);
            dc.Detach();
            nRecorded += size_t(picture.size());
        }
        EXPECT_GT(nPages, 10);
        EXPECT_EQ(state.bMorePages, 0);
        EXPECT_LT(nRecorded, 8 * words.size() + size_t(nPages) * 8000) << nPages << " pages";
    }
}

TEST_F(MessageWindows, AMessagePrintsToAThreePagePdf)
{
    QTemporaryDir dir;
    const CString path = (dir.path() + "/message.pdf").toUtf8().constData();
    CPrintDialog probe(FALSE);
    probe.PrintToFile(path);
    const CRect rcPaper = probe.GetPrintableRect(100, 100);  // hundredths of an inch
    ASSERT_GT(rcPaper.Height(), 500);

    // Lines on the first and on later pages, from a dry run on the same
    // paper: the message ends halfway down the third page.
    const int nLineLength = 15;
    int nFirstLines = 0, nLaterLines = 0;
    {
        PaperPage paper(rcPaper, 300);
        const PrintedField fields[] = {{"From:", "bob@example.org"},
                                       {"Sent:", "Mon, 14 Dec 2026 10:00:00 +0000"},
                                       {"To:", "alice@example.org"},
                                       {"cc:", ""},
                                       {"Subject:", "Three pages"}};
        const CString strLong = NumberedLines(1, 999).c_str();
        MessagePrintState dry;
        dry.bMorePages = 1;
        dry.nCurPage = 1;
        DrawMessagePage(&paper.dc, dry, "Alice Liddell", fields, 5, strLong, "Three pages");
        nFirstLines = dry.nPrintOffset / nLineLength;
        dry.nCurPage = 2;
        DrawMessagePage(&paper.dc, dry, "Alice Liddell", fields, 5, strLong, "Three pages");
        nLaterLines = dry.nPrintOffset / nLineLength - nFirstLines;
    }
    ASSERT_GT(nFirstLines, 10);
    const int nLines = nFirstLines + nLaterLines + nLaterLines / 2;

    CMsgHeader* pMessage = Receive("From: bob@example.org\r\nTo: alice@example.org\r\n"
                                   "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\nSubject: Three pages\r\n\r\n" +
                                   NumberedLines(1, nLines));
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pMessage, messageKindMail));
    auto* pView = dynamic_cast<CMailReceivedView*>(FindMessageFrame(FALSE, messageKindMail)->GetMessageView());
    ASSERT_NE(nullptr, pView);
    PrintToFile(pView, path);

    std::string info;
    ASSERT_TRUE(RunTool("pdfinfo", {QString::fromUtf8(path.c_str())}, info));
    EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
    std::string text;
    ASSERT_TRUE(RunTool("pdftotext", {"-layout", QString::fromUtf8(path.c_str()), "-"}, text));
    std::vector<std::string> pages;
    for (size_t at = 0, ff; at < text.size(); at = ff + 1) {
        ff = text.find('\f', at);
        if (ff == std::string::npos)
            ff = text.size();
        pages.push_back(text.substr(at, ff - at));
    }
    ASSERT_GE(pages.size(), 3u) << text;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const std::string& t = pages[size_t(i)];
        EXPECT_NE(t.find("Alice Liddell"), std::string::npos);
        EXPECT_NE(t.find("Page " + std::to_string(i + 1) + " - Three pages"), std::string::npos) << t;
        EXPECT_EQ(t.find("From:") != std::string::npos, i == 0);
        EXPECT_EQ(t.find("bob@example.org") != std::string::npos, i == 0);
        EXPECT_EQ(t.find("Sent:") != std::string::npos, i == 0);
    }
    // The whole body, each line once, in order.
    size_t at = 0;
    for (int i = 1; i <= nLines; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "Body line %03d", i);
        const size_t next = text.find(line, at);
        ASSERT_NE(next, std::string::npos) << line;
        EXPECT_EQ(text.find(line, next + 1), std::string::npos) << line;
        at = next;
    }
}

// A header block longer than a page: the addresses go on on the next page,
// then cc, Subject and the body, all of them; the page prints the whole
// field, not the part the window paints.
TEST_F(MessageWindows, AHeaderBlockLongerThanAPageGoesOnOverThePagesAndTheBodyFollows)
{
    QTemporaryDir dir;
    const CString path = (dir.path() + "/addresses.pdf").toUtf8().constData();
    std::string to;
    for (int i = 1; i <= 250; ++i) {
        char address[40];
        std::snprintf(address, sizeof address, "%sreader%03d@example.org", i > 1 ? ", " : "", i);
        to += address;
    }
    ASSERT_GT(to.size(), size_t(CMsgHeader::kLongestShownField));
    CMsgHeader* pMessage = Receive("From: bob@example.org\r\nTo: " + to +
                                   "\r\ncc: carol@example.org\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n"
                                   "Subject: To everyone\r\n\r\nThe body comes last.\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pMessage, messageKindMail));
    auto* pView = dynamic_cast<CMailReceivedView*>(FindMessageFrame(FALSE, messageKindMail)->GetMessageView());
    ASSERT_NE(nullptr, pView);
    PrintToFile(pView, path);

    std::string text;
    ASSERT_TRUE(RunTool("pdftotext", {"-layout", QString::fromUtf8(path.c_str()), "-"}, text));
    std::vector<std::string> pages;
    for (size_t at = 0, ff; at < text.size(); at = ff + 1) {
        ff = text.find('\f', at);
        if (ff == std::string::npos)
            break;
        pages.push_back(text.substr(at, ff - at));
    }
    ASSERT_GE(pages.size(), 2u) << text;
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_NE(pages[i].find("Page " + std::to_string(i + 1) + " - To everyone"), std::string::npos) << pages[i];
        EXPECT_EQ(pages[i].find("From:") != std::string::npos, i == 0);
    }
    // Every address once, in order, then the rest of the block and the body.
    size_t at = 0;
    for (int i = 1; i <= 250; ++i) {
        char address[32];
        std::snprintf(address, sizeof address, "reader%03d@example.org", i);
        const size_t next = text.find(address, at);
        ASSERT_NE(next, std::string::npos) << address << "\n" << text;
        EXPECT_EQ(text.find(address, next + 1), std::string::npos) << address;
        at = next;
    }
    for (const char* s : {"cc:", "carol@example.org", "Subject:", "To everyone", "The body comes last."}) {
        const size_t next = text.find(s, at);
        ASSERT_NE(next, std::string::npos) << s << "\n" << text;
        at = next;
    }
}

// Print to a file cancelled in the printing dialog at its second page: no
// file that looks whole is left (none at all, nor a part of one), and a
// file that had the name before keeps what it held. The same print run to
// its end puts every page in the file.
TEST_F(MessageWindows, APrintToAFileCancelledLeavesNoFileThatLooksWhole)
{
    QTemporaryDir dir;
    CMsgHeader* pMessage = Receive("From: bob@example.org\r\nTo: alice@example.org\r\n"
                                   "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\nSubject: Many pages\r\n\r\n" +
                                   NumberedLines(1, 600));
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pMessage, messageKindMail));
    auto* pView = dynamic_cast<CMailReceivedView*>(FindMessageFrame(FALSE, messageKindMail)->GetMessageView());
    ASSERT_NE(nullptr, pView);
    // Cancel, once the printing dialog shows the second page.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowTitle() != "Printing")
                continue;
            for (QLabel* label : w->findChildren<QLabel*>())
                if (label->text() == "Page 2")
                    for (QPushButton* button : w->findChildren<QPushButton*>())
                        if (button->text() == "Cancel") {
                            user.stop();
                            button->click();
                            return;
                        }
        }
    });
    const auto CancelAtPageTwo = [&] { user.start(0); };
    const auto Entries = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString(); };

    const QString fresh = dir.path() + "/fresh.pdf";
    CancelAtPageTwo();
    PrintToFile(pView, fresh.toUtf8().constData());
    EXPECT_EQ(Entries(), "") << "a cancelled print to a new file leaves nothing";

    const QString earlier = dir.path() + "/earlier.pdf";
    {
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("what the file held");
    }
    CancelAtPageTwo();
    PrintToFile(pView, earlier.toUtf8().constData());
    EXPECT_EQ(Entries(), "earlier.pdf");
    {
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == "what the file held") << "the earlier file was replaced";
    }

    PrintToFile(pView, earlier.toUtf8().constData());
    EXPECT_EQ(Entries(), "earlier.pdf");
    std::string info;
    ASSERT_TRUE(RunTool("pdfinfo", {earlier}, info));
    EXPECT_EQ(info.find("Pages:           1\n"), std::string::npos) << info;
    std::string text;
    ASSERT_TRUE(RunTool("pdftotext", {earlier, "-"}, text));
    EXPECT_NE(text.find("Body line 600"), std::string::npos);
}

// A subject longer than many pages prints whole in the header block, once;
// each page's footer carries only what its line can show, so a page costs
// what it holds, not the whole subject again.
TEST_F(MessageWindows, ALongSubjectPrintsOnceAndEachFooterOnlyWhatItsLineShows)
{
    QTemporaryDir dir;
    const CString path = (dir.path() + "/subject.pdf").toUtf8().constData();
    std::string subject;
    for (int i = 1; i <= 12000; ++i)
        subject += "topic" + std::to_string(i) + " ";
    subject += "lastword";
    CMsgHeader* pMessage = Receive("From: bob@example.org\r\nTo: alice@example.org\r\nSubject: " + subject +
                                   "\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n\r\nThe body.\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pMessage, messageKindMail));
    auto* pView = dynamic_cast<CMailReceivedView*>(FindMessageFrame(FALSE, messageKindMail)->GetMessageView());
    ASSERT_NE(nullptr, pView);
    PrintToFile(pView, path);

    std::string text;
    ASSERT_TRUE(RunTool("pdftotext", {QString::fromUtf8(path.c_str()), "-"}, text));
    const auto nPages = std::count(text.begin(), text.end(), '\f');
    ASSERT_GE(nPages, 10) << text.substr(0, 2000);
    // The subject once, and no more of it per page than a line holds.
    EXPECT_LT(text.size(), subject.size() + size_t(nPages) * 400) << nPages;
    size_t at = 0;
    for (const char* s : {"topic1 ", "topic6000 ", "topic12000 ", "lastword", "The body."}) {
        const size_t next = text.find(s, at);
        ASSERT_NE(next, std::string::npos) << s;
        at = next;
    }
    EXPECT_NE(text.find("Page " + std::to_string(nPages) + " - topic1 topic2"), std::string::npos);
}

TEST_F(MessageWindows, TheComposeWindowPrintsItsRecipientsAndSubject)
{
    QTemporaryDir dir;
    const CString path = (dir.path() + "/compose.pdf").toUtf8().constData();
    CMsgHeader empty;
    ASSERT_EQ(1, OpenMessageComposer(&m_owner, &empty, composeNew, messageKindMail));
    CMailComposeView* pView = ComposeView();
    ASSERT_NE(nullptr, pView);
    Type(pView, IDC_MSG_TO, "carol@example.org");
    Type(pView, IDC_MSG_SUBJECT, "");
    Type(pView, IDC_MSG_BODY, "A short note.");
    PrintToFile(pView, path);
    std::string text;
    ASSERT_TRUE(RunTool("pdftotext", {QString::fromUtf8(path.c_str()), "-"}, text));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << text;
    for (const char* s : {"Alice Liddell", "To:", "carol@example.org", "Subject:", "A short note.", "Page 1 -"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(text.find("From:"), std::string::npos);
}

// ---- the reading view's own commands ---------------------------------------------

TEST_F(MessageWindows, BlockedSendersAndRecipientsAreNotShown)
{
    TestFilterUser user;
    user.m_user.m_bFilterOn = TRUE;
    user.m_user.m_nScreening = 2;
    ContentFilter().SetUserAccess(&user);
    const CString strBase = (m_dir.path() + "/").c_str();
    {
        CCensoredList priv;
        priv.SetFilePath(strBase + kPrivateListFile);
        priv.Add(4, "mailto:spam@bad.com", 0);
        ASSERT_TRUE(priv.Save());
    }
    ContentFilter().BuildLists(strBase);

    struct Case {
        const char* head;
        int shown;
    } cases[] = {
        {"From: Nice Name <SPAM@bad.com>\r\nTo: alice@example.org\r\n", 0},
        {"Sender: spam@bad.com\r\nFrom: friend@good.com\r\n", 0},
        {"From: friend@good.com\r\nTo: spam@bad.com\r\n", 0},
        // A "Sender" field, which any sender may add, hides no "From".
        {"Sender: friend@good.com\r\nFrom: spam@bad.com\r\n", 0},
        {"Sender: friend@good.com\r\nFrom: friend@good.com\r\n", 1},
    };
    // The filter switch arms the page labels' check only: the sender is
    // checked with it off too.
    for (const Case& c : cases)
        for (BOOL bFilterOn : {TRUE, FALSE}) {
            SCOPED_TRACE(c.head);
            SCOPED_TRACE(bFilterOn ? "switch on" : "switch off");
            user.m_user.m_bFilterOn = bFilterOn;
            const size_t nAsked = m_responder.Asked().size();
            CMsgHeader* p = Receive(std::string(c.head) + "Subject: Offer\r\n\r\nBuy now.\r\n");
            EXPECT_EQ(OpenMessageReader(&m_owner, p, messageKindMail), c.shown);
            CMailBodyFrame* pFrame = FindMessageFrame(FALSE, messageKindMail);
            if (!c.shown) {
                // Not shown, and the window made for it is gone again.
                EXPECT_EQ(pFrame, nullptr);
                ASSERT_EQ(m_responder.Asked().size(), nAsked + 1);
                EXPECT_EQ(m_responder.Asked().back().text, filtertexts::kMailCensored);
            } else {
                ASSERT_NE(pFrame, nullptr);
                auto* pView = dynamic_cast<CMailReceivedView*>(pFrame->GetMessageView());
                EXPECT_NE(pView->m_strBody.Find("Buy now."), -1);
                pFrame->DestroyWindow();
            }
        }
    ContentFilter().DeleteLists();
    m_filterUser.Register();
}

TEST_F(MessageWindows, SaveAsWritesTheShownTextAndLeavesTheStoredMessageAlone)
{
    CMsgHeader* p = Receive("From: bob@example.org\r\nTo: alice@example.org\r\ncc: \r\nSubject: Minutes\r\n\r\n"
                            "First line\r\nSecond line\r\n");
    const std::string storedBefore = ReadAll(std::filesystem::path(m_pStore->GetBodyPath().str()));
    ASSERT_EQ(1, OpenMessageReader(&m_owner, p, messageKindMail));
    auto* pView = dynamic_cast<CMailReceivedView*>(FindMessageFrame(FALSE, messageKindMail)->GetMessageView());
    ASSERT_NE(nullptr, pView);
    CWnd* pBody = pView->GetDlgItem(IDC_MSG_BODY);
    pBody->SetWindowText("First line\r\nEdited line\r\n");
    pView->SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_MSG_BODY), WORD(EN_CHANGE)),
                       reinterpret_cast<LPARAM>(pBody->m_hWnd));
    EXPECT_EQ(pView->m_bChanged, 1);

    const std::string target = m_dir.path() + "/minutes.dmm";
    std::string filter;
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        auto* pFile = static_cast<CFileDialog*>(pDlg);
        filter = pFile->m_ofn.lpstrFilter ? pFile->m_ofn.lpstrFilter : "";
        pFile->Choose(target.c_str());
        return IDOK;
    });
    pView->SendMessage(WM_COMMAND, ID_MSG_SAVE_AS);
    // The stored fields that have a value, then the text as shown.
    const std::string saved = ReadAll(target);
    EXPECT_TRUE(saved.starts_with("From: bob@example.org\r\nTo: alice@example.org\r\nSubject: Minutes\r\n")) << saved;
    EXPECT_EQ(saved.find("cc:"), std::string::npos) << saved;
    EXPECT_TRUE(saved.ends_with("\r\n\r\nFirst line\r\nEdited line\r\n")) << saved;
    EXPECT_NE(filter.find("Mail File (*.dmm)"), std::string::npos) << filter;
    // The stored message and its body file are as they were.
    EXPECT_EQ(ReadAll(std::filesystem::path(m_pStore->GetBodyPath().str())), storedBefore);
    CString strStored;
    p->GetBodyText(strStored, m_pStore->GetBodyPath());
    EXPECT_TRUE(strStored.str().starts_with("First line\r\nSecond line")) << strStored.str();

    // A text cut for the window is saved whole while it is not edited.
    std::string body;
    while (body.size() < 70000)
        body += std::string(70, 'w') + "\r\n";
    CMsgHeader* pLong = Receive("From: bob@example.org\r\nSubject: Long\r\n\r\n" + body);
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pLong, messageKindMail));
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(target.c_str());
        return IDOK;
    });
    pView->SendMessage(WM_COMMAND, ID_MSG_SAVE_AS);
    const std::string whole = ReadAll(target);
    EXPECT_TRUE(whole.ends_with("\r\n\r\n" + body)) << whole.size() << " " << whole.substr(whole.size() - 20);
    EXPECT_EQ(whole.find("<Mail Message too long>"), std::string::npos);

    // A MIME message is saved as the decoded text it shows: no field that
    // claims an encoding or parts the text no longer has.
    CMsgHeader* pMime = Receive("From: bob@example.org\r\nSubject: =?utf-8?Q?Gr=C3=BC=C3=9Fe?=\r\n"
                                "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                                "--b\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                "Content-Transfer-Encoding: quoted-printable\r\n\r\nK=C3=B6ln\r\n"
                                "--b\r\nContent-Type: application/pdf; name=\"r.pdf\"\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\nJVBERg==\r\n--b--\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pMime, messageKindMail));
    m_responder.AnswerDialog([&](CWnd* pDlg) {
        static_cast<CFileDialog*>(pDlg)->Choose(target.c_str());
        return IDOK;
    });
    pView->SendMessage(WM_COMMAND, ID_MSG_SAVE_AS);
    const std::string decoded = ReadAll(target);
    EXPECT_TRUE(decoded.starts_with("From: bob@example.org\r\nSubject: Gr\xfc\xdf"
                                    "e\r\n\r\nK\xf6ln"))
        << decoded;
    for (const char* psz : {"Mime-Version", "Content-", "--b", "JVBERg"})
        EXPECT_EQ(decoded.find(psz), std::string::npos) << psz;
}

TEST_F(MessageWindows, ReadingViewComposesRatesTheSenderAndFollowsTheWindowsSize)
{
    CMsgHeader* p = Receive("From: Bob <bob@example.org>\r\nTo: alice@example.org\r\nSubject: Hello\r\n\r\nHi\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, p, messageKindMail));
    CMailBodyFrame* pFrame = FindMessageFrame(FALSE, messageKindMail);
    auto* pView = dynamic_cast<CMailReceivedView*>(pFrame->GetMessageView());
    ASSERT_NE(nullptr, pView);

    // Rating is offered only while the user's content filter is on, and
    // only to an administrator: the list is every account's. Chosen anyway
    // by anyone else, it shows nothing.
    CCmdUI probe;
    probe.m_nID = ID_MAIL_RATE_SENDER;
    probe.DoUpdate(pView, FALSE);
    EXPECT_FALSE(probe.m_bEnabled);
    TestFilterUser user;
    user.m_user.m_bFilterOn = TRUE;
    ContentFilter().SetUserAccess(&user);
    probe.DoUpdate(pView, FALSE);
    EXPECT_TRUE(probe.m_bEnabled);
    m_user.m_bAdministrator = FALSE;
    probe.DoUpdate(pView, FALSE);
    EXPECT_FALSE(probe.m_bEnabled);
    CCmdUI windowProbe;
    windowProbe.m_nID = ID_MSG_RATE;
    windowProbe.DoUpdate(pFrame, FALSE);
    EXPECT_FALSE(windowProbe.m_bEnabled);
    const size_t nAsked = m_responder.Asked().size();
    pView->SendMessage(WM_COMMAND, ID_MAIL_RATE_SENDER);
    pFrame->SendMessage(WM_COMMAND, ID_MSG_RATE);
    EXPECT_EQ(m_responder.Asked().size(), nAsked);
    m_user.m_bAdministrator = TRUE;
    windowProbe.DoUpdate(pFrame, FALSE);
    EXPECT_TRUE(windowProbe.m_bEnabled);

    // Rating: "mailto:" and the sender's bare address; nothing after it
    // for a message without Sender and From.
    std::vector<std::string> rated;
    auto rate = [&](CWnd* pDlg) {
        if (auto* pRate = dynamic_cast<CRateURLDlg*>(pDlg))
            rated.push_back(pRate->m_strLocation.str());
        return IDCANCEL;
    };
    m_responder.AnswerDialog(rate);
    // From the window's own menu, as the user chooses it.
    CString strItem;
    ASSERT_NE(pFrame->GetMenu(), nullptr);
    ASSERT_GT(pFrame->GetMenu()->GetMenuString(ID_MAIL_RATE_SENDER, strItem, MF_BYCOMMAND), 0);
    EXPECT_EQ(strItem.str(), "&Wardlyne...");
    pFrame->SendMessage(WM_COMMAND, ID_MAIL_RATE_SENDER);
    CMsgHeader* pAnonymous = Receive("To: alice@example.org\r\nSubject: Who\r\n\r\n?\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, pAnonymous, messageKindMail));
    m_responder.AnswerDialog(rate);
    pView->SendMessage(WM_COMMAND, ID_MAIL_RATE_SENDER);
    EXPECT_EQ(rated, (std::vector<std::string>{"mailto:bob@example.org", "mailto:"}));
    m_filterUser.Register();

    // Compose: an empty mail message in the compose window.
    pView->SendMessage(WM_COMMAND, ID_MSG_NEW);
    CMailComposeView* pCompose = ComposeView();
    ASSERT_NE(nullptr, pCompose);
    EXPECT_TRUE(pCompose->m_strTo.IsEmpty());
    EXPECT_TRUE(pCompose->m_strSubject.IsEmpty());

    // The edits reach the window's right edge and the body fills the rest.
    for (int cx : {500, 800}) {
        pView->SendMessage(WM_SIZE, 0, MAKELPARAM(cx, 400));
        CRect rcFrom, rcBody;
        pView->GetDlgItem(IDC_MSG_FROM)->GetWindowRect(&rcFrom);
        pView->GetDlgItem(IDC_MSG_BODY)->GetWindowRect(&rcBody);
        pView->ScreenToClient(&rcFrom);
        pView->ScreenToClient(&rcBody);
        EXPECT_EQ(rcFrom.right, cx - DluToPixelsX(4));
        EXPECT_EQ(rcBody.left, 0);
        EXPECT_EQ(rcBody.right, cx);
        EXPECT_EQ(rcBody.bottom, 400);
    }
}

TEST_F(MessageWindows, AMessageTheStoreFreesIsForgottenByTheReadingWindow)
{
    CMsgHeader* p = Receive("From: bob@example.org\r\nSubject: Going\r\n\r\nSoon gone.\r\n");
    ASSERT_EQ(1, OpenMessageReader(&m_owner, p, messageKindMail));
    auto* pView = dynamic_cast<CMailReceivedView*>(FindMessageFrame(FALSE, messageKindMail)->GetMessageView());
    ASSERT_NE(nullptr, pView);
    ASSERT_EQ(pView->m_pHeader, p);
    CDMFolderEntry* pInbox = m_pStore->FindFolder(CDMFolder::idInbox);
    m_pStore->FreeMessage(pInbox, pInbox->GetMessageCount() - 1);
    EXPECT_EQ(pView->m_pHeader, nullptr);
    // The text stays, and the commands have no message to work on.
    EXPECT_NE(pView->m_strBody.Find("Soon gone."), -1);
    pView->SendMessage(WM_COMMAND, ID_MSG_SAVE_ATTACHMENTS);
    pView->SendMessage(WM_COMMAND, ID_MSG_REPLY);
}

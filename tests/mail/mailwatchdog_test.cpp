// The mail window's Outbox timer (4567) on the main frame's timer table: it
// watches a check the window asked for itself, warns once when no server
// answered, offers the Outbox when the check is over, and stops.
#include "mailwindow_support.h"

#include "core/prefsheet.h"
#include "core/timertable.h"
#include "mail/mailtransfers.h"
#include "support/testports.h"
#include "support/loopback.h"

#include <unistd.h>

namespace {

constexpr int kTimerTicks = 600;  // 30 seconds of 50 ms ticks

class MailWatchdog : public MailWindowTest {
protected:
    void SetUp() override
    {
        MailWindowTest::SetUp();
        g_pApp->GetUserPreferences()->m_mail.m_bCheckAutomatically = 1;
        SetFrameTimerTable(&m_table);
    }
    void TearDown() override
    {
        MailWindowTest::TearDown();
        SetFrameTimerTable(nullptr);
        ClearTestPortMaps();
    }
    void Tick(int n)
    {
        for (int i = 0; i < n; ++i)
            m_table.Tick();
    }
    LONG State() { return m_pFrame->GetTransfers()->GetState(); }

    CTimerTable m_table;
};

// A server that takes the connection and never greets: the check stays
// pending and the timer warns once, then is gone.
TEST_F(MailWatchdog, ACheckNoServerAnswersIsReportedOnce)
{
    unsigned short nPort = 0;
    const int s = ListenOnLoopback(4, nPort);
    SetTestPortMap(110, nPort);
    CModalResponder responder;
    ASSERT_TRUE(Open());
    RunEventsFor(50);
    EXPECT_EQ(State(), CMailTransfers::stateCheckPending);
    EXPECT_TRUE(m_pFrame->GetTransfers()->IsReceiving());

    Tick(kTimerTicks - 1);
    EXPECT_TRUE(responder.Asked().empty());
    Tick(1);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text, "You are not connect to your mail server. You may work offline or check "
                                         "your preferences and modem configuration to correct the problem");
    EXPECT_EQ(Status(), "Not connected to the mail server.");

    // Stopped: nothing more however long the server keeps quiet.
    Tick(3 * kTimerTicks);
    EXPECT_EQ(responder.Asked().size(), 1u);
    Close();
    ::close(s);
}

// A refused connection ends the check; the timer then offers the Outbox's
// unsent mail once and stops. The preferences ask for a check again.
TEST_F(MailWatchdog, AfterAFailedCheckTheTimerOffersTheOutbox)
{
    SetTestPortMap(110, UnusedLoopbackPort());
    CMsgHeader* pQueued = Add(CDMFolder::idOutbox, "joe@example.com", "waiting", "1 Jan 2001 10:00:00 +0000", 1);
    pQueued->m_nState = CMsgHeader::stateQueued;
    CModalResponder responder;
    responder.Answer(IDOK);  // the connection's error
    responder.Answer(IDNO);  // the Outbox offer
    ASSERT_TRUE(Open());
    ASSERT_TRUE(RunEventsUntil(
        [&] { return State() == CMailTransfers::stateIdle && !m_pFrame->GetTransfers()->IsReceiving(); }));
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text.find("You cannot connect to your mail server!"), 0u);

    Tick(kTimerTicks);
    ASSERT_EQ(responder.Asked().size(), 2u);
    EXPECT_EQ(responder.Asked()[1].text,
              "You have mail in your outbox that has not been sent. Do you want to send it now?");
    Tick(3 * kTimerTicks);
    EXPECT_EQ(responder.Asked().size(), 2u);

    responder.AnswerDialog([](CWnd* w) {
        static_cast<CPropertySheet*>(w)->PressButton(PSBTN_OK);
        return IDOK;
    });
    Command(ID_MAIL_PREFERENCES);
    EXPECT_EQ(State(), CMailTransfers::stateCheckPending);
    Close();
}

}  // namespace

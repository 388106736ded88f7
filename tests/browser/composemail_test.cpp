// Compose Mail from the browser window's four pop-up menus: the mail window
// is opened, brought to the front and asked for a new, empty message.
#include "browser/htmldocument.h"
#include "browser/htmlframe.h"
#include "browser/htmlview.h"
#include "core/appservices.h"
#include "core/velnaroapp.h"
#include "platform/tempdir.h"
#include "platform/ui/responder.h"
#include "platform/ui/uimsg.h"
#include "platform/ui/wndtable.h"
#include "resources/commands.h"
#include "resources/resources.h"
#include "resources/templates.h"
#include "support/pump.h"
#include "support/freshhome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The mail window as the browser sees it: it only counts its activations.
class CMailWindowStandIn : public CFrameWnd {
public:
    void ActivateFrame(int nCmdShow) override
    {
        ++nActivations;
        CFrameWnd::ActivateFrame(nCmdShow);
    }
    void PostNcDestroy() override {}
    int nActivations = 0;
};

class CComposeRecorder : public IMailServices {
public:
    void ComposeMessageTo(CFrameWnd* pMailFrame, LPCTSTR lpszTo) override
    {
        calls.emplace_back(pMailFrame, lpszTo ? lpszTo : "(null)");
    }
    std::vector<std::pair<CFrameWnd*, std::string>> calls;
};

TEST(BrowserComposeMail, EveryPopupOpensTheMailWindowWithAnEmptyMessage)
{
    RegisterVelnaroResources();
    CFreshHome home;
    CComposeRecorder mail;
    RegisterMailServices(&mail);
    CMailWindowStandIn mailFrame;
    ASSERT_TRUE(mailFrame.Create(nullptr, "Velnaro Mail"));
    g_pApp->SetToolWindow(CVelnaroApp::toolMail, nullptr, &mailFrame);

    auto* pDoc = new CHtmlDocument;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CHtmlView);
    ctx.m_pCurrentDoc = pDoc;
    auto* pFrame = new CHtmlFrame;
    ASSERT_TRUE(pFrame->LoadFrame(IDR_BROWSER, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx));
    pFrame->InitialUpdateFrame(pDoc, TRUE);
    const HWND hFrame = pFrame->m_hWnd;
    RunEventsFor(20);

    const UINT commands[] = {ID_HTML_COMPOSE_DOCUMENT, ID_HTML_COMPOSE_IMAGE, ID_HTML_COMPOSE_LINK,
                             ID_HTML_COMPOSE_MARKED};
    for (UINT nID : commands)
        pFrame->SendMessage(WM_COMMAND, nID, 0);
    ASSERT_EQ(mail.calls.size(), std::size(commands));
    for (const auto& [pTarget, strTo] : mail.calls) {
        EXPECT_EQ(pTarget, &mailFrame);
        EXPECT_EQ(strTo, "");
    }
    EXPECT_EQ(mailFrame.nActivations, int(std::size(commands)));

    // Without a mail window (no mail layer here) the user is told and
    // nothing is composed.
    g_pApp->SetToolWindow(CVelnaroApp::toolMail, nullptr, nullptr);
    mail.calls.clear();
    CModalResponder responder;
    pFrame->SendMessage(WM_COMMAND, ID_HTML_COMPOSE_DOCUMENT, 0);
    EXPECT_TRUE(mail.calls.empty());
    EXPECT_EQ(responder.Asked().size(), 1u);

    if (IsWindow(hFrame))
        pFrame->DestroyWindow();
    mailFrame.DestroyWindow();
    RegisterMailServices(nullptr);
}

}  // namespace

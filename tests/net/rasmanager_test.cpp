#include "net/rasmanager.h"

#include "net/appdata.h"
#include "nettest.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/regmsg.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd.h"
#include "support/pump.h"
#include "support/moduleoverrides.h"
#include "support/rasstandin.h"

#include <cstring>

using namespace nettest;

namespace {

class RasManager : public NetTest {
protected:
    // Must name the same file the manager uses, since tests write through one side and read
    // through the other.
    CString Pbk() const { return Base() + "Velnaro.pbk"; }
    RASENTRY Props(const char* name)
    {
        // RAS structures carry their own size, which the caller sets before the call; the rest is
        // zeroed so that no field holds stray data.
        RASENTRY e{};
        e.dwSize = sizeof e;
        DWORD cb = sizeof e;
        EXPECT_EQ(g_ras.RasGetEntryProperties(Pbk(), name, &e, &cb, nullptr, nullptr), 0u) << name;
        return e;
    }
    HRASCONN StartCall(const char* name)
    {
        RASDIALPARAMS p{};
        p.dwSize = sizeof p;
        std::strcpy(p.szEntryName, name);
        HRASCONN h = 0;
        // With a notifier given, RasDial returns at once and the call goes on in the background.
        // The 0 before it says that the notifier is a plain RasDialFunc, which is why IgnoreEvent
        // has that signature.
        EXPECT_EQ(g_ras.RasDial(nullptr, Pbk(), &p, 0, reinterpret_cast<void*>(&IgnoreEvent), &h), 0u);
        return h;
    }
    HRASCONN Connect(const char* name)
    {
        const HRASCONN h = StartCall(name);
        // Asks for the state again between events until the call is up. A step delay set too high
        // beforehand would make this wait fail.
        EXPECT_TRUE(RunEventsUntil([&] {
            RASCONNSTATUS st{};
            st.dwSize = sizeof st;
            return g_ras.RasGetConnectStatus(h, &st) == 0 && st.rasconnstate == RASCS_Connected;
        }));
        return h;
    }
    static void IgnoreEvent(UINT, RASCONNSTATE, DWORD) {}
};

TEST_F(RasManager, BindsAllFunctionsOrNone)
{
    {
        CRasManager m;
        EXPECT_TRUE(m.IsBound());
        EXPECT_EQ(m.GetDeviceCount(), 1);
    }
    // A null second member means the whole module is missing; otherwise the module is there and
    // lacks just that one function. Either way nothing may be bound.
    const struct {
        const char* module;
        const char* hidden;
    } cases[] = {{"RNAPH32.DLL", nullptr},
                 {"RASAPI32.DLL", nullptr},
                 {"RNAPH32.DLL", "XRasEnumLocations"},
                 {"RASAPI32.DLL", "RasGetErrorString"}};
    for (const auto& c : cases) {
        // Clears the previous case's override, so each manager meets exactly one fault.
        ResetModuleOverrides();
        if (c.hidden)
            SetModuleExportHidden(c.module, c.hidden, true);
        else
            SetModuleInstalled(c.module, false);
        CRasManager m;
        EXPECT_FALSE(m.IsBound()) << c.module << (c.hidden ? c.hidden : "");
        EXPECT_EQ(m.GetDeviceCount(), 0);
    }
    ResetModuleOverrides();
    // A missing modem is a different state from missing functions: binding succeeds, but there are
    // no devices and Dial stops with its own code.
    SetModemInstalled(false);
    CRasManager m;
    EXPECT_TRUE(m.IsBound());
    EXPECT_EQ(m.GetDeviceCount(), 0);
    EXPECT_EQ(m.Dial("Anything", "", ""), RASMGR_NODEVICE);
}

TEST(PhoneNumbers, SplitIntoAreaCodeAndLocalNumber)
{
    // Three leading digits become the area code when a separator or enough further digits follow:
    // "555.1234" splits, while the seven digits of "5551234" stay whole. A number starting with
    // "1-" is kept as typed, with no area code.
    const struct {
        const char* text;
        const char* local;
        const char* area;
    } cases[] = {
        {"(555) 123-4567", "123-4567", "555"},
        {"5551234567", "1234567", "555"},
        {"  555-123-4567", "123-4567", "555"},
        {"1-800-5551234", "1-800-5551234", ""},
        {"5551234", "5551234", ""},
        {"555.1234", "1234", "555"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that both results are overwritten, even with empty text.
        CString local = "old", area = "old";
        EXPECT_TRUE(SplitPhoneNumber(c.text, local, area));
        EXPECT_EQ(local, c.local) << c.text;
        EXPECT_EQ(area, c.area) << c.text;
    }
    CString local, area;
    EXPECT_FALSE(SplitPhoneNumber(nullptr, local, area));
}

TEST(DottedAddresses, ParseIntoFourBytes)
{
    // Missing groups become 0. Surplus input is not refused: a fifth group lands in the last byte,
    // so "1.2.3.4.5" ends in 5, and a group keeps its first three digits, so "1234" gives 123.
    const struct {
        const char* text;
        BYTE b[4];
    } cases[] = {{"", {0, 0, 0, 0}},
                 {"192.168.1.20", {192, 168, 1, 20}},
                 {"10.0.0", {10, 0, 0, 0}},
                 {"1.2.3.4.5", {1, 2, 3, 5}},
                 {"1234.5.6.7", {123, 5, 6, 7}}};
    for (const auto& c : cases) {
        // The nines would show up in the comparison if a byte were left unwritten.
        BYTE b[4] = {9, 9, 9, 9};
        ParseDottedAddress(c.text, b);
        EXPECT_EQ(std::memcmp(b, c.b, 4), 0) << c.text;
    }
}

TEST_F(RasManager, CreateEntryWritesTheProvidersNumberWithItsAccount)
{
    {
        CAppData data;
        // CreateEntry is static and gets no account, so the login must already be in the saved
        // provider file for it to find.
        auto* p = new CProviderEntry;
        p->name = "Acme Net";
        p->login_name = "jdoe";
        p->login_password = "s3cret";
        data.AddProvider(p);
        ASSERT_TRUE(data.Save());
    }
    // The provider is found despite the different case and outer blanks, but the entry name keeps
    // the text as passed: " acme net " plus " - Main" gives two blanks before the dash.
    EXPECT_EQ(CRasManager::CreateEntry(" acme net ", "Main", "212", "(555) 123-4567", RASFP_Slip, "10.0.0.1",
                                       "10.0.0.2", "", "", 2, "acme"),
              0u);
    CRasManager m;
    ASSERT_EQ(m.EnumEntries(), 0u);
    ASSERT_EQ(m.GetEntryCount(), 1);
    EXPECT_EQ(m.GetEntryNames()[0], " acme net  - Main");
    const RASENTRY e = Props(" acme net  - Main");
    // Differs from the plain PPP entry's 0xA31D below in the 0x80 bit alone. This entry has SLIP
    // framing, name servers and a script; that one has none of them.
    EXPECT_EQ(e.dwfOptions, 0xA39Du);
    // The area code inside the number wins over the 212 passed separately.
    EXPECT_STREQ(e.szAreaCode, "555");
    EXPECT_STREQ(e.szLocalPhoneNumber, "123-4567");
    EXPECT_EQ(e.ipaddrDns.a, 10);
    EXPECT_EQ(e.ipaddrDnsAlt.d, 2);
    EXPECT_EQ(e.dwfNetProtocols, RASNP_Ip);
    EXPECT_EQ(e.dwFramingProtocol, RASFP_Slip);
    // The script is given as a bare name; the folder and the ".scr" ending are added.
    EXPECT_EQ(CString(e.szScript), Base() + "acme.scr");
    EXPECT_STREQ(e.szDeviceName, "Simulated Modem");
    EXPECT_EQ(e.dwChannels, 2u);

    RASDIALPARAMS p{};
    p.dwSize = sizeof p;
    std::strcpy(p.szEntryName, " acme net  - Main");
    BOOL stored = FALSE;
    // User name and password are not part of RASENTRY; they are stored as dial parameters and have
    // to be read back separately.
    ASSERT_EQ(g_ras.RasGetEntryDialParams(Pbk(), &p, &stored), 0u);
    EXPECT_TRUE(stored);
    EXPECT_STREQ(p.szUserName, "jdoe");
    EXPECT_STREQ(p.szPassword, "s3cret");
    EXPECT_STREQ(p.szPhoneNumber, "123-4567");

    // Without a description the provider's name alone; the area code given
    // is used when the number has none.
    EXPECT_EQ(CRasManager::CreateEntry("Beta", "", "212", "5551234", RASFP_Ppp, "", "", "", "", 0, ""), 0u);
    const RASENTRY b = Props("Beta");
    EXPECT_EQ(b.dwfOptions, 0xA31Du);
    EXPECT_STREQ(b.szAreaCode, "212");
    EXPECT_STREQ(b.szScript, "");
}

TEST_F(RasManager, CreateEntryRefusesPathsForNamesAndNonAddressesForNameServers)
{
    // Separators, drive colons and parent folders in a script or provider name give 123; a name
    // server that is not one complete address gives 87. This is stricter than ParseDottedAddress,
    // which accepts three groups.
    const struct {
        const char* provider;
        const char* script;
        const char* dns;
        DWORD result;
    } cases[] = {
        {"Acme", "../../.bashrc", "", 123},  {"Acme", "dir/x", "", 123}, {"Acme", "c:x", "", 123},
        {"Acme", "a\\b", "", 123},           {"../Acme", "", "", 123},   {"Acme", "", "1.2.3", 87},
        {"Acme", "", "1.2.3.4,5.6.7.8", 87},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRasManager::CreateEntry(c.provider, "", "", "5551234", RASFP_Ppp, c.dns, "", "", "", 0, c.script),
                  c.result)
            << c.provider << " " << c.script << " " << c.dns;
    CRasManager m;
    ASSERT_EQ(m.EnumEntries(), 0u);
    // A refusal must come before anything is written, so the phone book is still empty after all
    // the cases.
    EXPECT_EQ(m.GetEntryCount(), 0);
}

TEST_F(RasManager, EnumeratingTwiceListsEachEntryOnce)
{
    AddEntry("One");
    AddEntry("Two");
    AddEntry("Three");
    CRasManager m;
    ASSERT_EQ(m.EnumEntries(), 0u);
    // The second call has to replace the first one's list; appending would give six entries.
    ASSERT_EQ(m.EnumEntries(), 0u);
    ASSERT_EQ(m.GetEntryCount(), 3);
    EXPECT_EQ(m.GetEntryNames().GetSize(), 3);
    EXPECT_EQ(m.GetEntry(2)->m_strEntryName, "Three");
    EXPECT_EQ(m.GetEntry(2)->GetLocalPhoneNumber(), "0100");  // "555" went to the area code
    // An index just past the end or below zero gives null instead of reading outside the list.
    EXPECT_EQ(m.GetEntry(3), nullptr);
    EXPECT_EQ(m.GetEntry(-1), nullptr);
}

TEST_F(RasManager, ADamagedPhonebookIsShownAndReported)
{
    WriteBytes(Path("Velnaro.pbk"), "garbage\n");
    CModalResponder responder;
    CRasManager m;
    // This code tells the caller that the user has already seen a message, so it need not show a
    // second one.
    EXPECT_EQ(m.EnumEntries(), RASMGR_ERRORSHOWN);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text, "Cannot load the phone book file.");
    EXPECT_EQ(responder.Asked()[0].caption, "Velnaro");
}

TEST_F(RasManager, FindActiveConnectionHangsUpOnlyWhenAsked)
{
    AddEntry("Acme");
    SetModemStepDelay(10000);  // the call stays in its first state
    CRasManager m;
    StartCall("Acme");
    // A call still dialing is not reported as active, and with FALSE it is left alone, as the
    // unchanged connection count shows.
    EXPECT_EQ(m.FindActiveConnection(FALSE), 0u);
    EXPECT_EQ(RasStandInConnectionCount(), 1u);
    EXPECT_EQ(m.FindActiveConnection(TRUE), 0u);  // the dialing call is let go
    EXPECT_EQ(RasStandInConnectionCount(), 0u);

    // Without the delay the next call can run through to Connected.
    SetModemStepDelay(0);
    const HRASCONN h = Connect("Acme");
    CString status;
    // The entry is matched without regard to case. For an entry with no connection the status text
    // is emptied, so "Connected" does not linger from this call.
    EXPECT_TRUE(m.GetConnectionStatus("ACME", status));
    EXPECT_EQ(status, "Connected");
    EXPECT_EQ(m.GetActiveConnection(), h);
    EXPECT_FALSE(m.GetConnectionStatus("Other", status));
    EXPECT_EQ(status, "");
    EXPECT_EQ(m.FindActiveConnection(FALSE), h);
    EXPECT_EQ(m.FindActiveConnection(TRUE), 0u);
    // The hang-up also clears the remembered connection; a stale handle here would make a closed
    // call look active.
    EXPECT_EQ(m.GetActiveConnection(), 0u);
    EXPECT_EQ(RasStandInConnectionCount(), 0u);
}

TEST_F(RasManager, DialErrorBoxTexts)
{
    CRasManager m;
    // Some codes have their own text. Of the two that have none, 9999 is shown with its number and
    // 5 without.
    const struct {
        DWORD code;
        const char* text;
    } cases[] = {
        {680, "\nMake sure your modem is connected to the phone line properly."},
        {720, "\nYour network protocol is either not configured or configured incorrectly. Check your settings in "
              "the Dial-Up Network properties or network configuration."},
        {676, "The line is busy."},
        {9999, "(9999)\nDialing Error!"},
        {5, "\nUnknown Dialing Error!"},
    };
    CModalResponder responder;
    for (const auto& c : cases)
        EXPECT_FALSE(m.ShowDialError(c.code, FALSE));
    ASSERT_EQ(responder.Asked().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(responder.Asked()[i].text, cases[i].text);
        EXPECT_EQ(responder.Asked()[i].type, UINT(MB_TASKMODAL | MB_OK | MB_ICONEXCLAMATION));
    }
    responder.Answer(IDYES);
    // With TRUE the box becomes a question and the return value is the user's answer; with FALSE
    // the result is false in every case above.
    EXPECT_TRUE(m.ShowDialError(691, TRUE));
    EXPECT_TRUE(responder.Asked().back().text.ends_with("\nDo you want to try dialing again?"));
    EXPECT_EQ(responder.Asked().back().type, UINT(MB_TASKMODAL | MB_YESNO | MB_ICONQUESTION));
    responder.Answer(IDNO);
    EXPECT_FALSE(m.ShowDialError(691, TRUE));
}

// Written by RecordingRunner, which takes the place of the dial dialog. The texts are copied
// during the call, because the entry may be gone by the time a test looks; the pointer is only
// compared with null afterwards.
CRasEntryRec* g_dialed = nullptr;
CString g_dialedName, g_dialedUser, g_dialedNumber;
DWORD RecordingRunner(CRasEntryRec* pEntry, CWnd*)
{
    g_dialed = pEntry;
    g_dialedName = pEntry->m_strEntryName;
    g_dialedUser = pEntry->m_strUserName;
    g_dialedNumber = pEntry->GetLocalPhoneNumber();
    return 0;
}

TEST_F(RasManager, DialRunsTheDialDialogOrAnOutsideDialerByArgumentVector)
{
    AddEntry("Acme");
    // Nothing is really dialed in this test: Dial hands the entry to this function and returns its
    // result.
    m_dial.run = &RecordingRunner;
    CRasManager m;
    g_dialed = nullptr;
    EXPECT_EQ(m.Dial("Acme", "jdoe", "pw"), 0u);
    ASSERT_NE(g_dialed, nullptr);
    EXPECT_EQ(g_dialedName, "Acme");
    EXPECT_EQ(g_dialedUser, "jdoe");

    // An outside dialer goes with a script; one that cannot start is no success.
    g_dialed = nullptr;
    // The same manager is used throughout, so the rewritten ini file has to be read again at each
    // Dial.
    WriteBytes(Path("velnaro.ini"), "[dialing]\nscriptfile=login.scr\nexternal=/nonexistent/dialer --go\n");
    EXPECT_NE(m.Dial("Acme", "jdoe", "pw"), 0u);
    EXPECT_EQ(g_dialed, nullptr);
    // Started without a shell: the marker file is not created by the ";" part.
    WriteBytes(Path("velnaro.ini"),
               "[dialing]\nscriptfile=login.scr\nexternal=/bin/true ; touch " + Path("injected") + "\n");
    // The words after "/bin/true" are just arguments, which that program ignores, so the start
    // counts as a success.
    EXPECT_EQ(m.Dial("Acme", "jdoe", "pw"), 0u);
    EXPECT_EQ(g_dialed, nullptr);
    // Gives a wrongly started touch time to create the file before its absence is checked.
    RunEventsFor(50);
    EXPECT_FALSE(FileExists(Path("injected")));
    // The settings are the program's text (Windows-1252); the dialer gets
    // its words as the disk's names.
    WriteBytes(Path("velnaro.ini"),
               "[dialing]\nscriptfile=login.scr\nexternal=/bin/touch \"" + Path("dialed ") + "\xFC\"\n");
    EXPECT_EQ(m.Dial("Acme", "jdoe", "pw"), 0u);
    // The quotes keep the blank inside one argument, and byte FC, a u with umlaut in Windows-1252,
    // becomes C3 BC in UTF-8. The dialer is a separate process, so the file may appear a little
    // after Dial has returned.
    EXPECT_TRUE(RunEventsUntil([&] { return FileExists(Path("dialed \xC3\xBC")); }));
}

TEST_F(RasManager, ModemPortWithoutSettingsOpensTheModemEditor)
{
    CRasManager m;
    SetModemPortConfigured(false);
    {
        CModalResponder responder;
        responder.Answer(IDOK);
        m.CheckModemPort();
        EXPECT_NE(g_ras.XRasGetPortInfo(), nullptr);
        EXPECT_EQ(responder.Asked().size(), 1u);
    }
    // Relies on the settings left by the accepted editor above.
    m.CheckModemPort();  // has settings: nothing asked
    SetModemPortConfigured(false);
    CModalResponder responder;
    responder.Answer(IDCANCEL);
    m.CheckModemPort();
    // The cancelled editor and the notice that follows it.
    ASSERT_EQ(responder.Asked().size(), 2u);
    EXPECT_EQ(responder.Asked()[1].text,
              "You cancelled setting up your modem. Default settings have been set. They may be incorrect. If you "
              "have trouble dialing, edit your modem settings by clicking the Modem button.");
}

TEST_F(RasManager, SignUpCallUsesATemporaryEntryAndAsksBeforeHangingUp)
{
    m_dial.run = &RecordingRunner;
    // Has to be in place before the sign-up call, which takes its name server from the settings.
    WriteBytes(Path("velnaro.ini"), "[SignUp]\nNameServer=10.1.1.1\n");
    {
        CRasManager m;
        g_dialed = nullptr;
        EXPECT_EQ(m.ConnectSignUp("Simulated Modem", "modem", "800", "5550123"), 0u);
        EXPECT_EQ(g_dialedName, "Velnaro Setup");
        EXPECT_EQ(g_dialedUser, "velnaro");
        EXPECT_EQ(g_dialedNumber, "5550123");
        ASSERT_EQ(m.EnumEntries(), 0u);
        // The sign-up entry exists only while the call runs, so the runner sees it and the phone
        // book does not keep it.
        EXPECT_EQ(m.GetEntryCount(), 0);  // removed after the call
    }
    AddEntry("Acme");
    // A live call has to exist for the hang-up question to be asked; the first sign-up above ran
    // without one.
    Connect("Acme");
    CRasManager m;
    CModalResponder responder;
    responder.Answer(IDNO);
    g_dialed = nullptr;
    EXPECT_EQ(m.ConnectSignUp("Simulated Modem", "modem", "800", "5550123"), RASMGR_SIGNUPREFUSED);
    EXPECT_EQ(g_dialed, nullptr);
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text,
              "You are currently dialed into: Acme\nDo you want to hangup so you can continue with the setup "
              "process? If you choose NO, the setup process will not be completed!");
    // Answering No leaves the existing call untouched as well as stopping the sign-up.
    EXPECT_EQ(RasStandInConnectionCount(), 1u);

    responder.Answer(IDYES);
    EXPECT_EQ(m.ConnectSignUp("Simulated Modem", "modem", "800", "5550123"), 0u);
    EXPECT_EQ(g_dialedName, "Velnaro Setup");
    // "Acme" was hung up, and the recording runner opens no connection of its own, so none is
    // left.
    EXPECT_EQ(RasStandInConnectionCount(), 0u);
}

}  // namespace

namespace {

class NotifyTarget : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> events;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message number is registered at run time, so it is compared in an if; a case label
        // needs a constant.
        if (message == WM_RASDIALEVENT_REG)
            events.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(RasManager, TheNotifierPostsRasDialEventToTheWindowAndDropsItWithout)
{
    NotifyTarget target;
    ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), "", 0, 0, 0, 0, 0, nullptr, 0));
    SetDialNotifyWindow(target.m_hWnd);
    RasDialNotifier(WM_RASDIALEVENT, RASCS_DeviceConnected, 0);
    RasDialNotifier(WM_RASDIALEVENT, RASCS_ConnectDevice, 676);
    // From here on there is no receiver, so the Connected event that follows must vanish and not
    // be kept for a later window.
    SetDialNotifyWindow(nullptr);
    RasDialNotifier(WM_RASDIALEVENT, RASCS_Connected, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return target.events.size() >= 2; }));
    // The wait above ends at two events; this extra time lets a wrongly posted third one arrive
    // and fail the comparison.
    RunEventsFor(20);
    // The state travels in wParam and the error in lParam, in the order sent: DeviceConnected is
    // 3, and ConnectDevice is 2 with error 676.
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {{3, 0}, {2, 676}};
    EXPECT_EQ(target.events, expected);
    EXPECT_EQ(WM_RASDIALEVENT_REG, RegisterWindowMessage("RasDialEvent"));
    target.DestroyWindow();
}

}  // namespace

#include "platform/system/module.h"
#include "platform/system/ras.h"
#include "platform/base/registry.h"
#include "platform/system/dataprotect.h"
#include "platform/ui/responder.h"

#include "support/pump.h"
#include "support/moduleoverrides.h"
#include "support/registryfile.h"
#include "support/rasstandin.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// Pairs of state and error, in order of arrival. The callback has no context argument, so the
// record has to be global, and it must be emptied before each call whose end a test waits for.
std::vector<std::pair<DWORD, DWORD>> g_events;
void Notifier(UINT msg, RASCONNSTATE state, DWORD error)
{
    EXPECT_EQ(msg, WM_RASDIALEVENT);
    g_events.emplace_back(state, error);
}

// Gives null if the module does not load. F cannot be deduced, so the caller names it, and nothing
// checks that it matches the export's real signature.
template <class F> F Fn(const char* module, const char* name)
{
    HMODULE h = LoadLibrary(module);
    return h ? ProcAs<F>(GetProcAddress(h, name)) : nullptr;
}

class RasStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        SetRegistryFile((dir.path() + "/registry.dat").toUtf8().constData());
        // Overrides have to go before the lookups below: an export left hidden by an earlier test
        // would come back as null.
        ResetModuleOverrides();
        ResetRasStandIn();
        SetModemStepDelay(0);
        g_events.clear();
        pbk = (dir.path() + "/Velnaro.pbk").toStdString();
        setProps = Fn<PFN_RasSetEntryProperties>("RASAPI32.DLL", "RasSetEntryProperties");
        getProps = Fn<PFN_RasGetEntryProperties>("RASAPI32.DLL", "RasGetEntryProperties");
        enumEntries = Fn<PFN_RasEnumEntries>("RASAPI32.DLL", "RasEnumEntries");
        setParams = Fn<PFN_RasSetEntryDialParams>("RASAPI32.DLL", "RasSetEntryDialParams");
        getParams = Fn<PFN_RasGetEntryDialParams>("RASAPI32.DLL", "RasGetEntryDialParams");
        dial = Fn<PFN_RasDial>("RASAPI32.DLL", "RasDialA");
        hangUp = Fn<PFN_RasHangUp>("RASAPI32.DLL", "RasHangUpA");
        status = Fn<PFN_RasGetConnectStatus>("RASAPI32.DLL", "RasGetConnectStatusA");
        // A fatal failure here keeps the test body from running, so no test calls through a null
        // pointer.
        ASSERT_TRUE(setProps && getProps && enumEntries && setParams && getParams && dial && hangUp && status);
    }
    void TearDown() override
    {
        // Module overrides and modem settings belong to the process, not to the fixture object, so
        // they would otherwise reach tests outside this fixture.
        ResetRasStandIn();
        ResetModuleOverrides();
    }

    // Saves an entry, replacing one whose name differs only in case. A failed assertion leaves
    // only this helper, and the calling test goes on. The number must fit szLocalPhoneNumber, as
    // strcpy does not check.
    void AddEntry(const char* name, const char* number)
    {
        RASENTRY e{};
        e.dwSize = sizeof e;
        DWORD cb = sizeof e;
        // The empty name asks for the default entry, so fields not set here, such as the device
        // type, already hold usable values.
        ASSERT_EQ(getProps(pbk.c_str(), "", &e, &cb, nullptr, nullptr), 0u);
        std::strcpy(e.szLocalPhoneNumber, number);
        ASSERT_EQ(setProps(pbk.c_str(), name, &e, sizeof e, nullptr, 0), 0u);
    }
    // Reads the raw file afresh on each call, so a test sees what was really written and not what
    // the functions report. A file that cannot be opened gives an empty string.
    std::string FileText()
    {
        std::ifstream in(pbk, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Starts a call and returns its handle without waiting for it to finish; progress arrives
    // through Notifier once events run. If the start fails, the test is marked failed but
    // continues.
    HRASCONN Dial(const char* entry)
    {
        RASDIALPARAMS p{};
        p.dwSize = sizeof p;
        std::strcpy(p.szEntryName, entry);
        HRASCONN h = 0;
        EXPECT_EQ(dial(nullptr, pbk.c_str(), &p, 0, reinterpret_cast<void*>(&Notifier), &h), 0u);
        return h;
    }
    // A call is over on any error or on a state from RASCS_Connected (0x2000) up. So {5, 691} ends
    // by its error and {0x2001, 0} by its state, while {21, 0} is still under way.
    bool Ended()
    {
        return !g_events.empty() && (g_events.back().second != 0 || g_events.back().first >= RASCS_Connected);
    }

    QTemporaryDir dir;
    std::string pbk;
    // Unset until SetUp looks them up. Functions needed by a single test are fetched there with Fn
    // instead.
    PFN_RasSetEntryProperties setProps;
    PFN_RasGetEntryProperties getProps;
    PFN_RasEnumEntries enumEntries;
    PFN_RasSetEntryDialParams setParams;
    PFN_RasGetEntryDialParams getParams;
    PFN_RasDial dial;
    PFN_RasHangUp hangUp;
    PFN_RasGetConnectStatus status;
};

TEST_F(RasStandIn, ModulesExportTheirFunctionsByName)
{
    // The lookups in SetUp have already loaded RASAPI32; resetting again forgets that, so the next
    // line can see the module as not loaded.
    ResetModuleOverrides();
    EXPECT_EQ(GetModuleHandle("RASAPI32.DLL"), nullptr);
    HMODULE ras = LoadLibrary("rasapi32.dll");
    ASSERT_NE(ras, nullptr);
    // Module names ignore case: loaded in lower case, found in upper case, with the same handle.
    // The RNAPH32 load below shows that the extension may be left off.
    EXPECT_EQ(GetModuleHandle("RASAPI32.DLL"), ras);
    EXPECT_NE(GetProcAddress(ras, "RasDialA"), nullptr);
    EXPECT_EQ(GetProcAddress(ras, "XRasGetPortInfo"), nullptr);  // that one is in RNAPH32
    EXPECT_NE(GetProcAddress(LoadLibrary("RNAPH32"), "XRasGetPortInfo"), nullptr);
    EXPECT_EQ(LoadLibrary("NOSUCH.DLL"), nullptr);

    // Hiding an export works on a handle obtained earlier, and removing a module makes a later
    // load fail even though it loaded before.
    SetModuleExportHidden("RASAPI32.DLL", "RasDialA", true);
    EXPECT_EQ(GetProcAddress(ras, "RasDialA"), nullptr);
    SetModuleInstalled("RNAPH32.DLL", false);
    EXPECT_EQ(LoadLibrary("RNAPH32.DLL"), nullptr);
}

TEST_F(RasStandIn, PhonebookEntriesRoundTripAndListWithTheBufferProtocol)
{
    AddEntry("Acme Net", "555-0100");
    AddEntry("Beta", "555-0200");
    AddEntry("acme net", "555-0101");  // same name: replaced

    RASENTRYNAME one{};
    one.dwSize = sizeof one;
    DWORD cb = sizeof one, count = 0;
    // Room for one record when there are two entries: the call fails and sets cb to the size
    // needed, which the second call passes back with a large enough buffer. Only the first record
    // needs its dwSize set.
    EXPECT_EQ(enumEntries(nullptr, pbk.c_str(), &one, &cb, &count), ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(cb, 2 * sizeof(RASENTRYNAME));
    std::vector<RASENTRYNAME> names(2);
    names[0].dwSize = sizeof(RASENTRYNAME);
    EXPECT_EQ(enumEntries(nullptr, pbk.c_str(), names.data(), &cb, &count), 0u);
    ASSERT_EQ(count, 2u);
    // The third save changed the number but not the name, which keeps the spelling it was first
    // saved under.
    EXPECT_STREQ(names[0].szEntryName, "Acme Net");
    EXPECT_STREQ(names[1].szEntryName, "Beta");

    RASENTRY e{};
    e.dwSize = sizeof e;
    DWORD cbEntry = 0;
    // A null buffer with size 0 asks how much room is needed. The answer is left in cbEntry and
    // serves as the buffer size for the reads that follow.
    EXPECT_EQ(getProps(pbk.c_str(), "Acme Net", nullptr, &cbEntry, nullptr, nullptr), ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(cbEntry, 1768u);
    EXPECT_EQ(getProps(pbk.c_str(), "ACME NET", &e, &cbEntry, nullptr, nullptr), 0u);
    EXPECT_STREQ(e.szLocalPhoneNumber, "555-0101");
    EXPECT_STREQ(e.szDeviceType, "modem");
    EXPECT_EQ(getProps(pbk.c_str(), "Gamma", &e, &cbEntry, nullptr, nullptr), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);

    auto validate = Fn<PFN_RasValidateEntryName>("RASAPI32.DLL", "RasValidateEntryName");
    // 183 means the name is taken and 0 that it is free and well formed. 123 rejects the name
    // itself: empty, starting with a dot, or holding a slash, a backslash or a control character.
    EXPECT_EQ(validate(pbk.c_str(), "Beta"), 183u);
    EXPECT_EQ(validate(pbk.c_str(), "Gamma"), 0u);
    for (const char* bad : {"", ".hidden", "a/b", "a\\b", "tab\there"})
        EXPECT_EQ(validate(pbk.c_str(), bad), 123u) << bad;
    auto del = Fn<PFN_RasDeleteEntry>("RASAPI32.DLL", "RasDeleteEntry");
    EXPECT_EQ(del(pbk.c_str(), "Beta"), 0u);
    EXPECT_EQ(del(pbk.c_str(), "Beta"), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
}

TEST_F(RasStandIn, SavedPasswordsAreProtectedInTheFileAndCanBeRemoved)
{
    AddEntry("Acme Net", "555-0100");
    RASDIALPARAMS p{};
    p.dwSize = sizeof p;
    std::strcpy(p.szEntryName, "Acme Net");
    std::strcpy(p.szUserName, "jdoe");
    std::strcpy(p.szPassword, "open sesame");
    ASSERT_EQ(setParams(pbk.c_str(), &p, FALSE), 0u);
    // Searching the raw file shows that the plain text is absent; the marker after Password= shows
    // that a protected form was written in its place.
    EXPECT_EQ(FileText().find("open sesame"), std::string::npos);
    EXPECT_NE(FileText().find("Password=VPROT1:"), std::string::npos);

    RASDIALPARAMS q{};
    q.dwSize = sizeof q;
    std::strcpy(q.szEntryName, "Acme Net");
    BOOL stored = FALSE;
    ASSERT_EQ(getParams(pbk.c_str(), &q, &stored), 0u);
    EXPECT_TRUE(stored);
    EXPECT_STREQ(q.szUserName, "jdoe");
    EXPECT_STREQ(q.szPassword, "open sesame");

    // TRUE removes the password even though p still carries one. The user name stays.
    ASSERT_EQ(setParams(pbk.c_str(), &p, TRUE), 0u);
    ASSERT_EQ(getParams(pbk.c_str(), &q, &stored), 0u);
    EXPECT_FALSE(stored);
    // q still held the password from the first read, so this also shows that getParams clears the
    // field when nothing is stored.
    EXPECT_STREQ(q.szPassword, "");
    EXPECT_STREQ(q.szUserName, "jdoe");
}

TEST_F(RasStandIn, ADamagedPhonebookIsReportedNotGuessed)
{
    std::ofstream(pbk) << "not a phone book\n";
    RASENTRYNAME one{};
    one.dwSize = sizeof one;
    DWORD cb = sizeof one, count = 0;
    EXPECT_EQ(enumEntries(nullptr, pbk.c_str(), &one, &cb, &count), ERROR_CANNOT_LOAD_PHONEBOOK);
    // One field that is not a number fails the whole phone book instead of being read as zero. The
    // temporary stream closes at the end of the statement, so the text is on disk before the next
    // call.
    std::ofstream(pbk) << "Velnaro phone book 1\nEntry=X\nOptions=notanumber\n";
    EXPECT_EQ(enumEntries(nullptr, pbk.c_str(), &one, &cb, &count), ERROR_CANNOT_LOAD_PHONEBOOK);
    // A missing phone book is an empty one.
    std::remove(pbk.c_str());
    EXPECT_EQ(enumEntries(nullptr, pbk.c_str(), &one, &cb, &count), 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(RasStandIn, ACleanCallWalksTheStatesToConnected)
{
    AddEntry("Acme Net", "555-0100");
    const HRASCONN h = Dial("Acme Net");
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(RunEventsUntil([&] { return Ended(); }));
    // The numbers follow the RASCONNSTATE values, not the order of a call, which is why 19 comes
    // before 5. The whole list is compared, so a missing, repeated or extra notification fails.
    const std::vector<std::pair<DWORD, DWORD>> expected = {{0, 0},  {1, 0}, {2, 0},  {3, 0},  {4, 0},
                                                           {19, 0}, {5, 0}, {14, 0}, {21, 0}, {0x2000, 0}};
    EXPECT_EQ(g_events, expected);
    RASCONNSTATUS st{};
    st.dwSize = sizeof st;
    ASSERT_EQ(status(h, &st), 0u);
    EXPECT_EQ(st.rasconnstate, RASCS_Connected);
    // One modem: a second call cannot start while connected.
    RASDIALPARAMS p{};
    p.dwSize = sizeof p;
    std::strcpy(p.szEntryName, "Acme Net");
    HRASCONN h2 = 0;
    EXPECT_EQ(dial(nullptr, pbk.c_str(), &p, 0, reinterpret_cast<void*>(&Notifier), &h2), ERROR_PORT_ALREADY_OPEN);
    EXPECT_EQ(hangUp(h), 0u);
    // Hanging up ends the handle's life: asking for its status now gives 6, the invalid handle
    // error.
    EXPECT_EQ(status(h, &st), 6u);
    EXPECT_EQ(RasStandInConnectionCount(), 0u);
}

TEST_F(RasStandIn, EachChosenFailureEndsTheCallWhereTheLineWouldFail)
{
    AddEntry("Acme Net", "555-0100");
    // The last notification expected for each outcome. Line faults stop at state 2 and a bad
    // password at state 5, each with its error code; a dropped call ends with state 0x2001 and no
    // error.
    const struct {
        ModemOutcome outcome;
        DWORD state, error;
    } cases[] = {
        {ModemOutcome::PortNotConfigured, 0, 665}, {ModemOutcome::Busy, 2, 676},
        {ModemOutcome::NoAnswer, 2, 678},          {ModemOutcome::NoDialTone, 2, 680},
        {ModemOutcome::BadPassword, 5, 691},       {ModemOutcome::Dropped, 0x2001, 0},
    };
    for (const auto& c : cases) {
        // Without this the previous case's last event would make Ended true before the new call
        // reported anything.
        g_events.clear();
        SetModemOutcome(c.outcome);
        const HRASCONN h = Dial("Acme Net");
        ASSERT_TRUE(RunEventsUntil([&] { return Ended(); }));
        EXPECT_EQ(g_events.back(), std::make_pair(c.state, c.error));
        RASCONNSTATUS st{};
        st.dwSize = sizeof st;
        ASSERT_EQ(status(h, &st), 0u);  // a failed call is held until it is hung up
        EXPECT_EQ(st.dwError, c.error);
        EXPECT_EQ(hangUp(h), 0u);
    }
}

TEST_F(RasStandIn, HangingUpADialingCallStopsItsNotifications)
{
    AddEntry("Acme Net", "555-0100");
    // With a delay between steps the call is still in progress when the test hangs up after two or
    // more notifications; a clean call gives ten.
    SetModemStepDelay(5);
    const HRASCONN h = Dial("Acme Net");
    ASSERT_TRUE(RunEventsUntil([&] { return g_events.size() >= 2; }));
    EXPECT_EQ(hangUp(h), 0u);
    const size_t seen = g_events.size();
    // Events must keep running here, since a step still pending would show itself only when the
    // loop is pumped.
    RunEventsFor(60);
    EXPECT_EQ(g_events.size(), seen);
}

TEST_F(RasStandIn, ModemPortSettingsAndErrorTexts)
{
    auto getPort = Fn<PFN_XRasGetPortInfo>("RNAPH32.DLL", "XRasGetPortInfo");
    auto setPort = Fn<PFN_RasSetPortInfo>("RASAPI32.DLL", "RasSetPortInfo");
    ASSERT_NE(getPort(), nullptr);
    // Copied while the port is configured, because getPort gives null afterwards. Setting the copy
    // back makes the port configured again.
    RASPORTINFO info = *getPort();
    SetModemPortConfigured(false);
    EXPECT_EQ(getPort(), nullptr);
    EXPECT_EQ(setPort(&info), 0u);
    EXPECT_NE(getPort(), nullptr);

    auto text = Fn<PFN_RasGetErrorString>("RASAPI32.DLL", "RasGetErrorString");
    char buf[256];
    EXPECT_EQ(text(676, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "The line is busy.");
    // A code without a text gives an error result, so callers must check it before using the
    // buffer.
    EXPECT_NE(text(12345, buf, sizeof buf), 0u);
}

// The key that protects stored passwords missing, short, a link or readable
// by others: the user is told once, naming the key file; the password stays
// stored as it was through a save of the phone book, and opens again once
// the right key is back.
TEST_F(RasStandIn, StoredPasswordsOutliveAMissingOrRefusedKey)
{
    enum Damage { missing, shortKey, link, readableByOthers };
    for (Damage damage : {missing, shortKey, link, readableByOthers}) {
        SCOPED_TRACE(damage);
        // A new config directory and phone book for each round, so that no damaged key or stored
        // line carries over.
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        std::remove(pbk.c_str());
        AddEntry("Acme Net", "555-0100");
        RASDIALPARAMS p{};
        p.dwSize = sizeof p;
        std::strcpy(p.szEntryName, "Acme Net");
        std::strcpy(p.szPassword, "open sesame");
        ASSERT_EQ(setParams(pbk.c_str(), &p, FALSE), 0u);
        const std::string key = SecretKeyPath();
        std::ifstream in(key, std::ios::binary);
        const std::string keyBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(keyBytes.size(), 32u);
        const size_t at = FileText().find("Password=");
        // The whole Password= line up to its newline. Finding the same text later shows that the
        // stored form was not touched or protected anew.
        const std::string stored = FileText().substr(at, FileText().find('\n', at) - at);

        // Removed in every case: symlink fails if the path exists, and the other cases then write
        // a new file.
        std::remove(key.c_str());
        switch (damage) {
        case missing: break;
        case shortKey: std::ofstream(key, std::ios::binary) << keyBytes.substr(0, 16); break;
        case link: {
            // The target holds the right bytes with mode 0600, so being a link is the only ground
            // for refusal. The next case likewise has the right bytes and only the wrong mode.
            const std::string elsewhere = config.path().toStdString() + "/elsewhere.key";
            std::ofstream(elsewhere, std::ios::binary) << keyBytes;
            ::chmod(elsewhere.c_str(), 0600);
            ASSERT_EQ(::symlink(elsewhere.c_str(), key.c_str()), 0);
            break;
        }
        case readableByOthers:
            std::ofstream(key, std::ios::binary) << keyBytes;
            ::chmod(key.c_str(), 0644);
            break;
        }

        // Created before the first read with the damaged key, so its count covers that read and
        // both saves.
        CModalResponder r;
        RASDIALPARAMS q{};
        q.dwSize = sizeof q;
        std::strcpy(q.szEntryName, "Acme Net");
        BOOL bStored = TRUE;
        ASSERT_EQ(getParams(pbk.c_str(), &q, &bStored), 0u);
        EXPECT_STREQ(q.szPassword, "");
        // A save of the phone book without a new password keeps the old one.
        AddEntry("Acme Net", "555-0199");
        // q came back with an empty password, and saving it with FALSE leaves the stored one in
        // place.
        ASSERT_EQ(setParams(pbk.c_str(), &q, FALSE), 0u);
        EXPECT_NE(FileText().find(stored), std::string::npos);
        // One message for the read and the two saves together, not one for each.
        ASSERT_EQ(r.Asked().size(), 1u);
        EXPECT_NE(r.Asked()[0].text.find(key), std::string::npos);

        // The right key back: the password opens again.
        std::remove(key.c_str());
        std::ofstream(key, std::ios::binary) << keyBytes;
        ::chmod(key.c_str(), 0600);
        ASSERT_EQ(getParams(pbk.c_str(), &q, &bStored), 0u);
        EXPECT_TRUE(bStored);
        EXPECT_STREQ(q.szPassword, "open sesame");
    }
}

// A new password that cannot be protected (the key refused) is not written:
// the one saved before stays, the user is told, naming the entry, and it
// opens again once the key is right.
TEST_F(RasStandIn, APasswordThatCannotBeProtectedKeepsTheSavedOneAndSaysSo)
{
    AddEntry("Acme Net", "555-0100");
    RASDIALPARAMS p{};
    p.dwSize = sizeof p;
    std::strcpy(p.szEntryName, "Acme Net");
    std::strcpy(p.szPassword, "open sesame");
    ASSERT_EQ(setParams(pbk.c_str(), &p, FALSE), 0u);
    const size_t at = FileText().find("Password=");
    ASSERT_NE(at, std::string::npos);
    const std::string stored = FileText().substr(at, FileText().find('\n', at) - at);
    const std::string key = SecretKeyPath();
    // Only the mode changes; the key's bytes stay right, so restoring the mode is enough to open
    // the password again.
    ASSERT_EQ(::chmod(key.c_str(), 0644), 0);

    CModalResponder r;
    std::strcpy(p.szPassword, "new sesame");
    // The call still reports success when the password could not be protected; the user learns of
    // it only through the messages.
    ASSERT_EQ(setParams(pbk.c_str(), &p, FALSE), 0u);
    EXPECT_NE(FileText().find(stored), std::string::npos);
    EXPECT_EQ(FileText().find("new sesame"), std::string::npos);
    // Two messages in a fixed order: first the key file, then the entry whose password was not
    // saved.
    ASSERT_EQ(r.Asked().size(), 2u);
    EXPECT_NE(r.Asked()[0].text.find(key), std::string::npos);
    EXPECT_EQ(r.Asked()[1].text,
              "The password of the phone-book entry Acme Net could not be protected for saving, so it was not saved. "
              "The password saved before is kept.");

    ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
    RASDIALPARAMS q{};
    q.dwSize = sizeof q;
    std::strcpy(q.szEntryName, "Acme Net");
    BOOL bStored = FALSE;
    ASSERT_EQ(getParams(pbk.c_str(), &q, &bStored), 0u);
    EXPECT_TRUE(bStored);
    EXPECT_STREQ(q.szPassword, "open sesame");
}

}  // namespace

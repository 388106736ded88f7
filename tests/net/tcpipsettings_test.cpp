/*
 * Runs the registry writer for TCP/IP settings and the dial-up script functions against a test
 * environment and compares what they leave behind. The registry tests call WriteTcpIpSettings and
 * read the values back from kTcpIpKey, which has to exist before the call succeeds. The script
 * tests put a template beside the script, let GenerateDialScript fill it, and compare the
 * resulting bytes. The last test passes one RASENTRY and one string through several
 * ApplyDialerSettings calls, so its steps depend on their order.
 */
#include "net/tcpipsettings.h"

#include "nettest.h"
#include "platform/base/profile.h"
#include "platform/system/ras.h"
#include "platform/base/registry.h"
#include "support/moduleoverrides.h"

#include <sys/stat.h>

using namespace nettest;

namespace {

// The writer returns an error when its key is absent, so SetUp creates the key before each test.
// Only the key's existence matters, and the handle is closed at once.
class TcpIp : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        HKEY h;
        ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\VxD\\MSTCP", &h), 0);
        RegCloseKey(h);
    }
    // Reads one value back as text. The two markers in angle brackets keep a missing key and a
    // missing value apart from a value that is stored but empty, which comes back as "".
    std::string Value(const char* name)
    {
        HKEY h;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTcpIpKey, 0, KEY_READ, &h))
            return "<no key>";
        char buf[1024];
        DWORD cb = sizeof buf, type = 0;
        const LONG rc = RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb);
        RegCloseKey(h);
        if (rc)
            return "<none>";
        EXPECT_EQ(type, DWORD(REG_SZ));
        // The length comes from the registry, not from a terminating zero. A zero counted into the
        // stored length would become part of the string and fail the comparisons.
        return std::string(buf, cb);
    }
};

TEST_F(TcpIp, WritesGivenValuesSkipsEmptyOnesAndAppendsNameServers)
{
    // The order is that of the arguments of WriteTcpIpSettings, so one index links a name, its
    // argument and its expected value.
    const char* names[] = {"Domain",      "EnableDNS",   "HostName", "Lanabase", "LMHostFile", "NameServer",
                           "NameServer1", "NameServer2", "NodeType", "ScopeID",  "SearchList"};
    // The rows build on each other: each starts from the values the row before it left, so they
    // can't be reordered. In the third row, "B.Example,c.example, acme.example" meets the stored
    // "acme.example,b.example" and adds only c.example, because case and the blank after a comma
    // don't count. The fourth row repeats known entries and changes nothing.
    struct Case {
        const char* args[11];
        const char* expect[11];
    } cases[] = {
        {{"acme.example", "1", "host", "0", "lmhosts", "10.0.0.1", "10.0.0.1", "10.0.0.2", "2", "scope",
          "acme.example"},
         {"acme.example", "1", "host", "0", "lmhosts", "10.0.0.1", "10.0.0.1", "10.0.0.2", "2", "scope",
          "acme.example"}},
        // Empty and null values leave the stored ones; appended values grow
        // by what they do not hold yet.
        {{"", nullptr, "other", "", "", "10.0.0.1", "", nullptr, "", "", "b.example"},
         {"acme.example", "1", "other", "0", "lmhosts", "10.0.0.1", "10.0.0.1", "10.0.0.2", "2", "scope",
          "acme.example,b.example"}},
        {{"", nullptr, "", "", "", "10.0.0.3", "", nullptr, "", "", "B.Example,c.example, acme.example"},
         {"acme.example", "1", "other", "0", "lmhosts", "10.0.0.1,10.0.0.3", "10.0.0.1", "10.0.0.2", "2", "scope",
          "acme.example,b.example,c.example"}},
        {{"", nullptr, "", "", "", "10.0.0.3", "", nullptr, "", "", "c.example"},
         {"acme.example", "1", "other", "0", "lmhosts", "10.0.0.1,10.0.0.3", "10.0.0.1", "10.0.0.2", "2", "scope",
          "acme.example,b.example,c.example"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteTcpIpSettings(c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5], c.args[6],
                                     c.args[7], c.args[8], c.args[9], c.args[10]),
                  0);
        // All eleven values are read after each call, so a skipped argument that overwrote its
        // stored value would show.
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(Value(names[i]), c.expect[i]) << names[i];
    }
}

TEST_F(TcpIp, AnEmptyStoredValueIsReplacedNotPrefixedWithAComma)
{
    HKEY h;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTcpIpKey, 0, KEY_ALL_ACCESS, &h), 0);
    RegSetValueEx(h, "NameServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 0);
    RegCloseKey(h);
    EXPECT_EQ(WriteTcpIpSettings(nullptr, nullptr, nullptr, nullptr, nullptr, "192.168.1.1", nullptr, nullptr, nullptr,
                                 nullptr, nullptr),
              0);
    EXPECT_EQ(Value("NameServer"), "192.168.1.1");
}

TEST_F(TcpIp, NameServersMustBeDottedAddressesOrNothingIsWritten)
{
    // Each text breaks the form in its own way: a list where one address belongs, too few or too
    // many parts, a part above 255, letters, an empty part, a leading blank, a part of four
    // digits.
    for (const char* bad :
         {"10.0.0.1,6.6.6.6", "10.0.0", "10.0.0.256", "1.2.3.4.5", "a.b.c.d", "1..2.3", " 1.2.3.4", "0001.2.3.4"}) {
        // The bad text goes in first as NameServer and then as NameServer2; 87 is
        // ERROR_INVALID_PARAMETER.
        EXPECT_EQ(WriteTcpIpSettings("d", nullptr, nullptr, nullptr, nullptr, bad, nullptr, nullptr, nullptr, nullptr,
                                     nullptr),
                  87)
            << bad;
        EXPECT_EQ(WriteTcpIpSettings("d", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, bad, nullptr, nullptr,
                                     nullptr),
                  87)
            << bad;
    }
    // Every call above also passed a valid Domain. That it is still absent shows that the
    // addresses are checked before the first value is written.
    EXPECT_EQ(Value("Domain"), "<none>");
    EXPECT_TRUE(IsStrictDottedAddress("0.0.0.0"));
    EXPECT_TRUE(IsStrictDottedAddress("255.255.255.255"));
}

TEST_F(TcpIp, AMissingKeyReturnsTheRegistryError)
{
    ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\VxD\\MSTCP"), 0);
    // 2 is ERROR_FILE_NOT_FOUND: the writer opens the key but doesn't create it.
    EXPECT_EQ(WriteTcpIpSettings("d", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr),
              2);
    // Loading dial-up networking installs the key with TCP/IP.
    ResetModuleOverrides();
    ASSERT_NE(LoadLibrary("rasapi32.dll"), nullptr);
    EXPECT_EQ(WriteTcpIpSettings("d", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr),
              0);
}

class DialScript : public NetTest {};

TEST_F(DialScript, FillsMarkersFromTheTemplate)
{
    // The fields m, n, u and p are passed in this order and stand in for $m, $n, $u and $p.
    struct Case {
        std::string tmpl, m, n, u, p, expect;
    } cases[] = {
        {"send $u\rsend $p\r", "", "5551234", "jdoe", "pw", "send jdoe\rsend pw\r"},
        {"$p$p $p!", "", "", "", "secret", "secretsecret secret!"},
        // Markers without a value stay; "$m" is empty from the dial dialog.
        {"dial $n with $m as $u", "", "555", "", "", "dial 555 with $m as $u"},
        // Inserted text is never searched again, across markers too.
        {"$u/$p", "", "", "a$pb", "X", "a$pb/X"},
        {"$", "", "1", "2", "3", "$"},
        {"cost $$n $x", "", "9", "", "", "cost $9 $x"},
    };
    const CString script = Base() + "acme.scr";
    for (const Case& c : cases) {
        // Both files are reused, so each call must replace the script whole; leftovers of a longer
        // one would fail the exact comparison.
        WriteBytes(Path("acme.w31"), c.tmpl);
        EXPECT_TRUE(GenerateDialScript(script, c.m.c_str(), c.n.c_str(), c.u.c_str(), c.p.c_str()));
        EXPECT_EQ(ReadBytes(Path("acme.scr")), c.expect) << c.tmpl;
    }
    // The script holds a password: the user's alone.
    struct stat st;
    ASSERT_EQ(::stat(Path("acme.scr").c_str(), &st), 0);
    // The mask 077 keeps the bits of group and others: 0600 gives 0, while 0644 would give 044.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(DialScript, AMissingTemplateLeavesTheScriptUntouched)
{
    WriteBytes(Path("own.scr"), "the user's own script");
    // There is no own.w31, and the old text must survive, so the script can't be emptied before
    // the template has been read.
    EXPECT_FALSE(GenerateDialScript(Base() + "own.scr", "", "555", "u", "p"));
    EXPECT_EQ(ReadBytes(Path("own.scr")), "the user's own script");
    EXPECT_FALSE(GenerateDialScript("", "", "555", "u", "p"));
}

TEST_F(DialScript, TemplateNameIsTheLowerCasedScriptNameWithW31AndLongTemplatesAreCut)
{
    // Only the file name is lower-cased; the directory keeps its case.
    EXPECT_EQ(DialScriptTemplatePath("/Some/Dir/ACME.SCR"), "/Some/Dir/acme.w31");
    WriteBytes(Path("big.w31"), std::string(100005, 'x'));
    // BIG.scr finds big.w31, while the script itself is written under the name as given. Of the
    // 100005 bytes, the last five are dropped.
    EXPECT_TRUE(GenerateDialScript(Base() + "BIG.scr", "", "", "", ""));
    EXPECT_EQ(ReadBytes(Path("BIG.scr")).size(), 100000u);
}

TEST_F(DialScript, DialingSettingsOfTheInstallationApplyToTheEntry)
{
    const std::string ini = Path("velnaro.ini");
    const CString core = Base() + "core.ini";
    RASENTRY entry{};
    entry.dwSize = sizeof entry;
    CString external;

    // No script anywhere: nothing applies, an outside dialer alone is ignored.
    WriteBytes(ini, "[dialing]\nexternal=dialer --now\n");
    // The entry is zeroed, so its szScript is empty too, and without a script the call returns
    // false.
    EXPECT_FALSE(ApplyDialerSettings(&entry, external));
    EXPECT_TRUE(external.IsEmpty());
    EXPECT_FALSE(ApplyDialerSettings(nullptr, external));

    // The installation's script replaces the entry's, also in core.ini.
    WriteBytes(ini, "[dialing]\nscriptfile=/opt/isp/login.scr\nexternal=dialer --now\n");
    EXPECT_TRUE(ApplyDialerSettings(&entry, external));
    EXPECT_STREQ(entry.szScript, "/opt/isp/login.scr");
    EXPECT_EQ(external, "dialer --now");
    EXPECT_EQ(ReadProfileString("serial_0", "scriptfile", "", core), "/opt/isp/login.scr");
    EXPECT_EQ(ReadProfileString("wsaslip", "scriptfile", "", core), "/opt/isp/login.scr");

    // The entry's own script, without an outside dialer.
    WriteBytes(ini, "");
    std::strcpy(entry.szScript, "/home/u/acme.scr");
    EXPECT_TRUE(ApplyDialerSettings(&entry, external));
    // The string still held "dialer --now" from the step before, so this shows that the call
    // clears it.
    EXPECT_TRUE(external.IsEmpty());
    EXPECT_EQ(ReadProfileString("wsaslip", "scriptfile", "", core), "/home/u/acme.scr");
}

}  // namespace

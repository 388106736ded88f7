/*
 * Checks how CAppData reads and writes the provider list in appdata.dat, and how it finds, adds,
 * removes and bills providers. Small helpers build the expected file piece by piece: a count, then
 * per record a class tag and its fields, then three reserved strings. A test writes such bytes
 * first and then constructs a CAppData, which loads them by itself. Saved files are compared byte
 * for byte, with the protected password taken from the file itself. Damaged files, an unwritable
 * directory and a missing key are tried as well.
 */
#include "net/appdata.h"

#include "nettest.h"
#include "platform/system/dataprotect.h"
#include "platform/ui/responder.h"
#include "support/keptaside.h"

#include <cmath>

using namespace nettest;

namespace {

class AppData : public NetTest {
protected:
    std::string File() const { return Path("appdata.dat"); }
    CModalResponder m_responder;  // answers the damaged-file notes
};

// The expected values of one provider in the order of the file. The helpers below use it both to
// write a record and to check what was read.
struct Provider {
    std::string name, login, password, loginPrompt, passwordPrompt, preamble;
    float fee, charges, freeHours, costPerHour;
    int32_t billDay;
    std::string strings[11];
};

// Each field has a value of its own, so two fields read in the wrong order are noticed. 0.1f has
// no exact binary form, which makes it a good test of the stored bits.
const Provider kAcme = {"Acme Net",
                        "jdoe",
                        "pa$$word",
                        "login:",
                        "Password:",
                        "ATZ",
                        19.95f,
                        0.1f,
                        10.0f,
                        1.5f,
                        7,
                        {"pop.acme.example", "smtp.acme.example", "news.acme.example", "Level 2",
                         "http://www.acme.example/", "billing@acme.example", "555-0100", "http://help.acme.example/",
                         "help@acme.example", "555-0199", "Calls answered 9 to 5."}};
const Provider kBeta = {"Beta Online", "bo", "",   "",   "", "",
                        0.0f,          0.0f, 0.0f, 0.0f, 0,  {"", "", "", "", "", "", "", "", "", "", ""}};

// The tag that precedes the first record of a class in an MFC archive: 0xFFFF for a new class, the
// schema number, the length of the name (14) and the name without a closing zero.
std::string ClassRecord(uint16_t schema)
{
    Bytes b;
    b.u16(0xFFFF).u16(schema).u16(14);
    return b.data() + "CProviderEntry";
}

// The password is passed separately, because the file may hold it in the clear or protected while
// p.password is always the clear one.
std::string Fields(const Provider& p, const std::string& storedPassword)
{
    Bytes b;
    b.str(p.name).str(p.login).str(storedPassword).str(p.loginPrompt).str(p.passwordPrompt).str(p.preamble);
    b.f32(p.fee).f32(p.charges).f32(p.freeHours).f32(p.costPerHour).u32(uint32_t(p.billDay));
    for (const std::string& s : p.strings)
        b.str(s);
    return b.data();
}

std::string Count(uint16_t n)
{
    Bytes b;
    b.u16(n);
    return b.data();
}

// These three strings follow the last record. They must survive a load and a save unchanged.
std::string Reserved(const std::string& a, const std::string& b, const std::string& c)
{
    Bytes r;
    r.str(a).str(b).str(c);
    return r.data();
}

// A record that is not the first of its class refers back to class index 1.
std::string BackRef()
{
    Bytes b;
    // The high bit marks a reference to a class already named, and the rest is its index. Every
    // later record refers to the same class, so the value is the same for all of them.
    b.u16(0x8001);
    return b.data();
}

void ExpectProvider(const CProviderEntry* e, const Provider& p)
{
    // Leaves the helper on a null entry, before the pointer is used below.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, p.name.c_str());
    EXPECT_EQ(e->login_name, p.login.c_str());
    EXPECT_EQ(e->login_password, p.password.c_str());
    EXPECT_EQ(e->login_prompt, p.loginPrompt.c_str());
    EXPECT_EQ(e->password_prompt, p.passwordPrompt.c_str());
    EXPECT_EQ(e->login_preamble, p.preamble.c_str());
    // Compares the bits, not the values, since the four bytes must come through the file
    // unchanged.
    EXPECT_EQ(std::memcmp(&e->monthly_fee, &p.fee, 4), 0);
    EXPECT_EQ(std::memcmp(&e->month_charges, &p.charges, 4), 0);
    EXPECT_EQ(std::memcmp(&e->free_hours, &p.freeHours, 4), 0);
    EXPECT_EQ(std::memcmp(&e->cost_per_hour, &p.costPerHour, 4), 0);
    EXPECT_EQ(e->bill_cycl_day, p.billDay);
    // The order must match Provider::strings, which is the order in the file.
    const CString* fields[11] = {&e->mail_server,  &e->smtp_server,   &e->news_server,   &e->clarinet,
                                 &e->homepage,     &e->billing_mail,  &e->billing_phone, &e->service_homepage,
                                 &e->service_mail, &e->service_phone, &e->service_policy};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(*fields[i], p.strings[i].c_str()) << i;
}

// Reads the length-prefixed string at the offset (short strings only).
std::string StringAt(const std::string& bytes, size_t offset)
{
    if (offset >= bytes.size())
        return {};
    // The cast keeps a length above 127 from turning negative where char is signed.
    const size_t n = uint8_t(bytes[offset]);
    return bytes.substr(offset + 1, n);
}

TEST_F(AppData, OlderClearPasswordsAreReadAndSavedProtectedInTheExactLayout)
{
    // A file of an earlier version: passwords in the clear.
    const std::string older = Count(2) + ClassRecord(1) + Fields(kAcme, kAcme.password) + BackRef() +
                              Fields(kBeta, kBeta.password) + Reserved("r1", "", "r3");
    WriteBytes(File(), older);

    CAppData data;
    // The constructor has already loaded the file, so no call to Load is needed.
    ASSERT_EQ(data.GetCount(), 2);
    ExpectProvider(data.GetProvider(0), kAcme);
    ExpectProvider(data.GetProvider(1), kBeta);
    EXPECT_EQ(data.reserved_1, "r1");
    EXPECT_EQ(data.reserved_3, "r3");

    ASSERT_TRUE(data.Save());
    const std::string saved = ReadBytes(File());
    EXPECT_EQ(saved.find("pa$$word"), std::string::npos);

    // The golden bytes, with the protected password as it was sealed.
    const size_t passwordAt = Count(2).size() + ClassRecord(1).size() + 1 + kAcme.name.size() + 1 + kAcme.login.size();
    // The test cannot know the protected text beforehand. It takes it from the file, checks that
    // it opens to the right password, and puts it into the golden bytes so that all the rest can
    // be compared exactly.
    const std::string stored = StringAt(saved, passwordAt);
    ASSERT_TRUE(IsProtectedSecret(stored));
    std::string clear;
    ASSERT_TRUE(UnprotectSecret(stored, clear));
    EXPECT_EQ(clear, "pa$$word");
    // An empty password stays empty.
    const std::string golden =
        Count(2) + ClassRecord(1) + Fields(kAcme, stored) + BackRef() + Fields(kBeta, "") + Reserved("r1", "", "r3");
    EXPECT_EQ(saved, golden);

    CAppData again;
    ExpectProvider(again.GetProvider(0), kAcme);
    ExpectProvider(again.GetProvider(1), kBeta);
}

TEST_F(AppData, DamageInTheThirdRecordKeepsTheFirstTwo)
{
    Provider third = kBeta;
    third.name = "Gamma";
    const std::string whole = Count(3) + ClassRecord(1) + Fields(kAcme, "x") + BackRef() + Fields(kBeta, "") +
                              BackRef() + Fields(third, "") + Reserved("a", "b", "c");
    // Points just behind the third record's class tag. Ten more bytes cover the name (6), the
    // login (3) and the empty password (1), so the file ends where the login prompt should begin.
    const size_t thirdStart = whole.size() - Reserved("a", "b", "c").size() - Fields(third, "").size();
    WriteBytes(File(), whole.substr(0, thirdStart + 10));

    CAppData data;
    EXPECT_EQ(data.GetCount(), 2);
    EXPECT_EQ(data.GetProvider(1)->name, "Beta Online");
    EXPECT_EQ(data.GetProvider(2), nullptr);
    // The reserved strings come after the damage, so they are not read, and the half-read third
    // record is not added.
    EXPECT_TRUE(data.reserved_1.IsEmpty());
    // The damaged file was kept aside, the user told, before a save could
    // replace it with the two.
    EXPECT_EQ(KeptAsideBytes(File()), whole.substr(0, thirdStart + 10));
    EXPECT_EQ(m_responder.Asked().size(), 1u);
    EXPECT_TRUE(data.Save());
    CAppData saved;
    EXPECT_EQ(saved.GetCount(), 2);
}

TEST_F(AppData, LoadReportsFailureForDamageAndForAMissingFile)
{
    CAppData none;
    EXPECT_EQ(none.GetCount(), 0);
    // The constructor gives no result, so Load is called again to see the failure itself.
    EXPECT_FALSE(none.Load());

    // Five bytes hold the length of the name and "Acme", so the record breaks off inside its first
    // string.
    WriteBytes(File(), Count(1) + ClassRecord(1) + Fields(kAcme, "x").substr(0, 5));
    CAppData damaged;
    EXPECT_EQ(damaged.GetCount(), 0);
    EXPECT_FALSE(damaged.Load());
}

// The schema number does not choose a layout: the fields are read the same way, down to the last
// one. The stored password is not in protected form and is taken as it is.
TEST_F(AppData, AnotherSchemaNumberIsReadWithThisLayout)
{
    WriteBytes(File(), Count(1) + ClassRecord(2) + Fields(kAcme, "clear") + Reserved("", "", ""));
    CAppData data;
    ASSERT_EQ(data.GetCount(), 1);
    EXPECT_EQ(data.GetProvider(0)->login_password, "clear");
    EXPECT_EQ(data.GetProvider(0)->service_policy, "Calls answered 9 to 5.");
}

TEST_F(AppData, FindProviderIgnoresCaseAndSurroundingBlanksAndTakesTheFirst)
{
    CAppData data;
    auto* first = new CProviderEntry;
    first->name = "  Acme Net ";
    auto* second = new CProviderEntry;
    second->name = "ACME NET";
    auto* blank = new CProviderEntry;
    blank->name = "   ";
    data.AddProvider(first);
    data.AddProvider(second);
    data.AddProvider(blank);
    EXPECT_EQ(data.FindProvider("acme net"), first);
    EXPECT_EQ(data.FindProvider(" ACME NET\t"), first);
    // Blanks are trimmed on both sides, so an empty name finds the entry whose name is all blanks.
    EXPECT_EQ(data.FindProvider(""), blank);
    // The whole name has to match; its beginning is not enough.
    EXPECT_EQ(data.FindProvider("Acme"), nullptr);
    EXPECT_EQ(data.GetProvider(3), nullptr);
    EXPECT_EQ(data.GetProvider(-1), nullptr);
}

TEST_F(AppData, RemovingTheLastProviderWritesAnEmptyListAndTheReservedStrings)
{
    WriteBytes(File(), Count(1) + ClassRecord(1) + Fields(kBeta, "") + Reserved("a", "b", "c"));
    CAppData data;
    ASSERT_EQ(data.GetCount(), 1);
    CProviderEntry stranger;
    EXPECT_TRUE(data.RemoveProvider(&stranger));  // not in the list: nothing removed, still saved
    EXPECT_EQ(data.GetCount(), 1);
    // Removing also saves, so the file can be read below without a call to Save.
    EXPECT_TRUE(data.RemoveProvider(data.GetProvider(0)));
    EXPECT_EQ(data.GetCount(), 0);
    // With no records there is no class tag either: the reserved strings follow the count
    // directly.
    EXPECT_EQ(ReadBytes(File()), Count(0) + Reserved("a", "b", "c"));
}

TEST_F(AppData, SaveFailureLeavesTheOldFileAndReportsFalse)
{
    WriteBytes(File(), Count(0) + Reserved("", "", ""));
    CAppData data;
    data.AddProvider(new CProviderEntry);
    // Without write permission on the directory no file can be created or replaced in it.
    ASSERT_EQ(::chmod(m_dir.path().toUtf8().constData(), 0500), 0);
    const bool saved = data.Save();
    ::chmod(m_dir.path().toUtf8().constData(), 0700);
    // Root may write in spite of the permissions, so the failure cannot be expected there. The
    // permissions are already back by now, so that the directory can be cleaned up.
    if (::geteuid() != 0) {
        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadBytes(File()), Count(0) + Reserved("", "", ""));
    }
}

// Without a key to protect a changed password, the one saved before stays in
// the file and the user is told.
TEST_F(AppData, APasswordThatCannotBeProtectedKeepsTheSavedOneAndSaysSo)
{
    WriteBytes(File(), Count(1) + ClassRecord(1) + Fields(kAcme, kAcme.password) + Reserved("", "", ""));
    {
        CAppData data;
        ASSERT_TRUE(data.Save());  // protected with this user's key
    }
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // "plain" is an ordinary file, so no directory can exist below it and a key can be neither
    // found nor made there.
    WriteBytes(Path("plain"), "x");
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/plain/config").toUtf8());
    CModalResponder responder;
    {
        CAppData data;
        ASSERT_EQ(data.GetCount(), 1);
        data.GetProvider(0)->SetLoginPassword("changed");
        // The save still succeeds: the rest of the record is written, and only the password falls
        // back to the protected text that was read.
        EXPECT_TRUE(data.Save());
    }
    qputenv("XDG_CONFIG_HOME", config);
    // The missing key is told of when the stored password is read, the
    // password kept when it is saved.
    ASSERT_EQ(responder.Asked().size(), 2u);
    EXPECT_TRUE(responder.Asked()[0].text.find("is missing") != std::string::npos) << responder.Asked()[0].text;
    EXPECT_EQ(responder.Asked()[1].text,
              "The dial-in password of Acme Net could not be protected for saving, so it was not saved. The password "
              "saved before is kept.");
    EXPECT_EQ(ReadBytes(File()).find("changed"), std::string::npos);
    // With the old setting back, the key is found again and the kept password opens.
    CAppData again;
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetProvider(0)->login_password, "pa$$word");
}

// Only full hours count, and only those beyond the free ones: 659 minutes are 10 hours and cost
// the fee of 20, while 660 are 11 and add 1.5. Without a floor at zero, 0 minutes would take 10
// hours at 1.5 off the fee and give 5.
TEST(ProviderCharges, UnusedFreeHoursAreNoCreditAgainstTheFee)
{
    CProviderEntry e;
    e.monthly_fee = 20;
    e.free_hours = 10;
    e.cost_per_hour = 1.5f;
    const struct {
        int minutes;
        float charges;
    } cases[] = {{0, 20}, {59, 20}, {60, 20}, {600, 20}, {659, 20}, {660, 21.5f}, {720, 23}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(e.ComputeCharges(c.minutes), c.charges) << c.minutes;
        // The result is also stored in the entry, where it replaces the last one and is not added
        // to it.
        EXPECT_FLOAT_EQ(e.month_charges, c.charges);
    }
    e.free_hours = 0;
    EXPECT_FLOAT_EQ(e.ComputeCharges(0), 20);
    // Without free hours, 125 minutes are 2 full hours: 20 + 2 * 1.5 = 23.
    EXPECT_FLOAT_EQ(e.ComputeCharges(125), 23);
}

}  // namespace

// The Telnet host list: the record's stored form byte for byte, the list
// file, AddTelnetHost with and without the Telnet window's document, the
// sorts and the range checks.
#include "telnet/telnetdoc.h"

#include "core/progexceptions.h"
#include "core/velnaroapp.h"
#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "platform/base/safefile.h"
#include "platform/ui/responder.h"
#include "support/bytes.h"
#include "support/keptaside.h"
#include "support/freshhome.h"
#include "support/fulldisk.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

using testbytes::Bytes;
using testbytes::FileExists;
using testbytes::ReadBytes;
using testbytes::WriteBytes;

namespace {

// The stored form of one host, as the file holds it.
Bytes& HostBytes(Bytes& b, const std::string& name, const std::string& address, const std::string& description,
                 uint32_t port, const std::string& face = "Terminal", uint32_t size = 12)
{
    b.str(name).str(address).str(description).u32(0).u32(0).u32(0).u32(0);
    b.u32(size).u32(0).u8(0).u8(0).u8(0).u8(0).u8(49).u32(0).str(face);
    return b.u32(0xFFFFFF).u32(port);
}

class TelnetHostsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = std::string(GetDataBaseDirectory().c_str()) + "telnsrvr.dat";
    }

    // Loads the file into a document as the Telnet window does.
    std::unique_ptr<CTelnetDoc> Load()
    {
        auto doc = std::make_unique<CTelnetDoc>();
        EXPECT_TRUE(doc->OnOpenDocument(m_file.c_str()));
        return doc;
    }

    CFreshHome m_dir;
    std::string m_file;
};

TEST_F(TelnetHostsTest, OneEmptyRecordGoldenBytes)
{
    // One record with all strings empty: the count, three empty strings, the
    // four stored reserved values, the font, the background and the port.
    CTelnetConnectionArray hosts;
    CTelnetConnection host("", "", "", 0, 0, 7, 0, 0, CTelnetConnection::DefaultFont(), 0xFFFFFF, 23);
    hosts.Add(&host);
    ASSERT_TRUE(WriteArchiveFile(m_file.c_str(), [&](CArchive& ar) { hosts.Serialize(ar); }));
    Bytes want;
    want.u16(1);
    HostBytes(want, "", "", "", 23);
    EXPECT_EQ(ReadBytes(m_file), want.data());

    // The third reserved value is not stored: it reads back as 0.
    auto doc = Load();
    ASSERT_EQ(doc->GetConnectionCount(), 1);
    const CTelnetConnection* back = doc->GetConnection(0);
    EXPECT_EQ(back->m_dwReserved[2], 0u);
    EXPECT_EQ(back->GetPort(), 23);
    EXPECT_EQ(back->GetBackground(), COLORREF(0xFFFFFF));
    EXPECT_EQ(std::string(back->m_font.m_strFaceName.c_str()), "Terminal");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(TelnetHostsTest, AddTelnetHostWithoutTheWindow)
{
    // A missing file becomes a file of one record; port text empty is 23.
    ASSERT_TRUE(AddTelnetHost("first", "first.example", "one", ""));
    Bytes one;
    one.u16(1);
    HostBytes(one, "first", "first.example", "one", 23);
    EXPECT_EQ(ReadBytes(m_file), one.data());

    // A three-host file gets the fourth host last; the text 2323 is port 2323.
    ASSERT_TRUE(AddTelnetHost("second", "10.0.0.2", "", "2323"));
    ASSERT_TRUE(AddTelnetHost("third", "third.example", "3", "23"));
    ASSERT_TRUE(AddTelnetHost("fourth", "fourth.example", "4", "2323"));
    Bytes four;
    four.u16(4);
    HostBytes(four, "first", "first.example", "one", 23);
    HostBytes(four, "second", "10.0.0.2", "", 2323);
    HostBytes(four, "third", "third.example", "3", 23);
    HostBytes(four, "fourth", "fourth.example", "4", 2323);
    EXPECT_EQ(ReadBytes(m_file), four.data());

    // A port text that is no port adds nothing: 65559 is never port 23.
    for (const char* pszPort : {"65559", "0", "99999999999", "x"})
        EXPECT_FALSE(AddTelnetHost("fifth", "fifth.example", "", pszPort)) << pszPort;
    EXPECT_EQ(ReadBytes(m_file), four.data());
}

// A list that cannot be written is told, naming the file, which keeps the
// hosts it held.
TEST_F(TelnetHostsTest, AddTelnetHostOnAFullDiskTellsTheUser)
{
    ASSERT_TRUE(AddTelnetHost("first", "first.example", "one", ""));
    const std::string before = ReadBytes(m_file);
    CModalResponder answers;
    {
        CFullDisk full;
        EXPECT_FALSE(AddTelnetHost("second", "second.example", "", ""));
    }
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "The Telnet hosts could not be saved to " + m_file +
                                           ": the changes made since it was last saved are not in the file.");
    EXPECT_EQ(ReadBytes(m_file), before);
}

TEST_F(TelnetHostsTest, AddTelnetHostKeepsADamagedFileAside)
{
    // Two hosts announced, one and a half written: the user's file is kept
    // aside whole and not replaced by a list of the new host alone.
    Bytes damaged;
    damaged.u16(2);
    HostBytes(damaged, "kept", "kept.example", "", 23);
    damaged.str("half");
    WriteBytes(m_file, damaged.data());
    CModalResponder answers;  // the user is told where the file went
    EXPECT_FALSE(AddTelnetHost("new", "new.example", "", ""));
    EXPECT_FALSE(FileExists(m_file));
    ASSERT_EQ(KeptAside(m_file).size(), 1u);
    EXPECT_EQ(KeptAsideBytes(m_file), damaged.data());

    // A count far beyond the file is damage too, and allocates nothing.
    Bytes huge;
    huge.u16(0xFFFF).u32(0x7FFFFFFF);
    HostBytes(huge, "only", "only.example", "", 23);
    WriteBytes(m_file, huge.data());
    auto doc = std::make_unique<CTelnetDoc>();
    EXPECT_FALSE(doc->OnOpenDocument(m_file.c_str()));
    EXPECT_EQ(doc->GetConnectionCount(), 0);
    EXPECT_EQ(KeptAside(m_file).size(), 2u);
    EXPECT_EQ(answers.Asked().size(), 2u);
}

TEST_F(TelnetHostsTest, AddTelnetHostGoesToTheOpenWindowsList)
{
    // Three hosts in the file and the Telnet window open on them: the new
    // host joins the window's list, which saves it (the file would otherwise
    // be overwritten by the window's older list when it closes).
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(AddTelnetHost(name, name, "", ""));
    CTelnetDoc* doc = Load().release();
    doc->SetPathName(m_file.c_str(), FALSE);
    g_pApp->SetToolWindow(CVelnaroApp::toolTelnet, doc, nullptr);
    const std::string before = ReadBytes(m_file);
    EXPECT_TRUE(AddTelnetHost("d", "d.example", "", "2323"));
    EXPECT_EQ(ReadBytes(m_file), before);
    ASSERT_EQ(doc->GetConnectionCount(), 4);
    EXPECT_EQ(std::string(doc->GetConnection(3)->GetAddress().c_str()), "d.example");
    EXPECT_EQ(doc->GetConnection(3)->GetPort(), 2323);
    EXPECT_TRUE(doc->IsModified());

    // Closing saves the list without asking.
    EXPECT_TRUE(doc->SaveModified());
    g_pApp->SetToolWindow(CVelnaroApp::toolTelnet, nullptr, nullptr);
    delete doc;
    Bytes four;
    four.u16(4);
    for (const char* name : {"a", "b", "c"})
        HostBytes(four, name, name, "", 23);
    HostBytes(four, "d", "d.example", "", 2323);
    EXPECT_EQ(ReadBytes(m_file), four.data());
}

TEST_F(TelnetHostsTest, SortsAndRanges)
{
    CTelnetDoc doc;
    auto add = [&](const char* name, const char* address, const char* description) {
        doc.AddConnection(new CTelnetConnection(name, address, description, 0, 0, 0, 0, 0,
                                                CTelnetConnection::DefaultFont(), 0xFFFFFF, 23));
    };
    add("gamma", "10.0.0.1", "x");
    add("Beta", "10.0.0.3", "Z");
    add("alpha", "10.0.0.2", "y");
    auto order = [&](CString (CTelnetConnection::*key)() const) {
        std::string s;
        for (int i = 0; i < doc.GetConnectionCount(); ++i)
            s += std::string((doc.GetConnection(i)->*key)().c_str()) + " ";
        return s;
    };
    doc.SortByName();
    EXPECT_EQ(order(&CTelnetConnection::GetName), "alpha Beta gamma ");
    doc.SortByAddress();
    EXPECT_EQ(order(&CTelnetConnection::GetAddress), "10.0.0.1 10.0.0.2 10.0.0.3 ");
    doc.SortByDescription();
    EXPECT_EQ(order(&CTelnetConnection::GetDescription), "x y Z ");

    // Many hosts take the larger gaps; the result is still in order.
    CTelnetConnectionArray many;
    std::vector<std::unique_ptr<CTelnetConnection>> owned;
    for (int i = 0; i < 200; ++i) {
        CString name;
        name.Format("H%03d", (i * 37) % 200);
        owned.push_back(std::make_unique<CTelnetConnection>());
        owned.back()->m_strName = name;
        many.Add(owned.back().get());
    }
    SortTelnetHosts(many, &CTelnetConnection::GetName);
    for (int i = 1; i < many.GetSize(); ++i)
        EXPECT_LT(many.GetAt(i - 1)->GetName().CompareNoCase(many.GetAt(i)->GetName()), 0);

    // Indexes outside the list throw the range exception, also an access
    // exception and a class-library exception.
    EXPECT_THROW(doc.GetConnection(3), CRangeException);
    EXPECT_THROW(doc.GetConnection(-1), CAccessException);
    EXPECT_THROW(doc.DeleteConnection(3), CException);
    try {
        doc.DeleteConnection(5);
    } catch (const CRangeException& e) {
        EXPECT_EQ(std::string(e.GetErrorText().c_str()), "DeleteConnection - Out of Range.");
    }
    doc.SetModifiedFlag(FALSE);
    doc.DeleteConnection(0);
    EXPECT_EQ(doc.GetConnectionCount(), 2);
    EXPECT_TRUE(doc.IsModified());
    // Modified with no file: the list cannot be closed.
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_TRUE(CAccessException().GetErrorText().IsEmpty());
}

}  // namespace

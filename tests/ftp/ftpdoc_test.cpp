/*
 * Checks the document behind the FTP window: the site list it reads from and writes to one file,
 * and the drives it offers. Each test works on a file in its own temporary directory, with the
 * configuration directory moved there as well. Raw bytes are written as input and read back as
 * output, so the file format itself is pinned down. A counting view sees the update hints, and the
 * responder shows that saving asks nothing.
 */
#include "core/progexceptions.h"
#include "ftp/ftpdoc.h"
#include "platform/base/damagedfile.h"
#include "platform/system/drives.h"
#include "platform/ui/responder.h"
#include "platform/ui/view.h"
#include "support/bytes.h"
#include "support/keptaside.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

// Counts the times the document has its views fill the sites box again.
class CCountingView : public CView {
public:
    // The comparison adds 1 for the sites hint and 0 for another hint.
    void OnUpdate(CView*, LPARAM lHint, CObject*) override { fills += lHint == FTP_HINT_SITES; }
    void OnDraw(CDC*) override {}
    int fills = 0;
};

class FtpDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        // Set before a document is opened, so that the tests keep away from the user's own
        // configuration.
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
        RegisterDamagedFileTeller(&m_quiet);
        // The document is the test's, not its view's to delete.
        m_doc.m_bAutoDelete = FALSE;
        m_doc.AddView(&m_view);
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
        // The teller is a member of the fixture and dies with it, so the registered pointer has to
        // be cleared first.
        RegisterDamagedFileTeller(nullptr);
    }
    std::string Path() const { return (m_dir.path() + "/ftpsrvrs.dat").toStdString(); }

    QTemporaryDir m_dir;
    QByteArray m_savedConfig;
    CModalResponder m_responder;
    CFTPDoc m_doc;
    CCountingView m_view;
    // Damaged files are kept without a word.
    class CQuietTeller : public IDamagedFileTeller {
    public:
        void TellDamagedFile(const CString&) override {}
    } m_quiet;
};

// A string as the file stores it: one length byte, then the characters. "Site" becomes 4 and four
// letters, "" a single 0. One byte limits the length to 255.
std::string Str(const std::string& s) { return std::string(1, char(s.size())) + s; }

TEST_F(FtpDocument, OpensTheSiteListLoadsDrivesAndSavesSilently)
{
    // The count is two bytes, low byte first, so 01 00 is one site, followed by its eight strings.
    // The explicit length 2 keeps the zero byte, which would otherwise end the literal.
    testbytes::WriteBytes(Path(), std::string("\x01\x00", 2) + Str("Site") + Str("host") + Str("") + Str("Auto") +
                                      Str("anonymous") + Str("") + Str("") + Str("/pub"));
    ASSERT_TRUE(m_doc.OnOpenDocument(Path().c_str()));
    // SaveModified writes to this path later. The flag is then cleared so that the first save has
    // nothing to do.
    m_doc.SetPathName(Path().c_str(), FALSE);
    m_doc.SetModifiedFlag(FALSE);
    EXPECT_EQ(m_doc.GetConnectionCount(), 1);
    EXPECT_EQ(m_doc.GetConnection(0)->GetInitialDirectory(), "/pub");
    EXPECT_EQ(m_view.fills, 1);
    // The root file system is always a drive.
    ASSERT_GE(m_doc.GetDriveCount(), 1);
    EXPECT_EQ(m_doc.GetDrive(0)->m_strRoot, "/");
    EXPECT_EQ(m_doc.GetDrive(0)->m_cLetter, 'C');
    EXPECT_GE(m_doc.GetDrive(0)->m_nType, int(DRIVE_REMOVABLE));
    try {
        // The count is the first index out of range, so this must throw, and the next line is
        // reached only if it does not.
        m_doc.GetDrive(m_doc.GetDriveCount());
        ADD_FAILURE();
    } catch (const CRangeException& e) {
        EXPECT_EQ(e.GetErrorText(), "GetDrive - Out of Range");
    }

    EXPECT_TRUE(m_doc.SaveModified());  // nothing changed: nothing written
    m_doc.AddConnection(new CFtpConnection("Two", "h2", "", "Auto", "u", "secret", "", ""));
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(m_doc.SaveModified());
    EXPECT_TRUE(m_responder.Asked().empty());
    EXPECT_FALSE(m_doc.IsModified());
    CFtpConnectionArray saved;
    ASSERT_TRUE(LoadFtpSiteList(Path().c_str(), saved));
    ASSERT_EQ(saved.GetConnectionCount(), 2);
    EXPECT_EQ(saved.GetConnection(1)->GetPassword(), "secret");

    // Deleted from the end, so that the first removal does not shift the index of the second.
    m_doc.DeleteConnection(1);
    m_doc.DeleteConnection(0);
    EXPECT_EQ(m_doc.GetConnectionCount(), 0);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(m_doc.SaveModified());
    // An empty list is still written, as a count of zero, so the deleted sites do not return at
    // the next start.
    EXPECT_EQ(testbytes::ReadBytes(Path()), std::string("\x00\x00", 2));
}

TEST_F(FtpDocument, WithoutAPathAChangedListIsNotSaved)
{
    ASSERT_TRUE(m_doc.OnNewDocument());
    EXPECT_GE(m_doc.GetDriveCount(), 1);
    m_doc.AddConnection(new CFtpConnection);
    // With no file to write to, the save reports failure and does not ask for a name.
    EXPECT_FALSE(m_doc.SaveModified());
    EXPECT_TRUE(m_responder.Asked().empty());
}

TEST_F(FtpDocument, ADamagedSiteListIsKeptAsideAndTheListIsEmpty)
{
    // The count promises three sites, but the data ends after the first string of the first one.
    const std::string damaged = std::string("\x03\x00", 2) + Str("A");
    testbytes::WriteBytes(Path(), damaged);
    EXPECT_FALSE(m_doc.OnOpenDocument(Path().c_str()));
    EXPECT_EQ(m_doc.GetConnectionCount(), 0);
    EXPECT_EQ(KeptAsideBytes(Path()), damaged);
}

}  // namespace

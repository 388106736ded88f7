#include "browser/ftplisting.h"

#include "browser/ftpcatch.h"
#include "browser/htmldocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

// The page a listing becomes, and its entries as "D name href" or
// "F name href |info|".
struct Listing {
    std::string html;
    std::vector<std::string> entries;
};

Listing ListingOf(const char* pszDirectory, const std::vector<std::string>& blocks, LONG nServerType)
{
    SetFtpServerType(nServerType);
    CHtmlDocument doc;
    CFtpParser parser(&doc, URL(pszDirectory, GetEmptyURL()));
    parser.Begin();
    // As a socket feeds it: never more than the sink offers.
    for (const std::string& block : blocks)
        for (size_t at = 0; at < block.size();) {
            const size_t n = std::min(block.size() - at, size_t(parser.GetBufferSpace()));
            std::memcpy(parser.GetBuffer(), block.data() + at, n);
            parser.Process(int(n));
            at += n;
        }
    parser.End();
    Listing listing;
    doc.GetText(1, listing.html);
    static const std::regex entry(
        R"re(<LI> (Directory |File      ) <A STYLE=(?:DIRECTORY|FILE) HREF="([^"]*)">([^<]*)</A>(  ([^<]*))?)re");
    for (auto it = std::sregex_iterator(listing.html.begin(), listing.html.end(), entry); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        std::string text = (m[1].str()[0] == 'D' ? "D " : "F ") + m[3].str() + " " + m[2].str();
        if (m[1].str()[0] == 'F')
            text += " |" + m[5].str() + "|";
        listing.entries.push_back(text);
    }
    return listing;
}

struct FamilyCase {
    LONG type;
    std::string line;
    std::vector<std::string> entries;  // of a listing of ftp://h/pub/
};

// Every server family, with the lines that show how it is read.
TEST(FtpListingTest, LinesOfEveryServerFamily)
{
    const char* const unixFile = "-rw-r--r--   1 owner    group       1234 Jan 01 12:00 notes.txt";
    const FamilyCase cases[] = {
        // UNIX (and the type before anything is known).
        {FTPSERVER_UNIX, unixFile, {"F notes.txt ftp://h/pub/notes.txt |    1234 Jan 01 12:00|"}},
        {FTPSERVER_NONE, unixFile, {"F notes.txt ftp://h/pub/notes.txt |    1234 Jan 01 12:00|"}},
        {FTPSERVER_UNIX, "drwxr-xr-x   2 owner    group        512 Jan 01 12:00 pub", {"D pub ftp://h/pub/pub/"}},
        {FTPSERVER_UNIX, "drwxr-xr-x   2 owner    group        512 Jan 01 12:00 .", {}},
        {FTPSERVER_UNIX, "drwxr-xr-x   2 owner    group        512 Jan 01 12:00 ..", {}},
        {FTPSERVER_UNIX,
         "lrwxrwxrwx   1 owner    group          7 Jan 01 12:00 bin -> usr/bin",
         {"D bin ftp://h/pub/bin/"}},
        {FTPSERVER_UNIX, "lrwxrwxrwx   1 owner    group          7 Jan 01 12:00 bin", {}},
        {FTPSERVER_UNIX,
         "-rw-r--r--   1 owner    group       1234 Jan 01 12:00 trailing.txt   \t",
         {"F trailing.txt ftp://h/pub/trailing.txt |    1234 Jan 01 12:00|"}},
        {FTPSERVER_UNIX, "total 12", {}},
        // Names with blanks keep them, read by the columns.
        {FTPSERVER_UNIX,
         "-rw-r--r--   1 owner    group         10 Mar  5  1999 My Notes  v2.txt",
         {"F My Notes  v2.txt ftp://h/pub/My%20Notes%20%20v2.txt |      10 Mar  5  1999|"}},
        {FTPSERVER_UNIX,
         "drwxr-xr-x   2 0        0            4096 Dec 15 16:29 Old Stuff",
         {"D Old Stuff ftp://h/pub/Old%20Stuff/"}},
        {FTPSERVER_UNIX,
         "lrwxrwxrwx   1 0        0               7 Dec 15 16:29 my link -> far away",
         {"D my link ftp://h/pub/my%20link/"}},
        // A listing without the date columns: the last word.
        {FTPSERVER_UNIX, "-rw-r--r-- 1 x y 5 somefile", {"F somefile ftp://h/pub/somefile ||"}},
        // NCSA and CUTCP.
        {FTPSERVER_NCSA, "SUBDIR      <DIR>", {"D SUBDIR ftp://h/pub/SUBDIR/"}},
        {FTPSERVER_NCSA, "lower <dir>", {"D lower ftp://h/pub/lower/"}},
        {FTPSERVER_NCSA, "README.TXT   1234", {"F README.TXT ftp://h/pub/README.TXT ||"}},
        // VMS and MultiNet.
        {FTPSERVER_VMS, "DATA.DIR;1  1/3  1-JAN-1995 12:00 [GROUP,OWNER]", {"D DATA ftp://h/pub/DATA/"}},
        {FTPSERVER_VMS, "FILE.TXT;2  5/6  1-JAN-1995 12:00", {"F FILE.TXT;2 ftp://h/pub/FILE.TXT;2 ||"}},
        {FTPSERVER_MULTINET, "TAB.TXT;3\t5/6", {"F TAB.TXT;3 ftp://h/pub/TAB.TXT;3 ||"}},
        {FTPSERVER_VMS, " continued line;1", {}},
        {FTPSERVER_VMS, "Total of 2 files.", {}},
        {FTPSERVER_VMS, ".DIR;1", {"F .DIR;1 ftp://h/pub/.DIR;1 ||"}},
        // PC servers.
        {FTPSERVER_PC, "DOCS/  ", {"D DOCS ftp://h/pub/DOCS/"}},
        {FTPSERVER_PC, "WIN\\", {"D WIN ftp://h/pub/WIN/"}},
        {FTPSERVER_PC, "AUTOEXEC.BAT 512", {"F AUTOEXEC.BAT ftp://h/pub/AUTOEXEC.BAT ||"}},
        // Windows NT, DOS style.
        {FTPSERVER_WINNT, "12-15-26  04:29PM       <DIR>          Programs", {"D Programs ftp://h/pub/Programs/"}},
        {FTPSERVER_WINNT,
         "12-15-26  04:29PM                 1234 readme.txt",
         {"F readme.txt ftp://h/pub/readme.txt ||"}},
        {FTPSERVER_WINNT, "nonameline", {}},
        // "WINDOWS NT Type: L8": fixed columns.
        {FTPSERVER_WINNT_L8, "d    " + std::string(46, 'x') + "Folder", {"D Folder ftp://h/pub/Folder/"}},
        {FTPSERVER_WINNT_L8,
         "-r--r--r-- 1 owner" + std::string(5, ' ') + std::string(51 - 5, '.') + "file.dat",
         {"F file.dat ftp://h/pub/file.dat ||"}},
        {FTPSERVER_WINNT_L8, "short     line", {}},
        // "PC Type: L8": 8.3 names in columns.
        {FTPSERVER_PC_L8, "SUBDIR   <DIR>", {"D SUBDIR ftp://h/pub/SUBDIR/"}},
        {FTPSERVER_PC_L8, "README   TXT      100", {"F README.TXT ftp://h/pub/README.TXT ||"}},
        {FTPSERVER_PC_L8, " 100", {}},
        {FTPSERVER_PC_L8, "AUTOEXECXBAT 100", {"F AUTOEXEC.BAT ftp://h/pub/AUTOEXEC.BAT ||"}},
        {FTPSERVER_PC_L8, "NOEXT 100", {"F NOEXT ftp://h/pub/NOEXT ||"}},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + ": " + c.line);
        EXPECT_EQ(ListingOf("ftp://h/pub/", {c.line + "\r\n"}, c.type).entries, c.entries);
    }
}

// The page around the entries: heading, parent link (none at the root).
TEST(FtpListingTest, HeadingAndParentLink)
{
    const Listing root = ListingOf("ftp://h/", {}, FTPSERVER_UNIX);
    EXPECT_EQ(root.html.rfind("<HTML><HEAD><TITLE>FTP directory</TITLE></HEAD><BODY><UL><H3>Directory / on h</H3><PRE>"
                              "</UL></PRE></BODY></HTML>",
                              0),
              0u)
        << root.html;
    EXPECT_EQ(root.html.find("Parent"), std::string::npos);

    const Listing pub = ListingOf("ftp://h/pub/", {}, FTPSERVER_UNIX);
    EXPECT_NE(pub.html.find("<H3>Directory /pub/ on h</H3><PRE><LI> Parent     <A STYLE=PARENT HREF=\"ftp://h/\">"
                            "Back to previous directory</A>"),
              std::string::npos)
        << pub.html;
    const Listing deep = ListingOf("ftp://h:2121/pub/My%20Dir/", {}, FTPSERVER_UNIX);
    EXPECT_NE(deep.html.find("<H3>Directory /pub/My Dir/ on h</H3>"), std::string::npos) << deep.html;
    // A server on another port keeps its port in every link.
    EXPECT_NE(deep.html.find("HREF=\"ftp://h:2121/pub/\">Back"), std::string::npos) << deep.html;
}

// A listing cut into blocks anywhere gives each entry once, and a last line
// without its line end still counts.
TEST(FtpListingTest, BlocksSplitAnywhere)
{
    const std::string text = "total 2\r\n"
                             "-rw-r--r--   1 0        0              11 Dec 15 16:29 hello.txt\r\n"
                             "\r\n"
                             "drwxr-xr-x   2 0        0            4096 Dec 15 16:29 docs\n"
                             "-rw-r--r--   1 0        0               3 Dec 15 16:29 last.bin";
    const std::vector<std::string> expected = {
        "F hello.txt ftp://h/pub/hello.txt |       11 Dec 15 16:29|",
        "D docs ftp://h/pub/docs/",
        "F last.bin ftp://h/pub/last.bin |        3 Dec 15 16:29|",
    };
    for (size_t split = 0; split <= text.size(); ++split) {
        SCOPED_TRACE(split);
        EXPECT_EQ(ListingOf("ftp://h/pub/", {text.substr(0, split), text.substr(split)}, FTPSERVER_UNIX).entries,
                  expected);
    }
}

// What the server names is only ever text: no tag, attribute or address of
// the page can be bent by it.
TEST(FtpListingTest, NamesAreEscaped)
{
    const Listing listing = ListingOf("ftp://h/pub/",
                                      {"-rw-r--r--   1 0  0  1 Dec 15 16:29 a\"><script>x</script>&b?c#d%e.txt\r\n"
                                       "drwxr-xr-x   2 0  0  1 Dec 15 16:29 <B>bold</B>\r\n"},
                                      FTPSERVER_UNIX);
    EXPECT_EQ(listing.html.find("<script>"), std::string::npos) << listing.html;
    EXPECT_EQ(listing.html.find("<B>"), std::string::npos) << listing.html;
    EXPECT_NE(listing.html.find("HREF=\"ftp://h/pub/a%22%3E%3Cscript%3Ex%3C%2Fscript%3E%26b%3Fc%23d%25e.txt\">"
                                "a&quot;&gt;&lt;script&gt;x&lt;/script&gt;&amp;b?c#d%e.txt</A>"),
              std::string::npos)
        << listing.html;
    // The link leads back to the very name.
    URL url("ftp://h/pub/a%22%3E%3Cscript%3Ex%3C%2Fscript%3E%26b%3Fc%23d%25e.txt", GetEmptyURL());
    ASSERT_TRUE(url.DecodePath());
    EXPECT_STREQ(url.m_path.GetText(), "/pub/a\"><script>x</script>&b?c#d%e.txt");
}

// A name outside ASCII shows in the code page whether the server sends UTF-8
// or 8-bit text; its link keeps the server's own bytes.
TEST(FtpListingTest, NamesShowInTheCodePageAndLinkTheServersBytes)
{
    const Listing listing = ListingOf("ftp://h/caf%C3%A9/",
                                      {"-rw-r--r--   1 0  0  1 Dec 15 16:29 men\xc3\xba.txt\r\n"
                                       "drwxr-xr-x   2 0  0  1 Dec 15 16:29 \xf1"
                                       "and\xfa\r\n"},
                                      FTPSERVER_UNIX);
    EXPECT_NE(listing.html.find("<H3>Directory /caf\xe9/ on h</H3>"), std::string::npos) << listing.html;
    EXPECT_NE(listing.html.find("HREF=\"ftp://h/caf%C3%A9/men%C3%BA.txt\">men\xfa.txt</A>"), std::string::npos)
        << listing.html;
    EXPECT_NE(listing.html.find("HREF=\"ftp://h/caf%C3%A9/%F1and%FA/\">\xf1"
                                "and\xfa</A>"),
              std::string::npos)
        << listing.html;
}

// A Windows NT server that lists in the UNIX manner is read as UNIX from its
// first such line on.
TEST(FtpListingTest, WindowsNtInUnixMode)
{
    const Listing listing = ListingOf("ftp://h/pub/",
                                      {"-rwxr-xr-x   1 owner    group          10 Jan 01 12:00 first.txt\r\n"
                                       "drwxrwxrwx   1 owner    group           0 Jan 01 12:00 second dir\r\n"},
                                      FTPSERVER_WINNT);
    EXPECT_EQ(listing.entries, (std::vector<std::string>{"F first.txt ftp://h/pub/first.txt |       10 Jan 01 12:00|",
                                                         "D second dir ftp://h/pub/second%20dir/"}));
    EXPECT_EQ(GetFtpServerType(), FTPSERVER_UNIX);
}

}  // namespace

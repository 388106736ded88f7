/*
 * Pins down how addresses are split into parts, resolved against a base, written back as text and
 * judged fit to send. The table of rows is run twice through Make: one pass compares the parts and
 * the formatted text with the row, the other parses that text again and expects the same address.
 * The single tests after it cover what a table row can't express: cleared state, shared texts,
 * form data, refused ports and line breaks, the path for the content filter and the comparison of
 * requests. Dot segment removal is also checked against a slower model on random paths. The
 * current address is global state, so the test that sets it also resets it.
 */
#include "common/url.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Built from pointer and length, so a zero byte inside the text stays in the result instead of
// ending it.
std::string S(const CSharedString& s) { return std::string(s.GetText(), size_t(s.GetLength())); }

// Formatted text with the fragment, for comparing with RFC 3986's results
// (formatting itself never writes the fragment).
std::string WithFragment(const URL& url)
{
    std::string text = url.GetText().str();
    if (!url.m_fragment.IsEmpty())
        text += "#" + S(url.m_fragment);
    return text;
}

// The last segment "d;p" and the query "q" show what a reference inherits. "g" replaces the
// segment and drops the query, "?y" keeps the segment and replaces the query, and "" or "#s" keep
// both.
constexpr const char* kRfcBase = "http://a/b/c/d;p?q";
// Recognised by its text, not by its pointer, so it has to be a text that no row needs as a real
// base.
constexpr const char* kTyped = "(typed)";  // the text goes through CompleteFromInput

// The rows fill these fields by position, so a new field belongs at the end or has to be added to
// each row. A null rfc skips the comparison with the RFC. With an rfc given, a null differs
// demands equality and a set one demands a difference; without an rfc, differs is a note to the
// reader and is not checked.
struct Row {
    const char* base;  // resolved against the empty URL first; kTyped for typed input
    const char* text;
    // The index LookupScheme returns: 0 http, 1 file, 2 ftp, 3 gopher, 4 mailto, 5 news, 6 telnet,
    // 7 wais, 8 memory. Reordering the schemes changes these numbers in the rows and in the lookup
    // test below.
    int scheme;
    // Holds a host name for schemes with hosts, but the whole rest of the text for opaque ones,
    // such as "comp.lang.c" for "news:comp.lang.c". An unknown scheme keeps its full text here,
    // scheme included, with path and query empty.
    const char* host;
    int port;
    const char* path;
    // Query and fragment are compared without their leading "?" and "#", and an empty string means
    // the address has none.
    const char* query;
    const char* fragment;
    const char* formatted;
    const char* rfc;      // RFC 3986's result for the same reference, when it is one of its examples
    const char* differs;  // why this row deliberately gives another result than the RFC or the old rule
};

// clang-format off
const Row kRows[] = {
    // RFC 3986 section 5.4.1, normal examples.
    {kRfcBase, "g:h", SCHEME_OTHER, "g:h", 0, "", "", "", "g:h", "g:h", nullptr},
    {kRfcBase, "g", 0, "a", 0, "/b/c/g", "", "", "http://a/b/c/g", "http://a/b/c/g", nullptr},
    {kRfcBase, "./g", 0, "a", 0, "/b/c/g", "", "", "http://a/b/c/g", "http://a/b/c/g", nullptr},
    {kRfcBase, "g/", 0, "a", 0, "/b/c/g/", "", "", "http://a/b/c/g/", "http://a/b/c/g/", nullptr},
    {kRfcBase, "/g", 0, "a", 0, "/g", "", "", "http://a/g", "http://a/g", nullptr},
    {kRfcBase, "//g", 0, "g", 0, "/", "", "", "http://g/", "http://g",
     "a host without a path gets the path \"/\""},
    {kRfcBase, "?y", 0, "a", 0, "/b/c/d;p", "y", "", "http://a/b/c/d;p?y", "http://a/b/c/d;p?y", nullptr},
    {kRfcBase, "g?y", 0, "a", 0, "/b/c/g", "y", "", "http://a/b/c/g?y", "http://a/b/c/g?y", nullptr},
    {kRfcBase, "#s", 0, "a", 0, "/b/c/d;p", "q", "s", "http://a/b/c/d;p?q", "http://a/b/c/d;p?q#s", nullptr},
    {kRfcBase, "g#s", 0, "a", 0, "/b/c/g", "", "s", "http://a/b/c/g", "http://a/b/c/g#s", nullptr},
    {kRfcBase, "g?y#s", 0, "a", 0, "/b/c/g", "y", "s", "http://a/b/c/g?y", "http://a/b/c/g?y#s", nullptr},
    {kRfcBase, ";x", 0, "a", 0, "/b/c/;x", "", "", "http://a/b/c/;x", "http://a/b/c/;x", nullptr},
    {kRfcBase, "g;x", 0, "a", 0, "/b/c/g;x", "", "", "http://a/b/c/g;x", "http://a/b/c/g;x", nullptr},
    {kRfcBase, "g;x?y#s", 0, "a", 0, "/b/c/g;x", "y", "s", "http://a/b/c/g;x?y", "http://a/b/c/g;x?y#s", nullptr},
    {kRfcBase, "", 0, "a", 0, "/b/c/d;p", "q", "", "http://a/b/c/d;p?q", "http://a/b/c/d;p?q", nullptr},
    {kRfcBase, ".", 0, "a", 0, "/b/c/", "", "", "http://a/b/c/", "http://a/b/c/", nullptr},
    {kRfcBase, "./", 0, "a", 0, "/b/c/", "", "", "http://a/b/c/", "http://a/b/c/", nullptr},
    {kRfcBase, "..", 0, "a", 0, "/b/", "", "", "http://a/b/", "http://a/b/", nullptr},
    {kRfcBase, "../", 0, "a", 0, "/b/", "", "", "http://a/b/", "http://a/b/", nullptr},
    {kRfcBase, "../g", 0, "a", 0, "/b/g", "", "", "http://a/b/g", "http://a/b/g", nullptr},
    {kRfcBase, "../..", 0, "a", 0, "/", "", "", "http://a/", "http://a/", nullptr},
    {kRfcBase, "../../", 0, "a", 0, "/", "", "", "http://a/", "http://a/", nullptr},
    {kRfcBase, "../../g", 0, "a", 0, "/g", "", "", "http://a/g", "http://a/g", nullptr},
    // RFC 3986 section 5.4.2, some abnormal examples.
    {kRfcBase, "../../../g", 0, "a", 0, "/g", "", "", "http://a/g", "http://a/g", nullptr},
    {kRfcBase, "../../../../g", 0, "a", 0, "/g", "", "", "http://a/g", "http://a/g", nullptr},
    {kRfcBase, "/./g", 0, "a", 0, "/g", "", "", "http://a/g", "http://a/g", nullptr},
    {kRfcBase, "/../g", 0, "a", 0, "/g", "", "", "http://a/g", "http://a/g", nullptr},
    {kRfcBase, "g.", 0, "a", 0, "/b/c/g.", "", "", "http://a/b/c/g.", "http://a/b/c/g.", nullptr},
    {kRfcBase, ".g", 0, "a", 0, "/b/c/.g", "", "", "http://a/b/c/.g", "http://a/b/c/.g", nullptr},
    {kRfcBase, "g..", 0, "a", 0, "/b/c/g..", "", "", "http://a/b/c/g..", "http://a/b/c/g..", nullptr},
    {kRfcBase, "..g", 0, "a", 0, "/b/c/..g", "", "", "http://a/b/c/..g", "http://a/b/c/..g", nullptr},
    {kRfcBase, "./../g", 0, "a", 0, "/b/g", "", "", "http://a/b/g", "http://a/b/g", nullptr},
    {kRfcBase, "./g/.", 0, "a", 0, "/b/c/g/", "", "", "http://a/b/c/g/", "http://a/b/c/g/", nullptr},
    {kRfcBase, "g/./h", 0, "a", 0, "/b/c/g/h", "", "", "http://a/b/c/g/h", "http://a/b/c/g/h", nullptr},
    {kRfcBase, "g/../h", 0, "a", 0, "/b/c/h", "", "", "http://a/b/c/h", "http://a/b/c/h", nullptr},
    {kRfcBase, "g;x=1/./y", 0, "a", 0, "/b/c/g;x=1/y", "", "", "http://a/b/c/g;x=1/y", "http://a/b/c/g;x=1/y",
     nullptr},
    {kRfcBase, "g;x=1/../y", 0, "a", 0, "/b/c/y", "", "", "http://a/b/c/y", "http://a/b/c/y", nullptr},
    {kRfcBase, "g?y/./x", 0, "a", 0, "/b/c/g", "y/./x", "", "http://a/b/c/g?y/./x", "http://a/b/c/g?y/./x", nullptr},
    {kRfcBase, "g?y/../x", 0, "a", 0, "/b/c/g", "y/../x", "", "http://a/b/c/g?y/../x", "http://a/b/c/g?y/../x",
     nullptr},
    {kRfcBase, "g#s/./x", 0, "a", 0, "/b/c/g", "", "s/./x", "http://a/b/c/g", "http://a/b/c/g#s/./x", nullptr},
    {kRfcBase, "g#s/../x", 0, "a", 0, "/b/c/g", "", "s/../x", "http://a/b/c/g", "http://a/b/c/g#s/../x", nullptr},
    // "http:g" is read as a reference on the base's own host, as the RFC
    // allows for older pages.
    {kRfcBase, "http:g", 0, "a", 0, "/b/c/g", "", "", "http://a/b/c/g", "http://a/b/c/g", nullptr},

    // Scheme, host and dot segments.
    {"", "HTTP://WWW.Example.COM/A/./b/../C.html", 0, "www.example.com", 0, "/A/C.html", "", "",
     "http://www.example.com/A/C.html", nullptr, nullptr},
    {"http://h:81/dir/page1.html", "page2.html", 0, "h", 81, "/dir/page2.html", "", "",
     "http://h:81/dir/page2.html", nullptr, nullptr},
    {"http://h/a/b/c.html", "../x.html", 0, "h", 0, "/a/x.html", "", "", "http://h/a/x.html", nullptr, nullptr},
    {"http://h/a/b/c.html", "/../c", 0, "h", 0, "/c", "", "", "http://h/c", nullptr, nullptr},
    {"", "http://h:81/x.html", 0, "h", 81, "/x.html", "", "", "http://h:81/x.html", nullptr,
     "a one-letter host with a port is a host (it used to be taken for a drive letter)"},
    {"", "http://host:8080", 0, "host", 8080, "/", "", "", "http://host:8080/", nullptr, nullptr},
    {"", "  http://h/x.html  ", 0, "h", 0, "/x.html", "", "", "http://h/x.html", nullptr, nullptr},
    {"http://h/d/p.html", "xyz:foo", SCHEME_OTHER, "xyz:foo", 0, "", "", "", "xyz:foo", nullptr,
     "an unknown scheme stays itself (it used to be dropped and the rest taken as a relative path)"},
    {"http://h/d/p.html", "https://secure.example.com/x", SCHEME_OTHER, "https://secure.example.com/x", 0, "", "",
     "", "https://secure.example.com/x", nullptr, nullptr},
    {"", "http://user:pw@Host.Example.com:81/x", 0, "host.example.com", 81, "/x", "", "",
     "http://host.example.com:81/x", nullptr, "a user's name and password are no part of the host"},
    {"", "ht://x/", 0, "x", 0, "/", "", "", "http://x/", nullptr, nullptr},  // a scheme may be abbreviated
    {"", "gopher://gopher.example.com:70/1/stuff", 3, "gopher.example.com", 70, "/1/stuff", "", "",
     "gopher://gopher.example.com:70/1/stuff", nullptr, nullptr},
    {"", "FTP://Files.Example.com/pub/", 2, "files.example.com", 0, "/pub/", "", "",
     "ftp://files.example.com/pub/", nullptr, "every host is lower-cased (only http hosts used to be)"},
    {"http://h/d/p.html", "c:foo.html", SCHEME_OTHER, "c:foo.html", 0, "", "", "", "c:foo.html", nullptr,
     "a letter before \":\" and a name is a scheme; only \"c:/\" and \"c:\\\" are drives"},
    {"", "http://host?q=1", 0, "host", 0, "/", "q=1", "", "http://host/?q=1", nullptr,
     "\"?\" right after the host ends the host (it used to stay in it)"},
    {"", "http://host#frag", 0, "host", 0, "/", "", "frag", "http://host/", nullptr,
     "\"#\" right after the host ends the host (it used to stay in it)"},

    // Opaque schemes. A mail address holds its recipients in one form, the
    // form the compose window is given and the content filter judges.
    {"", "mailto:joe@example.com", 4, "joe@example.com", 0, "", "", "", "mailto:joe@example.com", nullptr, nullptr},
    {"", "mailto:Joe <joe@example.com>?subject=hi", 4, "joe@example.com", 0, "", "subject=hi", "",
     "mailto:joe@example.com?subject=hi", nullptr, "a display name is left out and header fields are the query"},
    {"", "mailto:spam@bad.com/x", 4, "spam@bad.com", 0, "", "", "", "mailto:spam@bad.com", nullptr,
     "the address ends at \"/\", \":\" or \"*\" here, not only when a compose window opens"},
    {"", "mailto:spam%40bad.com:25", 4, "spam@bad.com", 0, "", "", "", "mailto:spam@bad.com", nullptr,
     "escapes are decoded (RFC 6068)"},
    {"", "mailto:a@x.example,\"B, b\"@y.example", 4, "a@x.example, \"B, b\"@y.example", 0, "", "", "",
     "mailto:a@x.example, \"B, b\"@y.example", nullptr, "a list of addresses, split between addresses only"},
    // A Telnet address has a host and a port as a web address has.
    {"", "telnet://bbs.example.com:23", 6, "bbs.example.com", 23, "/", "", "", "telnet://bbs.example.com:23/",
     nullptr, "the host and the port are parts (the host used to be the whole text)"},
    {"", "telnet://guest@BBS.Example.com:2323", 6, "bbs.example.com", 2323, "/", "", "",
     "telnet://bbs.example.com:2323/", nullptr, "a user name is no part of the host"},
    {"", "telnet:bbs.example.com", 6, "bbs.example.com", 0, "/", "", "", "telnet://bbs.example.com/", nullptr,
     nullptr},
    {"", "news:comp.lang.c", 5, "comp.lang.c", 0, "", "", "", "news:comp.lang.c", nullptr, nullptr},
    {"", "wais://w.example.com/db", 7, "w.example.com/db", 0, "", "", "", "wais://w.example.com/db", nullptr, nullptr},
    {"", "memory:12", 8, "12", 0, "", "", "", "memory:12", nullptr,
     "a memory address is written with its \":\" so it parses back (it used to read \"memory12\")"},

    // Query and fragment: the fragment is split off first.
    {"http://h/d/p.html", "a.html?x=1 2#top", 0, "h", 0, "/d/a.html", "x=12", "top", "http://h/d/a.html?x=12",
     nullptr, "a \"#\" after the \"?\" is the fragment (it used to stay in the query)"},
    {"http://h/d/p.html", "a.html#top?x", 0, "h", 0, "/d/a.html", "", "top?x", "http://h/d/a.html", nullptr,
     "everything after the first \"#\" is the fragment (the query used to be taken from it)"},

    // Escapes: kept in the path, decoded only for letters, digits and "-._~".
    {"", "http://h/%41b.html", 0, "h", 0, "/Ab.html", "", "", "http://h/Ab.html", nullptr, nullptr},
    {"", "http://h/%4x%zz", 0, "h", 0, "/%4x%zz", "", "", "http://h/%4x%zz", nullptr, nullptr},
    {"", "http://h/%7Euser/a%2ehtml", 0, "h", 0, "/~user/a.html", "", "", "http://h/~user/a.html", nullptr, nullptr},
    {"", "http://h/%e9t%E9", 0, "h", 0, "/%E9t%E9", "", "", "http://h/%E9t%E9", nullptr, nullptr},
    {"", "http://h/a%3Fb", 0, "h", 0, "/a%3Fb", "", "", "http://h/a%3Fb", nullptr,
     "\"%3F\" stays a question mark in the name (it used to be decoded and split off a query)"},
    {"", "http://h/a%2Fb/../c", 0, "h", 0, "/c", "", "", "http://h/c", nullptr,
     "\"%2F\" is no folder separator (it used to be decoded into one)"},
    {"", "http://h/x%23y", 0, "h", 0, "/x%23y", "", "", "http://h/x%23y", nullptr,
     "\"%23\" stays a hash in the name (it used to be decoded and split off a fragment)"},
    {"", "http://h/a%0D%0AX-Bad:%201", 0, "h", 0, "/a%0D%0AX-Bad:%201", "", "", "http://h/a%0D%0AX-Bad:%201",
     nullptr, "\"%0D%0A\" stays escaped (it used to be decoded into a line break)"},
    {"", "http://h/My Page.html", 0, "h", 0, "/My%20Page.html", "", "", "http://h/My%20Page.html", nullptr, nullptr},

    // Local files: case kept, backslashes turned, drives mapped to the root.
    {"", "file:///home/User/Doc.HTML", 1, "", 0, "/home/User/Doc.HTML", "", "", "file:///home/User/Doc.HTML",
     nullptr, nullptr},
    {"", "file://C:\\Velnaro\\Page.HTM", 1, "", 0, "/Velnaro/Page.HTM", "", "", "file:///Velnaro/Page.HTM", nullptr,
     "file names keep their case and a drive letter is the root (they used to be lower-cased with the drive)"},
    {"", "file:///C:/Windows/x.htm", 1, "", 0, "/Windows/x.htm", "", "", "file:///Windows/x.htm", nullptr, nullptr},
    {"", "file:///srv/a:b/x.htm", 1, "", 0, "/srv/a:b/x.htm", "", "", "file:///srv/a:b/x.htm", nullptr, nullptr},
    {"file:///home/u/index.html", "sub/Page.html", 1, "", 0, "/home/u/sub/Page.html", "", "",
     "file:///home/u/sub/Page.html", nullptr, nullptr},
    {"file:///home/u/d/index.html", "..\\up.html", 1, "", 0, "/home/u/up.html", "", "", "file:///home/u/up.html",
     nullptr, nullptr},

    // Typed input.
    {kTyped, "velnaro", 0, "www.velnaro.com", 0, "/", "", "", "http://www.velnaro.com/", nullptr, nullptr},
    {kTyped, "  example.org/x ", 0, "example.org", 0, "/x", "", "", "http://example.org/x", nullptr, nullptr},
    {kTyped, "ftp://Files.Example.com/pub", 2, "files.example.com", 0, "/pub", "", "",
     "ftp://files.example.com/pub", nullptr, nullptr},
    {kTyped, "localhost:8080/x", 0, "localhost", 8080, "/x", "", "", "http://localhost:8080/x", nullptr, nullptr},
    {kTyped, "mailto:joe@example.com", 4, "joe@example.com", 0, "", "", "", "mailto:joe@example.com", nullptr, nullptr},
};
// clang-format on

URL Make(const Row& row)
{
    // Parses a row the way both table tests need it. The base is first made an address of its own,
    // and then the text is resolved against it; with the base "" the text has to stand alone.
    URL url;
    if (std::string_view(row.base) == kTyped) {
        url.CompleteFromInput(row.text);
    } else {
        // The base is gone when this branch ends, so the parts that the result takes over from it
        // must stay valid without it.
        URL base(row.base, GetEmptyURL());
        url.Resolve(row.text, base);
    }
    return url;
}

TEST(UrlTable, ParseResolveAndFormat)
{
    for (const Row& row : kRows) {
        // The checks below are the same lines for all rows, so a failure could not be placed
        // without the base and text in the trace.
        SCOPED_TRACE(std::string("base \"") + row.base + "\", text \"" + row.text + "\"");
        URL url = Make(row);
        EXPECT_EQ(url.m_nScheme, row.scheme);
        EXPECT_EQ(S(url.m_host), row.host);
        EXPECT_EQ(url.m_nPort, row.port);
        EXPECT_EQ(S(url.m_path), row.path);
        EXPECT_EQ(S(url.m_query), row.query);
        EXPECT_EQ(S(url.m_fragment), row.fragment);
        // No row sets a method or form data. Parsing, resolving and completing must leave the
        // defaults in place, or a plain link would turn into a form request.
        EXPECT_EQ(S(url.m_method), "GET");
        EXPECT_TRUE(url.m_formData.IsEmpty());
        EXPECT_EQ(url.GetText().str(), row.formatted);
        // The RFC's examples agree except where the row says why not.
        if (row.rfc) {
            if (row.differs)
                EXPECT_NE(WithFragment(url), row.rfc) << "listed as differing: " << row.differs;
            else
                EXPECT_EQ(WithFragment(url), row.rfc);
        }
    }
}

// What is formatted parses back to the same address, so the history, the
// cache index and the location box can hold the text.
TEST(UrlTable, FormattedTextParsesBack)
{
    for (const Row& row : kRows) {
        URL url = Make(row);
        CString text = url.GetText();
        SCOPED_TRACE(text.str());
        // The formatted text gets no base to lean on, so it must carry scheme, host and path
        // itself, even where the row was a bare "../g" or typed input.
        URL again(text, GetEmptyURL());
        EXPECT_EQ(again.GetText(), text);
        EXPECT_EQ(again.m_nScheme, url.m_nScheme);
        EXPECT_EQ(S(again.m_host), S(url.m_host));
        EXPECT_EQ(S(again.m_path), S(url.m_path));
        EXPECT_EQ(S(again.m_query), S(url.m_query));
    }
}

TEST(Url, DefaultAndClearedState)
{
    URL url;
    EXPECT_EQ(url.m_nScheme, SCHEME_NONE);
    EXPECT_EQ(url.m_nPort, 0);
    EXPECT_EQ(S(url.m_method), "GET");
    // Fills scheme, host, port, path, query and fragment, and the next two lines the method and
    // form data, so that Clear has something to reset in each part.
    url.Resolve("http://h:8/p?q#f", GetEmptyURL());
    url.m_method = CSharedString("POST");
    url.m_formData = CSharedString("a=1");
    url.Clear();
    EXPECT_EQ(url.m_nScheme, SCHEME_NONE);
    EXPECT_EQ(url.m_nPort, 0);
    // The cleared method is "GET", not an empty text, which would count as METHOD_OTHER.
    EXPECT_EQ(S(url.m_method), "GET");
    EXPECT_EQ(url.GetText(), "");
    url.SetScheme(SCHEME_FTP);
    EXPECT_EQ(url.m_nScheme, SCHEME_FTP);
    EXPECT_EQ(url.GetText(), "ftp://");
}

TEST(Url, CopiesShareTheirTexts)
{
    URL a("http://example.com/a/b.html?x=1#top", GetEmptyURL());
    URL b = a;
    // Compares pointers, not contents: a copied URL must refer to the same buffers as its source.
    // Duplicating the texts would pass a comparison of contents and fail here.
    EXPECT_EQ(a.m_path.GetData(), b.m_path.GetData());
    EXPECT_EQ(a.m_host.GetData(), b.m_host.GetData());
    EXPECT_EQ(a.m_query.GetData(), b.m_query.GetData());
    b.m_path.AppendText("x");  // a change through one copy leaves the other alone
    EXPECT_EQ(S(a.m_path), "/a/b.html");
    EXPECT_EQ(S(b.m_path), "/a/b.htmlx");
}

TEST(Url, LookupSchemeComparesPrefixStartsInTableOrder)
{
    // A name matches the first table entry that it is a beginning of, whatever its case. "f" finds
    // file because file comes before ftp, and "m" finds mailto, while "mem" no longer fits mailto
    // and reaches memory. A name longer than the entry doesn't match, so "https" and "memoryx"
    // give 9, the unknown scheme.
    struct {
        const char* name;
        int scheme;
    } cases[] = {{"http", 0},   {"HTTP", 0},   {"ht", 0},    {"file", 1},    {"f", 1},      {"ftp", 2},
                 {"gopher", 3}, {"mailto", 4}, {"m", 4},     {"news", 5},    {"telnet", 6}, {"wais", 7},
                 {"memory", 8}, {"mem", 8},    {"https", 9}, {"memoryx", 9}, {"xyz", 9}};
    for (const auto& c : cases)
        EXPECT_EQ(LookupScheme(c.name, int(std::strlen(c.name))), c.scheme) << c.name;
}

TEST(Url, MethodIndex)
{
    URL url;
    // Case is ignored, and an unknown or empty method gives METHOD_OTHER. The two arrays are
    // paired by position and the loop's bound of 5 is written out, so the three have to change
    // together.
    const char* methods[] = {"GET", "head", "Post", "PUT", ""};
    int expected[] = {METHOD_GET, METHOD_HEAD, METHOD_POST, METHOD_OTHER, METHOD_OTHER};
    for (int i = 0; i < 5; ++i) {
        url.m_method = CSharedString(methods[i]);
        EXPECT_EQ(url.GetMethodIndex(), expected[i]) << methods[i];
    }
}

// Query and form data are joined the same way for the address and the
// request line; a POST's form data is its body, in neither.
TEST(Url, QueryAndFormDataJoinInOneOrder)
{
    // With no query, the form data follows a "?"; once a query is set, it follows the query after
    // a "&". The data goes in as it stands: the "%26" is not escaped a second time.
    URL url("http://h/cgi/find", GetEmptyURL());
    url.m_formData = CSharedString("name=a+b&x=%26");
    EXPECT_EQ(url.GetText(), "http://h/cgi/find?name=a+b&x=%26");
    url.m_query = CSharedString("q=1");
    EXPECT_EQ(url.GetText(), "http://h/cgi/find?q=1&name=a+b&x=%26");
    CString target;
    // The same target is passed in again further down, so FormatRequestPath has to replace its
    // contents, not append to them.
    url.FormatRequestPath(target);
    EXPECT_EQ(target, "/cgi/find?q=1&name=a+b&x=%26");
    url.m_method = CSharedString("POST");
    url.FormatRequestPath(target);
    EXPECT_EQ(target, "/cgi/find?q=1");
    // An empty query must leave no trailing "?" on the request line.
    url.m_query = CSharedString("");
    url.FormatRequestPath(target);
    EXPECT_EQ(target, "/cgi/find");
}

// Line breaks and NULs never reach a server: escaped in what is formatted,
// refused where a path is sent decoded, refused in a host.
TEST(Url, LineBreaksNeverReachARequest)
{
    // An http path is sent in its escaped form, so "%0D%0A" and "%00" travel as plain characters
    // and the address stays sendable.
    URL http("http://h/a%0D%0AHost:%20evil%00", GetEmptyURL());
    CString target;
    http.FormatRequestPath(target);
    EXPECT_EQ(target, "/a%0D%0AHost:%20evil%00");
    EXPECT_TRUE(http.IsSendable());  // sent escaped

    // The same escapes are refused for ftp, where the path is sent decoded: "%0D%0A" would end the
    // command and start a second one, "DELE x".
    URL ftp("ftp://h/pub/a%0D%0ADELE%20x", GetEmptyURL());
    EXPECT_FALSE(ftp.IsSendable());
    EXPECT_FALSE(ftp.DecodePath());
    // A refused DecodePath leaves the path as it was, still escaped, with no half-decoded text in
    // it.
    EXPECT_EQ(S(ftp.m_path), "/pub/a%0D%0ADELE%20x");
    URL gopher("gopher://h/1a%00b", GetEmptyURL());
    EXPECT_FALSE(gopher.IsSendable());
    URL fine("ftp://h/pub/My%20File.txt", GetEmptyURL());
    EXPECT_TRUE(fine.IsSendable());
    // On success DecodePath rewrites m_path in place. The path then holds a raw space, and
    // formatting has to turn it back into "%20".
    EXPECT_TRUE(fine.DecodePath());
    EXPECT_EQ(S(fine.m_path), "/pub/My File.txt");
    // Set from decoded bytes, the path is escaped again when formatted.
    EXPECT_EQ(fine.GetText(), "ftp://h/pub/My%20File.txt");

    // These are real line break characters, not escapes. The host makes the address unsendable,
    // and its formatted text must still be free of them, since that text can be shown or stored.
    URL host("http://h\r\nX: y/", GetEmptyURL());
    EXPECT_FALSE(host.IsSendable());
    EXPECT_EQ(host.GetText().Find('\r'), -1);
    EXPECT_EQ(host.GetText().Find('\n'), -1);
    // A mail address keeps only its recipients: no line break reaches the
    // compose window's header.
    URL mail("mailto:a@b\r\nBcc: c@d", GetEmptyURL());
    // The text after the break is cut off, not joined on. Merely removing the break would give
    // "a@bBcc", a different address.
    EXPECT_EQ(S(mail.m_host), "a@b");
    EXPECT_EQ(mail.GetText(), "mailto:a@b");

    // Parsing takes raw line breaks out of a query, so "1\r\nX:2" becomes "1X:2" and nothing is
    // left to refuse.
    URL query("http://h/p?a=1\r\nX:2", GetEmptyURL());
    EXPECT_EQ(S(query.m_query), "a=1X:2");
    EXPECT_TRUE(query.IsSendable());
    URL form("http://h/p", GetEmptyURL());
    // Form data assigned directly has not been through the parser, so its line break is still
    // there. IsSendable has to catch it, while GetText writes it as "%0D%0A".
    form.m_formData = CSharedString("a=1\r\nb");
    EXPECT_FALSE(form.IsSendable());
    EXPECT_EQ(form.GetText(), "http://h/p?a=1%0D%0Ab");

    // The number is too large for an int and must be refused, not wrapped round to some other
    // port. 65535 is the highest port accepted.
    URL port("http://h:99999999999999/", GetEmptyURL());
    EXPECT_FALSE(port.IsSendable());
    URL maxPort("http://h:65535/", GetEmptyURL());
    EXPECT_EQ(maxPort.m_nPort, 65535);
    EXPECT_TRUE(maxPort.IsSendable());
}

// A port text that is no port stays as it came, for the refusal to name it
// and for the text to read back; such an address goes nowhere. ":" alone is
// the scheme's port.
TEST(Url, PortTextsThatAreNoPort)
{
    // Covers a zero, a value just out of range, an overflow, trailing text and a sign. 65559 is
    // 65536 + 23, so a number cut down to 16 bits would pass as port 23.
    for (const char* pszPort : {"0", "65559", "99999999999999", "23x", "-5"}) {
        SCOPED_TRACE(pszPort);
        const std::string text = std::string("telnet://bbs.example:") + pszPort + "/";
        URL url(text.c_str(), GetEmptyURL());
        // -1 marks a refused port and is distinct from 0, which means that none was given. The
        // text "0" therefore has to give -1, or it would quietly become the scheme's default.
        EXPECT_EQ(url.m_nPort, -1);
        EXPECT_EQ(S(url.m_badPort), pszPort);
        EXPECT_FALSE(url.IsSendable());
        // The bad text is written back where the port belongs, so formatting gives exactly the
        // address that came in and parsing it again meets the same refusal.
        EXPECT_EQ(url.GetText().str(), text);
        EXPECT_EQ(PortRefusalText(url.m_badPort.GetText()).str(),
                  "\"" + std::string(pszPort) + "\" is not a port. A port is a number from 1 to 65535.");
    }
    // Also where a reference names its own host against a page's address.
    URL page("http://h/d/p.html", GetEmptyURL());
    URL reference("//other.example:65559/x", page);
    EXPECT_EQ(reference.GetText(), "http://other.example:65559/x");
    EXPECT_FALSE(reference.IsSendable());
    URL empty("http://h:/p", GetEmptyURL());
    EXPECT_EQ(empty.m_nPort, 0);
    EXPECT_TRUE(empty.IsSendable());
    int nPort = 0;
    // Spaces around the number are allowed and leading zeros don't make it octal: "0023" is 23,
    // where an octal reading would give 19.
    EXPECT_TRUE(ReadPortText(" 0023 ", nPort));
    EXPECT_EQ(nPort, 23);
    EXPECT_FALSE(ReadPortText("", nPort));
}

TEST(Url, UrlDecode)
{
    struct {
        const char* in;
        // A std::string and not a char pointer, because the "%00x" case expects two bytes, the
        // first of them zero. Its length is given as 2, since a plain literal would end at the
        // zero.
        std::string out;
    } cases[] = {{"%41", "A"},         {"%4", "%4"},   {"%zz", "%zz"},
                 {"a%2fb%2F", "a/b/"}, {"%%41", "%A"}, {"%0d%0A", "\r\n"},
                 {"100%", "100%"},     {"%4g", "%4g"}, {"%00x", std::string("\0x", 2)},
                 {"plain", "plain"}};
    for (const auto& c : cases) {
        std::string buffer = c.in;
        // UrlDecode works in the buffer itself and returns the new length, which can't exceed the
        // old one because an escape shrinks from three bytes to one. An incomplete or invalid
        // escape stays as text: in "%%41" the first "%" is kept and "%41" then becomes "A". "%4"
        // at the end must not make it read past the given length.
        buffer.resize(size_t(UrlDecode(buffer.data(), int(buffer.size()))));
        EXPECT_EQ(buffer, c.out) << c.in;
    }
    CString text = "a%20b";
    UrlDecodeText(text);
    EXPECT_EQ(text, "a b");
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('b'), 11);
    EXPECT_EQ(HexDigitValue('F'), 15);
}

TEST(Url, StripRatingCode)
{
    URL url("http://h/docs/page.ss~~0123.html?x=1", GetEmptyURL());
    // The copy shares its path text with url at this point, so StripRatingCode must change a text
    // of its own. Writing into the shared buffer would strip both.
    URL kept = url;
    StripRatingCode(url);
    EXPECT_EQ(S(url.m_path), "/docs/page.html");
    EXPECT_EQ(S(kept.m_path), "/docs/page.ss~~0123.html");  // the catcher's own copy keeps it
    // The code is cut short by the end of the path: one digit follows the marker instead of four.
    // The removal must stop there, leaving "/a".
    URL shortLabel("http://h/a.ss~~1", GetEmptyURL());
    StripRatingCode(shortLabel);
    EXPECT_EQ(S(shortLabel.m_path), "/a");
    // With a single "~" this is not the marker, and the name must stay whole.
    URL none("http://h/a.ss~b", GetEmptyURL());
    StripRatingCode(none);
    EXPECT_EQ(S(none.m_path), "/a.ss~b");
}

TEST(Url, CurrentUrlIsTheBaseOfRelativeAddresses)
{
    URL page("http://h/dir/page.html", GetEmptyURL());
    // This setting is global and outlasts the test, so the null further down is needed to keep
    // later code from resolving against this page. Null makes the current address the empty one,
    // not a missing one.
    SetCurrentURL(&page);
    URL link;
    link.ResolveAgainstCurrent("other.html");
    EXPECT_EQ(link.GetText(), "http://h/dir/other.html");
    SetCurrentURL(nullptr);
    EXPECT_EQ(CurrentURL().m_nScheme, SCHEME_NONE);
    EXPECT_EQ(CurrentURL().GetText(), "");
    EXPECT_EQ(GetEmptyURL().GetText(), "");
}

// The path the content filter compares is the one a server serves: escapes
// decoded, doubled slashes merged as nginx merges them, dot segments gone.
TEST(Url, ServerPathForTheFilter)
{
    // Decoding has to come before merging: "/%2Fx" becomes "//x" and then "/x", while merging
    // first would leave the doubled slash. The zero byte is the exception and stays written as
    // "%00". Port, query and fragment are left out.
    URL url("http://Bad.Example.com:81/a%20b/%2Fx%00?q=1#f", GetEmptyURL());
    EXPECT_EQ(url.GetServerPath().str(), "/a b/x%00");  // a zero byte would end the text
    EXPECT_EQ(S(url.m_host), "bad.example.com");
    // In "/kids/%2E%2E%2Fadult/" the parsed path keeps "%2F" as part of a name, so "..%2Fadult" is
    // one segment there. Here it is decoded to "/kids/../adult/", and the dot segments must be
    // removed after that to reach "/adult/".
    const std::pair<const char*, const char*> cases[] = {
        {"http://h//adult/page.html", "/adult/page.html"},
        {"http://h/kids//adult//page.html", "/kids/adult/page.html"},
        {"http://h/kids/%2e%2e/adult/", "/adult/"},
        {"http://h/kids/%2E%2E%2Fadult/", "/adult/"},
        {"ftp://h///adult", "/adult"},
        {"http://h/", "/"},
    };
    for (const auto& [text, path] : cases)
        EXPECT_EQ(URL(text, GetEmptyURL()).GetServerPath().str(), path) << text;
}

// The address: a GET's fields are part of it, what a POST sends as its
// body is not (nor what a HEAD sends nowhere), in every form of it; two
// requests are the same only with the same body.
TEST(Url, TheAddressLeavesOutWhatARequestBodySends)
{
    // The lower-case "post" must count as a POST, or its fields would appear in the address. The
    // query "x=1" is part of the address for each of the methods.
    const struct {
        const char* method;
        const char* data;
        const char* shown;
    } cases[] = {
        {"GET", "q=a+b", "http://h.example/f?x=1&q=a+b"}, {"POST", "user=ann&pw=Sesame7", "http://h.example/f?x=1"},
        {"post", "pw=1", "http://h.example/f?x=1"},       {"HEAD", "pw=1", "http://h.example/f?x=1"},
        {"POST", "", "http://h.example/f?x=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.data);
        URL url("http://h.example/f?x=1", GetEmptyURL());
        url.m_method = CSharedString(c.method);
        url.m_formData = CSharedString(c.data);
        EXPECT_EQ(url.GetText().str(), c.shown);
        CSharedString shared;
        url.Format(shared);
        EXPECT_STREQ(shared.GetText(), c.shown);
        CString target;
        url.FormatRequestPath(target);
        // FormatRequestPath leaves out scheme and host, so they are put in front here to hold all
        // three forms against one expected text.
        EXPECT_EQ("http://h.example" + target.str(), c.shown);
    }
    // Without a query there must be no "?" left behind to hint at the hidden fields.
    URL bare("http://h.example/f", GetEmptyURL());
    bare.m_method = CSharedString("POST");
    bare.m_formData = CSharedString("pw=1");
    EXPECT_EQ(bare.GetText().str(), "http://h.example/f");
    // A copy is the same request. After that, the body, the method, or both are changed; the first
    // two differing pairs have the same address text, so comparing addresses would not be enough.
    URL other = bare;
    EXPECT_TRUE(other.IsSameRequest(bare));
    other.m_formData = CSharedString("pw=2");
    EXPECT_FALSE(other.IsSameRequest(bare));
    other.m_method = CSharedString("GET");
    other.m_formData = CSharedString();
    EXPECT_FALSE(other.IsSameRequest(bare));
    // The comparison must give the same answer from either side.
    EXPECT_FALSE(bare.IsSameRequest(other));
    // Both now hold "pw=1", but the GET carries it in its address and the POST in its body, so
    // they are still two requests.
    other.m_formData = CSharedString("pw=1");
    EXPECT_FALSE(other.IsSameRequest(bare));
}

// RFC 3986's remove_dot_segments by its description: the segments on a
// stack, "." dropped, ".." taking the one before it, a last "." or ".."
// leaving the path ending in "/". The one-pass removal must agree.
std::string StackDotSegments(const std::string& path)
{
    // Needs a path that starts with "/", because splitting begins at index 1. For "/x/./a/.." the
    // segments are "x", ".", "a" and "..": "a" is taken off again, and the final ".." adds an
    // empty segment, which gives "/x/".
    std::vector<std::string> segments, out;
    size_t from = 1;
    for (size_t slash; (slash = path.find('/', from)) != std::string::npos; from = slash + 1)
        segments.push_back(path.substr(from, slash - from));
    // The part after the last slash is added even when empty, which keeps a trailing "/". Empty
    // segments between doubled slashes count too, so in "/x//.." the ".." takes away the empty one
    // and leaves "/x/".
    segments.push_back(path.substr(from));
    for (size_t i = 0; i < segments.size(); ++i) {
        const bool bLast = i + 1 == segments.size();
        if (segments[i] == "." || segments[i] == "..") {
            // At the root there is nothing to take away, so a surplus ".." is simply dropped, as
            // in "/../g", which gives "/g".
            if (segments[i] == ".." && !out.empty())
                out.pop_back();
            if (bLast)
                out.push_back("");
            continue;
        }
        out.push_back(segments[i]);
    }
    std::string result;
    for (const std::string& s : out)
        result += "/" + s;
    return result.empty() ? "/" : result;
}

TEST(Url, DotSegmentsAgreeWithTheRfcDescription)
{
    // The fixed seed gives the same paths on each run, so a failure can be repeated.
    std::mt19937 random(20);
    // Slash and dot are listed twice to make dot segments and doubled slashes frequent. There is
    // no hex digit in the list, so "%" can't begin a valid escape and the model needs no decoding.
    // The array has no terminating zero, which makes its sizeof exactly the number of choices.
    const char alphabet[] = {'/', '/', '.', '.', 'x', '%'};
    for (int n = 0; n < 20000; ++n) {
        // Not "//", which would name a host.
        std::string path = random() % 2 ? "/." : "/x";
        int length = int(random() % 16);
        for (int i = 0; i < length; ++i)
            path += alphabet[random() % sizeof alphabet];
        URL url(path.c_str(), GetEmptyURL());
        // Stops at the first mismatch and prints its path, instead of reporting thousands of
        // failures with the same cause.
        ASSERT_EQ(S(url.m_path), StackDotSegments(path)) << path;
    }
}

// Long runs of dot segments stay cheap (the removal is one pass).
TEST(Url, LongDotRuns)
{
    // The 100000 "/./a" leave as many "a" segments, and the 100000 "/.." take exactly those away
    // again, so "/x" remains and "/end" follows it. One ".." too many would take the "x", one too
    // few would leave an "a". Moving the rest of this text of about 700000 characters for each dot
    // segment would cost tens of billions of byte moves.
    std::string path = "/x";
    for (int i = 0; i < 100000; ++i)
        path += "/./a";
    for (int i = 0; i < 100000; ++i)
        path += "/..";
    path += "/end";
    URL url(path.c_str(), GetEmptyURL());
    EXPECT_EQ(S(url.m_path), "/x/end");
}

}  // namespace

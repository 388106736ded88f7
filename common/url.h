// The parsed form of an address, as every navigation, retrieval, the cache,
// the history and the page elements hold it. A plain value: copying one only
// raises the reference counts of its texts.
//
// The path is kept percent-encoded: escapes of letters, digits and "-._~"
// are decoded when the address is parsed, every other escape stays as it
// came, so "%3F", "%23" and "%2F" stay a question mark, a hash and a slash
// inside a name, and "%0D%0A" never becomes a line break on a request line.
// Bytes that may not stand in an address are escaped when it is formatted.
//
// The content filter judges this very object, so what it refuses is what the
// browser would fetch.
#pragma once
#include "common/codec.h"
#include "common/sharedstring.h"
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

enum {
    SCHEME_HTTP = 0,
    SCHEME_FILE = 1,
    SCHEME_FTP = 2,
    SCHEME_GOPHER = 3,
    SCHEME_MAILTO = 4,
    SCHEME_NEWS = 5,
    SCHEME_TELNET = 6,
    SCHEME_WAIS = 7,
    SCHEME_MEMORY = 8,
    SCHEME_NONE = 9,
    // A scheme this program does not know ("https:", "javascript:"): the
    // whole text, its name included, is the host, and nothing fetches it.
    SCHEME_OTHER = 10,
};

enum {
    METHOD_GET = 0,
    METHOD_HEAD = 1,
    METHOD_POST = 2,
    METHOD_OTHER = 3,
};

// The scheme of a name of `length` characters, compared ignoring case with
// the start of each scheme's prefix in table order; SCHEME_NONE when none
// matches (the parser then reads the name as SCHEME_OTHER).
int LookupScheme(const char* name, int length);
// What formatting writes in front of the host ("http://" ...); empty for
// SCHEME_NONE, SCHEME_OTHER and for values out of range.
LPCTSTR GetSchemePrefix(int nScheme);
// mailto, news, wais, memory and the unknown ones: the whole text after the
// scheme is the host (for mailto the recipients it names, in one form).
BOOL IsOpaqueScheme(int nScheme);

class URL {
public:
    URL();
    URL(const char* text, const URL& base);

    void Clear();
    void SetScheme(int nScheme);

    // Splits the text into this object. A text that names no scheme keeps
    // this object's scheme; one without "//" keeps its host and port.
    void Parse(const char* text, const URL& base);
    // Parses the text and completes it from the base as RFC 3986 resolves a
    // reference (section 5.2). The method is left as it is.
    void Resolve(const char* text, const URL& base);
    void ResolveAgainstCurrent(const char* text);
    // What a user typed: "name" becomes "http://www.name.com/", a text with a
    // "." and no scheme gets "http://" in front.
    void CompleteFromInput(const char* text);

    // The address: what the address box, the history, the library, a
    // rating and a referrer show and keep. Form data is part of it only
    // where the request line carries it (a GET form's fields); what a POST
    // sends as its body (a password among it) is never in it, so nothing
    // that takes the address can show, keep or send the body.
    void Format(CSharedString& out) const;
    void FormatCString(CString& out) const;
    CString GetText() const;
    // The path with "?", the query, "&" and the form data the request line
    // carries (whichever are set, in that order): a request line's target,
    // and the tail of the address.
    void FormatRequestPath(CString& out) const;

    int GetMethodIndex() const;
    // A POST: its form data is the request's body.
    BOOL IsPost() const { return GetMethodIndex() == METHOD_POST; }
    // The same request: the same address, and for a POST the same body (a
    // posted answer is never taken for the page of its bare address).
    BOOL IsSameRequest(const URL& other) const;
    // Replaces the path by its decoded bytes. FALSE, and the path unchanged,
    // when they would hold a CR, LF or NUL: such a name is never sent to a
    // server or used as a file name.
    BOOL DecodePath();
    // FALSE when the address must not be sent anywhere: a CR, LF or NUL
    // in its host, query or form data, in the decoded path where the path is
    // sent decoded (file, ftp, gopher), or a port past 65535.
    BOOL IsSendable() const;
    // The path as a server resolves it: every escape decoded but "%00" (a
    // zero byte would end the text), runs of "/" made one and dot segments
    // removed. The form the content filter compares.
    CString GetServerPath() const;
    void Dump() const;

    CSharedString m_path;      // "/" when the address names none
    CSharedString m_fragment;  // after "#", without it
    LONG m_nScheme;
    // For the opaque schemes the whole text after the scheme; for mailto its
    // recipients' addresses, joined by ", ".
    CSharedString m_host;
    LONG m_nPort;  // 0: the scheme's default; -1: see m_badPort
    CSharedString m_method;
    CSharedString m_query;  // after "?", without it
    // URL-encoded fields of a form submission: a POST's body, else part of
    // the request line after the query (HEAD sends none).
    CSharedString m_formData;
    // The text after the host's ":" when it names no port (":0", ":65559",
    // ":23x"); m_nPort is then -1 and the address goes nowhere. Empty
    // otherwise.
    CSharedString m_badPort;
};

// A TCP port: 1 to 65535. A port text, typed, read or in an address, is
// digits only (blanks around them aside); one that is not a port is refused
// with PortRefusalText's words, whichever way it came.
BOOL IsPortNumber(long long nPort);
BOOL ReadPortText(const char* pszText, int& nPort);
CString PortRefusalText(const CString& strPort);

// The address of the page the browser shows: relative addresses resolve
// against it. The browser document points it at its own copy while it shows
// a page; null sets it back to the program's cleared default.
URL& CurrentURL();
void SetCurrentURL(URL* pURL);
// Points the current address back at the cleared default (after a new
// dial-up connection).
void ResetCurrentURL();
// The base for typed input; never changed.
const URL& GetEmptyURL();

// Decodes %XX escapes in place; returns the new length. A "%" without two
// hexadecimal digits is kept.
int UrlDecode(char* buffer, int length);
void UrlDecodeText(CString& text);

// Removes a content-rating label (".ss~~" and four more characters) from
// the path, so it is not sent to the server.
void StripRatingCode(URL& url);

// The reply of an FTP "LIST" turned into a page: a heading, a link to the
// parent directory and one link per entry, each line read as the server
// family that the retrieval found writes its listings.
#pragma once
#include "common/url.h"
#include "browser/listingpage.h"
#include "net/ftplist.h"

// The server family the last FTP retrieval found (an FTPSERVER_ value),
// which its listing is read as.
LONG GetFtpServerType();
void SetFtpServerType(LONG nType);

class CFtpParser : public CListingParser {
public:
    // Bytes taken per read.
    static constexpr int kReadSize = 32766;

    // The URL is the directory's, its path ending with "/".
    CFtpParser(IHtmlDocument* pDocument, const URL& url);

    void Begin() override;
    BYTE* GetBuffer() override { return reinterpret_cast<BYTE*>(m_lines.GetWriteArea(kReadSize)); }
    int GetBufferSpace() override { return kReadSize; }
    void Process(int nCount) override;
    void End() override;

    // One line of the listing; adds its entry when it names one.
    void ParseLine(const char* pszLine);
    void AddDirectory(const CString& strName);
    void AddFile(const CString& strName, const CString& strInfo);

private:
    void ParseUnixLine(const CString& strLine);
    CString LinkBase() const;

    CFtpListLines m_lines;
    URL m_url;
};

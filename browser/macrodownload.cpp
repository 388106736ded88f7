// Fetching the update files the macro machine asks for: an HTTP retrieval
// into the file, bound to a document nobody sees, that tells the machine
// when it ends, whether or not it succeeded.
#include "browser/macropage.h"

#include <fstream>

#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "core/url.h"
#include "core/velnaroapp.h"
#include "html/macrotag.h"
#include "net/parser.h"
#include "platform/base/file.h"

namespace {

class CMacroFileSink : public CParser {
public:
    CMacroFileSink(CMacroMachine* pMachine, const CString& strPath) : m_pMachine(pMachine), m_strPath(strPath)
    {
        m_file.open(NativePath(strPath), std::ios::binary | std::ios::trunc);
    }
    // The retrieval is over when its sink goes: the machine hears of it.
    ~CMacroFileSink() override
    {
        m_file.close();
        const BOOL bOk = m_bSucceeded && m_bEnded && !m_file.fail();
        if (CMacroMachine::IsLive(m_pMachine))
            m_pMachine->OnDownloadDone(m_strPath, bOk);
    }
    BYTE* GetBuffer() override { return m_buffer; }
    int GetBufferSpace() override { return int(sizeof m_buffer); }
    void Process(int n) override
    {
        if (n > 0 && m_file.is_open())
            m_file.write(reinterpret_cast<const char*>(m_buffer), n);
    }
    void End() override { m_bEnded = m_file.is_open() && m_file.good(); }

    static void OnSucceeded(const CString&, uintptr_t dwSink)
    {
        reinterpret_cast<CMacroFileSink*>(dwSink)->m_bSucceeded = TRUE;
    }

private:
    CMacroMachine* m_pMachine;
    CString m_strPath;
    std::ofstream m_file;
    BYTE m_buffer[8192];
    BOOL m_bEnded = FALSE;
    BOOL m_bSucceeded = FALSE;
};

BOOL StartUpdateDownload(CMacroMachine* pMachine, const CString& strAddress, const CString& strPath)
{
    URL url;
    url.ResolveAgainstCurrent(strAddress);
    if (url.m_nScheme != SCHEME_HTTP || !url.IsSendable())
        return FALSE;
    auto* pDocument = new CHiddenHtmlDocument;
    pDocument->SetPageFlags(PAGE_HIDDEN | PAGE_NOTSHOWN);
    auto* pSink = new CMacroFileSink(pMachine, strPath);
    auto* pCatch = new TBrowserHttpCatch;
    pCatch->BindDocument(pDocument);
    pCatch->SetSink(pSink);
    pCatch->m_pfnCompletion = CMacroFileSink::OnSucceeded;
    pCatch->m_dwUserData = reinterpret_cast<uintptr_t>(pSink);
    pCatch->Start(url);
    return TRUE;
}

}  // namespace

void RegisterMacroDownloads() { RegisterMacroDownloader(StartUpdateDownload); }

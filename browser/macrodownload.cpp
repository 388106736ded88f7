// Fetching the update files the macro machine asks for: an HTTP retrieval
// into the file, bound to a document nobody sees, that tells the machine
// when it ends, whether or not it succeeded.
#include "browser/macrotools.h"

#include "browser/htmldocument.h"
#include "browser/httpcatch.h"
#include "common/url.h"
#include "html/macrotag.h"
#include "net/parser.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/safefile.h"

namespace {

class CMacroFileSink : public CParser {
public:
    // Written beside the file and put in its place only when whole.
    CMacroFileSink(CMacroMachine* pMachine, const CString& strPath) : m_pMachine(pMachine), m_strPath(strPath)
    {
        m_bGood = m_file.OpenReplace(strPath, CSafeFile::exactName);
    }
    // The retrieval is over when its sink goes: the machine hears of it.
    ~CMacroFileSink() override
    {
        BOOL bOk = m_bSucceeded && m_bEnded && m_bGood;
        if (bOk) {
            try {
                m_file.Commit();
            } catch (const CFileException&) {
                bOk = FALSE;
            }
        }
        m_file.Abort();
        if (CMacroMachine::IsLive(m_pMachine))
            m_pMachine->OnDownloadDone(m_strPath, bOk);
    }
    BYTE* GetBuffer() override { return m_buffer; }
    int GetBufferSpace() override { return int(sizeof m_buffer); }
    void Process(int n) override
    {
        if (n <= 0 || !m_bGood)
            return;
        try {
            m_file.Write(m_buffer, UINT(n));
        } catch (const CFileException&) {
            m_bGood = FALSE;
        }
    }
    void End() override { m_bEnded = m_bGood; }

    static void OnSucceeded(const CString&, uintptr_t dwSink)
    {
        reinterpret_cast<CMacroFileSink*>(dwSink)->m_bSucceeded = TRUE;
    }

private:
    CMacroMachine* m_pMachine;
    CString m_strPath;
    CSafeFile m_file;
    BOOL m_bGood = FALSE;
    BYTE m_buffer[8192];
    BOOL m_bEnded = FALSE;
    BOOL m_bSucceeded = FALSE;
};

}  // namespace

BOOL CBrowserMacroTools::DownloadUpdate(CMacroMachine* pMachine, const CString& strAddress, const CString& strPath)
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

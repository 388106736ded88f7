// The macro tag of the sign-up and update pages and the machine that runs
// its commands, one tag per visit of the live-object queue. The commands
// reach the layers above through IMacroTools.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "html/element.h"
#include "net/asynctask.h"

class CElementList;
class CMacroMachine;
class CWnd;

// The command words, in the order one tag runs them.
enum MacroWord {
    MACRO_DOWNLOADFILES = 0,
    MACRO_UPDATEFILES,
    MACRO_STOP,
    MACRO_RESTART,
    MACRO_UPDATEWARDLYNE,
    MACRO_LIBRARY,
    MACRO_TUTORIAL,
    MACRO_PROVIDER,
    MACRO_DIALER,
    MACRO_ADDRESSBOOK,
    MACRO_EMAIL,
    MACRO_NEWSROOM,
    MACRO_USERINFO,
    MACRO_MAIL_FOLDER,
    MACRO_BROWSER,
    MACRO_SETURL,
    MACRO_FTP_SITE,
    MACRO_TELNET_SITE,
    MACRO_PROFILE,
    MACRO_SETUP,
    kMacroWordCount
};
// The attribute that names each word ("browser" also needs "close").
extern const char* const g_aszMacroWords[kMacroWordCount];

// How far a step moves the machine.
enum { MACRO_NEXT = 1, MACRO_SKIP = 2, MACRO_END = 30000 };

// The download states a condition on "downloadfiles" tests.
enum { MACRO_DL_NONE = 0, MACRO_DL_CURRENT = 2, MACRO_DL_OUTDATED = 3 };

// The program's version as the update pages compare it, and its name as
// they show it.
extern const char kMacroVersion[];
extern const char kMacroProductName[];
// The program the "restart" command starts and the "version" condition looks for.
extern const char kRestartProgram[];

// The window that owns the macro's questions: the one with the keyboard
// focus, else the main window.
CWnd* GetMacroMessageOwner();
// Warns when the restart program the update pages rely on is missing.
void CheckRestartProgram();

// A pointer array that deletes its elements when it owns them.
template <class T> class COwningPtrArray {
public:
    explicit COwningPtrArray(bool bOwning = true) : m_bOwning(bOwning) {}
    ~COwningPtrArray() { RemoveAll(); }
    COwningPtrArray(const COwningPtrArray&) = delete;
    COwningPtrArray& operator=(const COwningPtrArray&) = delete;

    void Add(T* p) { m_items.push_back(p); }
    int GetSize() const { return int(m_items.size()); }
    T* GetAt(int i) const { return m_items[size_t(i)]; }
    // The last first, as they were made.
    void RemoveAll()
    {
        if (m_bOwning)
            for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
                delete *it;
        m_items.clear();
    }

private:
    std::vector<T*> m_items;
    bool m_bOwning;
};

class Element_VELNARO : public Element {
public:
    Element_VELNARO() : Element(TAG_VELNARO) {}
    // A machine's step: its own copy of a page tag's text.
    Element_VELNARO(const Element& source, CMacroMachine* pMachine, Element_VELNARO* pPrevious);

    // Runs the condition or the command words: MACRO_NEXT, MACRO_SKIP or
    // MACRO_END.
    int RunCommand();

    // Attribute values as the commands read them. ReadText is FALSE for an
    // absent or empty value.
    BOOL ReadText(const char* pszName, CString& strValue) const;
    CString GetTextOrEmpty(const char* pszName) const;
    int GetInteger(const char* pszName, int nDefault) const;
    int GetClampedInteger(const char* pszName, int nDefault, int nMin, int nMax) const;
    // The value equals the word, letter case ignored.
    BOOL ValueIs(const char* pszName, const char* pszWord) const;
    // "userinfo" makes a new account ("adduser" is "yes" or "true") rather
    // than filling in the logged-in user's mail account.
    BOOL AddsUserAccount() const;

    CMacroMachine* m_pMachine = nullptr;
    Element_VELNARO* m_pPrevious = nullptr;

private:
    BOOL EvaluateCondition();
};

// The task that runs a page's macro tags. It belongs to no document: it
// keeps running when the page is left and deletes itself through the queue
// when its last step has run.
class CMacroMachine : public TDocumentTask {
public:
    explicit CMacroMachine(const CElementList& elements);
    ~CMacroMachine() override;

    void AddStep(const Element& element);
    BOOL Execute() override;
    // The machine is never taken out early.
    BOOL Cancel() override { return FALSE; }

    // One file of the update list: all-current flag, out-of-date count and
    // their total size.
    struct CheckResult {
        BOOL bAllCurrent = TRUE;
        int nOutOfDate = 0;
        LONG nTotalSize = 0;
    };
    // Compares the update list of every step with the files in the base
    // directory; with bDownload, fetches the out-of-date ones into "Update/".
    void CheckDownloads(CheckResult& result, BOOL bDownload);
    // A download the machine started has ended (bOk FALSE: it failed).
    void OnDownloadDone(const CString& strPath, BOOL bOk);

    // Whether the machine still exists (downloads end after it may be gone).
    static BOOL IsLive(const CMacroMachine* pMachine);

    int GetStepCount() const { return m_steps.GetSize(); }
    Element_VELNARO* GetStep(int i) const { return m_steps.GetAt(i); }

    LONG m_nPendingDownloads = 0;
    LONG m_nDownloadState = MACRO_DL_NONE;

private:
    // The last download of a batch ended: the check again, without
    // downloading, sets the download state.
    void FinishDownloadBatch();

    COwningPtrArray<Element_VELNARO> m_steps;
    // The listed time of each file being fetched, by its "Update/" path.
    std::map<std::string, int64_t> m_listedTimes;
    Element_VELNARO* m_pLastStep = nullptr;
    LONG m_nCurrent = 0;
};

// What each command word does, one function per word. The engine carries
// out the words of the sign-up and update pages itself (the defaults); the
// words that fill a tool's data and the download of update files belong to
// the layers above, which the browser reaches (it registers its object at
// start-up). Without it those words do nothing and no update file is
// fetched. Tests register their own object to watch the words run.
class IMacroTools {
public:
    virtual ~IMacroTools() = default;
    virtual void DownloadFiles(Element_VELNARO& step);
    virtual void UpdateFiles(Element_VELNARO& step);
    virtual void Restart(Element_VELNARO& step);
    virtual void UpdateWardlyne(Element_VELNARO& step);
    virtual void Library(Element_VELNARO& step);
    virtual void Tutorial(Element_VELNARO& step);
    virtual void Provider(Element_VELNARO& step);
    virtual void Dialer(Element_VELNARO& step);
    virtual void AddressBook(Element_VELNARO& /*step*/) {}
    virtual void EMail(Element_VELNARO& /*step*/) {}
    virtual void Newsroom(Element_VELNARO& /*step*/) {}
    virtual void UserInfo(Element_VELNARO& step);
    virtual void MailFolder(Element_VELNARO& /*step*/) {}
    // "browser close".
    virtual void BrowserClose(Element_VELNARO& step);
    virtual void SetUrl(Element_VELNARO& step);
    virtual void FtpSite(Element_VELNARO& /*step*/) {}
    virtual void TelnetSite(Element_VELNARO& /*step*/) {}
    virtual void Profile(Element_VELNARO& step);
    virtual void Setup(Element_VELNARO& step);
    // Starts fetching an update file into strPath; the fetch ends with the
    // machine's OnDownloadDone. FALSE when it could not start.
    virtual BOOL DownloadUpdate(CMacroMachine* /*pMachine*/, const CString& /*strAddress*/, const CString& /*strPath*/)
    {
        return FALSE;
    }
};
IMacroTools& MacroTools();
// Null puts the defaults back.
void RegisterMacroTools(IMacroTools* pTools);

// Asks the user before a page changes something of theirs; the text names
// the change. TRUE for Yes.
BOOL ConfirmMacroChange(const CString& strChange);

// The news servers the user has listed groups of: for each, every group the
// server has and when the list was last checked, in "newssrvr.dat" in the
// base directory. The dialogs that let the user pick a group read it, so
// only groups made since the last check need asking for.
#pragma once
#include "core/basedata.h"
#include "news/newssource.h"
#include "platform/base/collections.h"
#include "platform/base/str.h"
#include "platform/base/wintime.h"
#include <string>
#include <unordered_map>

class CNewsServerInfo : public CBaseData {
    DECLARE_SERIAL(CNewsServerInfo)
public:
    // The last check is now, and the record modified, when bStampNow is 1.
    explicit CNewsServerInfo(const char* pszServer = nullptr, int bStampNow = 0);
    CNewsServerInfo(const CNewsServerInfo& other);
    CNewsServerInfo& operator=(const CNewsServerInfo&) = delete;
    ~CNewsServerInfo() override;

    void Serialize(CArchive& ar) override;
    LONG GetVersion() const override { return 1; }

    // Exact comparison: servers whose names differ in case are different.
    BOOL HasName(const char* pszServer) const { return pszServer && m_strServer == pszServer; }
    // Adds the group of a group-list line once: a group already listed keeps
    // its entry (its index is returned). -1 for no line or a line that names
    // no group.
    int AddGroup(const char* pszName, const char* pszServer, const char* pszListLine);
    int GetGroupCount() const { return m_groups.GetSize(); }
    CNNTPNewsSource* GetGroup(int nIndex) const;
    int FindGroup(const char* pszGroup) const;
    // The list is complete as of that time.
    void StampCheck(CTime when = CTime::GetCurrentTime());
    BOOL IsModified() const;
    void ClearModified();

    CObArray m_groups;  // of CNNTPNewsSource, owned, in the order received
    CTime m_lastCheck;  // 0 = never
    CString m_strServer;
    LONG m_bModified = 0;

private:
    void IndexGroup(int nIndex);
    std::unordered_map<std::string, int> m_groupIndex;
};

class CNewsServersDatabase : public CBaseData {
    DECLARE_SERIAL(CNewsServersDatabase)
public:
    CNewsServersDatabase();
    CNewsServersDatabase(const CNewsServersDatabase&) = delete;
    CNewsServersDatabase& operator=(const CNewsServersDatabase&) = delete;
    ~CNewsServersDatabase() override;

    void Serialize(CArchive& ar) override;
    LONG GetVersion() const override { return 1; }

    // "newssrvr.dat" in the base directory, unless a path was set.
    CString GetFilePath() const;
    void SetFilePath(const CString& strPath) { m_strPath = strPath; }

    // A missing file gives an empty database; a damaged one is kept aside
    // (the user told) and the database starts empty.
    void Load();
    // Writes the file only when something changed; FALSE when the write
    // failed (the user is told and the changes stay marked).
    BOOL Save();
    void RemoveAll();

    int FindServer(const char* pszServer) const;
    CNewsServerInfo* GetServer(int nIndex) const;
    CNewsServerInfo* FindServerInfo(const char* pszServer) const { return GetServer(FindServer(pszServer)); }
    // Appends a copy; -1 when the object is not a server record.
    int AddServer(const CObject* pRecord);
    int GetServerCount() const { return m_servers.GetSize(); }
    BOOL IsModified() const;

    CObArray m_servers;  // of CNewsServerInfo, owned
    LONG m_bModified = 1;

private:
    void ClearModified();
    CString m_strPath;
};

// A text of the string table; empty when there is none.
CString StringText(UINT nID);

// The program's one database, made and loaded on first use.
CNewsServersDatabase* GetNewsServersDatabase();
// Saves it when it changed and lets it go (at exit; tests).
void ReleaseNewsServersDatabase();

// What the three windows that let the user pick a group from a server's list
// (the Post Article dialog, the news-source wizard's newsgroup page and the
// Newsgroup Properties dialog) give the shared routines below.
class IGroupListWindow {
public:
    virtual ~IGroupListWindow() = default;
    // Shown and enabled, or hidden and disabled.
    virtual void ShowProgress(BOOL bShow) { (void)bShow; }
    virtual void SetProgressRange(int nMax) { (void)nMax; }
    virtual void SetProgressPos(int nPos) { (void)nPos; }
    virtual void StepProgress() {}
    virtual void SetStatusText(const char* pszText) { (void)pszText; }
    // Lines its connection counted while the reply came in.
    virtual int GetListLineCount() { return 0; }
    // The server asked: the combo's selection or the source's location.
    virtual CString GetServerName() = 0;
    // The display name new group entries get; null leaves it empty.
    virtual const char* GetNewGroupName() { return nullptr; }
    // When the LIST or NEWGROUPS went out: the list holds every group made
    // before then, so that is the check time.
    virtual CTime GetRequestTime() = 0;

    // Choosing: controls to fields (TRUE) and back (FALSE).
    virtual void UpdateData(BOOL bSave) { (void)bSave; }
    virtual CString GetNewsgroupText() = 0;
    // The chosen group (the properties dialog also renames its source when
    // the group changed).
    virtual void SetChosenNewsgroup(const char* pszGroup) = 0;
    // The Newsgroups dialog over the names, starting at the current text;
    // IDOK with the choice in strChosen.
    virtual int RunNewsgroupsDialog(const CStringArray& groups, CString& strChosen) = 0;
    // After the choice (or when there was nothing to choose from).
    virtual void AfterChoose() {}
};

// Stores a LIST (215) or NEWGROUPS (231) reply under the window's server,
// then lets the user choose. A reply with another code stores nothing.
void StoreGroupList(IGroupListWindow& window, int nExpectedCode, const char* pszReply);
void ChooseNewsgroup(IGroupListWindow& window);

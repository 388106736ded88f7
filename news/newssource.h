// What a news monitor watches, one row each in the news view: a newsgroup on
// a news server, a web page, or a mail folder shown as if it were a group.
// The newsgroup source is also the entry of a server's group list in the
// news-server database.
#pragma once
#include "core/basedata.h"
#include "platform/base/str.h"
#include "platform/base/wintime.h"
#include "platform/base/wintypes.h"
#include <vector>

class CArchive;
class CDMFolder;
class CDMFolderEntry;
class CNNTPMsgHeader;
class CWnd;

class CNewsSource : public CBaseData {
    DECLARE_SERIAL(CNewsSource)
public:
    // The last update is now when bStampNow is 1, else never.
    explicit CNewsSource(int bStampNow = 0);

    void Serialize(CArchive& ar) override;
    LONG GetVersion() const override { return 1; }

    virtual void Reset();
    virtual const char* GetName() const { return m_strName; }
    virtual void SetName(const char* pszName) { m_strName = pszName ? pszName : ""; }
    virtual const char* GetLocation() const { return m_strLocation; }
    // Null empties it.
    virtual void SetLocation(const char* pszLocation) { m_strLocation = pszLocation ? pszLocation : ""; }
    virtual CString GetStatusText() const;
    // The source's properties dialog; the source changes only on IDOK.
    virtual int EditProperties(CWnd* pParent);

    void StampUpdate() { m_lastUpdate = CTime::GetCurrentTime(); }

    CString m_strName;
    CString m_strLocation;
    CTime m_lastUpdate;  // 0 = never
    LONG m_nUnread = 0;

protected:
    // "<never>" or "<prefix>" and the date, in the row's date form.
    CString FormatUpdate(const char* pszNever, const char* pszPrefix) const;
};

class CNNTPNewsSource : public CNewsSource {
    DECLARE_SERIAL(CNNTPNewsSource)
public:
    explicit CNNTPNewsSource(int bStampNow = 0);
    // One line of a LIST or NEWGROUPS reply; name and server only when given.
    CNNTPNewsSource(const char* pszName, const char* pszServer, const char* pszListLine, int bStampNow);
    // The counters and names; neither the unread count nor the articles.
    CNNTPNewsSource(const CNNTPNewsSource& other);
    CNNTPNewsSource& operator=(const CNNTPNewsSource&) = delete;
    ~CNNTPNewsSource() override;

    void Serialize(CArchive& ar) override;
    LONG GetVersion() const override { return 2; }
    void Reset() override;
    CString GetStatusText() const override;
    int EditProperties(CWnd* pParent) override;

    void Copy(const CNNTPNewsSource& other);
    void SetGroup(const char* pszGroup)
    {
        if (pszGroup) {
            m_strGroup = pszGroup;
            m_bModified = 1;
        }
    }
    // Null when the group is empty.
    const char* GetGroup() const { return m_strGroup.IsEmpty() ? nullptr : static_cast<const char*>(m_strGroup); }
    // Group name, last and first number and flags of a group-list line.
    void ParseListLine(const char* pszLine);

    // The headers, in byte order of their message ids; the source owns them.
    // A header equal to one held goes before it. Returns its place.
    int AddArticle(CNNTPMsgHeader* pHeader);
    // The same place, found only when the headers are next looked at: the
    // headers added this way meanwhile are sorted in together, so the many
    // headers of an update cost no move of those held each.
    void AddArticleLater(CNNTPMsgHeader* pHeader);
    int GetArticleCount() const { return int(m_articles.size() + m_later.size()); }
    CNNTPMsgHeader* GetArticle(int nIndex) const
    {
        if (!m_later.empty())
            SortInLater();
        return nIndex >= 0 && nIndex < GetArticleCount() ? m_articles[size_t(nIndex)] : nullptr;
    }
    // The first header with that message id, or null.
    CNNTPMsgHeader* FindArticle(const char* pszMessageId) const;
    // Takes the header out (not deleted); FALSE when it is not held.
    BOOL RemoveArticle(CNNTPMsgHeader* pHeader);
    // Takes every read header out in one pass (not deleted), appending them
    // to the list from the last to the first.
    void TakeReadArticles(std::vector<CNNTPMsgHeader*>& taken);

    CString m_strGroup;
    LONG m_nEstimatedCount = 0;
    LONG m_nFirstAvailable = 0;
    LONG m_nFirstRetrieved = 0;
    LONG m_nLastAvailable = 0;
    LONG m_nLastRetrieved = 0;
    LONG m_bPostingAllowed = 0;
    LONG m_bModified = 0;  // not stored

private:
    size_t LowerBound(const char* pszMessageId) const;
    void DeleteArticles();
    // The headers added later go to their places among the others.
    void SortInLater() const;
    using ArticleList = std::vector<CNNTPMsgHeader*>;
    mutable ArticleList m_articles;
    // Added later, in the order they came.
    mutable ArticleList m_later;
};

class CURLNewsSource : public CNewsSource {
    DECLARE_SERIAL(CURLNewsSource)
public:
    explicit CURLNewsSource(int bStampNow = 0) : CNewsSource(bStampNow) {}
    CString GetStatusText() const override;
    int EditProperties(CWnd* pParent) override;
};

class CFolderNewsSource : public CNewsSource {
    DECLARE_SERIAL(CFolderNewsSource)
public:
    explicit CFolderNewsSource(int bStampNow = 0) : CNewsSource(bStampNow) {}
    void Serialize(CArchive& ar) override;
    CString GetStatusText() const override;
    int EditProperties(CWnd* pParent) override;

    LONG m_nFolderId = 0;
};

// The folder of the store a mailing-list source watches: the folder with
// the source's id when it is the folder the source was made for, whose name
// the source keeps as its location. Folder ids are handed out again once
// free, so a folder made after the watched one was removed may hold its id:
// then there is none. A source that keeps no folder name (one made before
// it kept one) goes by the id alone.
CDMFolderEntry* FindWatchedFolder(const CDMFolder* pStore, LONG nFolderId, const CString& strFolderName);

// The three properties dialogs, registered by the news dialogs when they
// exist; until then every edit is cancelled.
class INewsSourceEditor {
public:
    virtual ~INewsSourceEditor() = default;
    // Edits the copy of a newsgroup source.
    virtual int EditNewsgroup(CNNTPNewsSource& source, CWnd* pParent);
    virtual int EditWebNews(CString& strName, CString& strUrl, CWnd* pParent);
    virtual int EditMailingList(CString& strName, CString& strLocation, LONG& nFolderId, CWnd* pParent);
};
// Null puts the default back.
void SetNewsSourceEditor(INewsSourceEditor* pEditor);
INewsSourceEditor& NewsSourceEditor();

// 1 when the content filter bars the source (the user is warned), else 0.
// A newsgroup is judged as "news:" and its name, a web source by its
// address; what came from a source is barred with it.
int IsSourceCensored(CNewsSource* pSource);

// A group name the program will put on a command line: printable ASCII with
// no blank, as the servers name their groups. Names from pages and macros
// pass this before they become sources; an address with "@" is an article.
BOOL IsValidGroupName(const char* pszName);

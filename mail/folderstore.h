// The user's folder store: the folder tree with every message header and
// the routing rules in "messages.hdr", the bodies in "messages.bdy" of the
// mailbox directory.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#include "platform/base/collections.h"
#include "platform/base/object.h"
#include "platform/base/str.h"

class CBackgroundWork;
class CDMFolderEntry;
class CMsgHeader;

// Whoever keeps a message header it does not own (a reading or compose
// window, the find state, the message being sent) hears of it before the
// store frees it, and lets go.
class IMsgHeaderHolder {
public:
    virtual ~IMsgHeaderHolder() = default;
    virtual void OnHeaderFreed(CMsgHeader* pHeader) = 0;
};

// Whoever shows the store's folders (the mail window's folder pane) hears
// of a folder made, whatever made it: the mail window, a page's macro, a
// news source's properties.
class IFolderStoreView {
public:
    virtual ~IFolderStoreView() = default;
    virtual void OnFolderMade(CDMFolderEntry* pFolder) = 0;
};

// A routing rule: mail from an address goes into a folder.
class CFolderRoute : public CObject {
    DECLARE_SERIAL(CFolderRoute)
public:
    CFolderRoute() = default;
    CFolderRoute(LONG nFolderId, LPCTSTR lpszFolderName, LPCTSTR lpszAddress);
    // Folder id, address, folder name; nothing is read from an older schema.
    void Serialize(CArchive& ar) override;

    LONG m_nFolderId = 0;
    CString m_strAddress;
    CString m_strFolderName;
};

class CDMFolderEntry : public CObject {
    DECLARE_SERIAL(CDMFolderEntry)
public:
    CDMFolderEntry() = default;
    ~CDMFolderEntry() override;
    CDMFolderEntry(const CDMFolderEntry&) = delete;
    CDMFolderEntry& operator=(const CDMFolderEntry&) = delete;

    // Parent id, folder id, name, user-folder flag, messages; nothing is read
    // from an older schema.
    void Serialize(CArchive& ar) override;

    int GetMessageCount() const { return m_messages.GetSize(); }
    // -1 gives the first message (null when empty); outside 0..count-1 null.
    CMsgHeader* GetHeaderAt(int nIndex) const;
    int IndexOfMessage(const CMsgHeader* pHeader) const;
    // The folder takes the header over; its index.
    int AddMessage(CMsgHeader* pHeader);
    // Deletes the header (its body stays in the body file).
    void RemoveMessageAt(int nIndex);
    // Takes the header out without deleting it.
    CMsgHeader* DetachMessageAt(int nIndex);
    // The folder's messages in order, and the whole list replaced in one
    // step (the folder owns what it is given; nothing is freed here).
    std::vector<CMsgHeader*> GetMessages() const;
    void SetMessages(const std::vector<CMsgHeader*>& messages);
    // Whether a message of this folder has that "Message-Id" (exact).
    BOOL HasMessageId(const CString& strId);
    // The index of the message of that "Message-Id" whose body the body
    // file lost (marked CMsgHeader::kBodyCutField); -1 when there is none.
    int FindCutMessage(LPCTSTR lpszMessageId) const;
    // Sets the read flag (0 or 1) of the first message with that
    // "Message-Id"; FALSE when none has it or the arguments are not valid.
    BOOL MarkMessageRead(LPCTSTR lpszMessageId, int nRead);

    LONG m_nFlag = 0;
    LONG m_nParentId = -1;
    LONG m_nFolderId = 0;
    CString m_strName;
    LONG m_nCurrentIndex = -1;
    LONG m_nSortColumn = -1;  // the message list's, while the program runs
    LONG m_bUserFolder = 0;

private:
    CObArray m_messages;  // of CMsgHeader, owned
    // "Message-Id" values of the folder's messages, made when first asked
    // and dropped whenever a message leaves, so filing stays linear.
    std::unordered_map<std::string, int> m_ids;
    bool m_bIdsBuilt = false;
};

class CDMFolder : public CObject {
    DECLARE_SERIAL(CDMFolder)
public:
    enum : LONG { idRoot = 0, idInbox = 1, idOutbox = 2, idSent = 3, idDeleted = 4 };
    static constexpr int kIdTableSize = 100000;

    CDMFolder();
    ~CDMFolder() override;
    CDMFolder(const CDMFolder&) = delete;
    CDMFolder& operator=(const CDMFolder&) = delete;

    // The mailbox directory (ending in "/") of the store's two files, and
    // the name the top folder gets when the standard folders are made (when
    // none is set: the current user's name, else "Mail").
    void SetMailboxDirectory(const CString& strDirectory) { m_strMailbox = strDirectory; }
    const CString& GetMailboxDirectory() const { return m_strMailbox; }
    CString GetHeaderPath() const { return m_strMailbox + "messages.hdr"; }
    CString GetBodyPath() const { return m_strMailbox + "messages.bdy"; }
    void SetRootName(const CString& strName) { m_strRootName = strName; }

    // 1 when loaded, already loaded (unless forced) or when there was no
    // store (the standard folders are made); 0 when the store was damaged:
    // then both files are kept aside in the mailbox directory, the user is
    // told and the standard folders are made. A body file that ends before
    // the bodies the headers name is told of too; those bodies keep what is
    // left of them.
    int Load(LPCTSTR lpszPath, BOOL bForce);
    int Load(BOOL bForce = FALSE) { return Load(GetHeaderPath(), bForce); }
    // Written through a temporary file; the body file is synced first, so no
    // saved header points at a body a crash could lose. FALSE (the user
    // told) when the store could not be written: the old file stays.
    BOOL Save(LPCTSTR lpszPath);
    BOOL Save() { return Save(GetHeaderPath()); }
    // The same save with the writing left to a worker thread: the store is
    // put into bytes now, and the body file's sync and the safe write of the
    // header file happen afterwards, while the user goes on. Saves keep their order (one still waiting is
    // overtaken by a newer one); Save, Load, WriteHeaderFile and the
    // compression first wait for those under way. A save that fails is told
    // of when it has ended.
    void SaveInBackground();
    // Waits until the saves under way have ended (and told of a failure).
    void WaitForSaves();
    // Background saves whose writing has not ended.
    int GetSavesUnderWay() const;
    // The header file written through a temporary file and renamed into
    // place, without telling the user; FALSE when it could not be written.
    // Workers put the store into bytes and write them while the window
    // repaints (see RunWhileRepainting).
    BOOL WriteHeaderFile(const CString& strPath);

    // Compression writes the new bodies to "messages.tmp", then the headers
    // that point into them to "messages.hnew"; once that file exists the
    // compression is decided, and both are renamed over the old files. A
    // stop between the steps is finished here (the load calls it): with
    // "messages.hnew" the replacement is completed, without it a stray
    // "messages.tmp" is removed. TRUE when the new headers could not be
    // put in place though their bodies are: they are read from there.
    static BOOL FinishInterruptedCompression(const CString& strMailboxDirectory);
    static constexpr char kTempBodyName[] = "messages.tmp";
    static constexpr char kNewHeaderName[] = "messages.hnew";
    // Folders, then routes.
    void Serialize(CArchive& ar) override;

    void ClearIndex();
    // FALSE when a folder's id lies outside the table.
    BOOL MarkUsedIds();
    int AllocateFolderId();
    int FreeFolderId(int nId);

    int GetFolderCount() const { return m_folders.GetSize(); }
    CDMFolderEntry* GetFolderAt(int nIndex) const;
    CDMFolderEntry* FindFolder(int nId) const;
    CDMFolderEntry* FindFolderOfMessage(const CMsgHeader* pHeader) const;
    // A user folder with the lowest free id; null when every id is taken.
    CDMFolderEntry* AddFolder(LPCTSTR lpszName, int nParentId);
    // The way every command makes a folder: added under the parent (its id),
    // the store saved, and every view of the store told, so the folder shows
    // at once wherever the folders are shown. Null when every id is taken.
    CDMFolderEntry* MakeFolder(LPCTSTR lpszName, int nParentId);
    void AddView(IFolderStoreView* pView);
    void RemoveView(IFolderStoreView* pView);
    void SetFolderAt(CDMFolderEntry* pEntry, int nIndex);
    // Removes the folder with its messages and its routing rules; the new count.
    int RemoveFolder(CDMFolderEntry* pEntry);
    // Takes the message out of its folder and frees it, the holders told first.
    void FreeMessage(CDMFolderEntry* pFolder, int nIndex);
    // Frees headers already taken out of their folders, the holders told first.
    void FreeHeaders(const std::vector<CMsgHeader*>& headers);
    void AddHolder(IMsgHeaderHolder* pHolder);
    void RemoveHolder(IMsgHeaderHolder* pHolder);
    void BuildDefaultFolders();
    // Both files renamed beside themselves under names no earlier copy has;
    // the names they were kept under.
    std::vector<CString> MoveAsideDamagedStore(const CString& strHdrPath, const CString& strBdyPath);

    int GetRouteCount() const { return m_routes.GetSize(); }
    CFolderRoute* GetRouteAt(int nIndex) const;
    // The store takes the rule over. One without an address is never kept
    // (it would match everyone): it is freed and the answer is FALSE.
    BOOL AddRoute(CFolderRoute* pRoute);
    int RemoveRoutesToFolder(LONG nFolderId);
    int RemoveRoutesToFolder(const CDMFolderEntry* pFolder);
    BOOL HasRouteToFolder(const CDMFolderEntry* pFolder) const;
    // Deletes that rule when the list holds it (searched from the end).
    void RemoveRoute(CFolderRoute* pRoute);
    // Whether the list holds that very rule.
    BOOL HoldsRoute(const CFolderRoute* pRoute) const;
    // The rule that files mail from the address: the rule made for the
    // address itself (compared ignoring case) when there is one, else the
    // first rule whose address (lower case, not empty) occurs in the
    // lower-cased address, so a person's rule wins over their domain's.
    CFolderRoute* FindRoute(const CString& strAddress) const;
    // Only the rule made for the address itself; null when it has none. A
    // change to one address's routing acts on this one, never on a rule of
    // a part of it that other addresses share.
    CFolderRoute* FindOwnRoute(const CString& strAddress) const;
    // The folder for a message by its "sender" (else "from") address: a
    // rule's folder when it exists, else the Inbox. A rule whose folder is
    // gone is dropped, and the message goes to the Inbox.
    CDMFolderEntry* RouteMessage(const CMsgHeader& header);

    // What a filing did, for whoever shows the folders: the message filed,
    // its folder, and a copy whose body the body file had lost, freed for it.
    struct CFiled {
        CMsgHeader* pMessage = nullptr;
        CDMFolderEntry* pFolder = nullptr;
        const CMsgHeader* pReplaced = nullptr;
    };
    // Files a received message file into its routed folder. The header
    // length (at least 1) when filed, 0 for a duplicate of a message a
    // folder holds (by a real "Message-Id", in any folder), -1 when the body
    // could not be stored. The store is not saved here: the caller saves once the
    // transfer's messages are in, and must not let the server delete them
    // when that save fails.
    int FileReceivedMessage(LPCTSTR lpszPath, CFiled* pFiled = nullptr);
    // A copy of an outgoing message (header text and body text) put into the
    // Outbox, its body stored; the caller sets its state and saves.
    CMsgHeader* AddToOutbox(CDMFolderEntry* pOutbox, const CMsgHeader& message);
    // Only 0 and 1 are taken; the state is set and the store saved.
    BOOL SetMessageState(CMsgHeader* pHeader, int nState);
    // Appends the body part of a received file (after its header block) and
    // points the header at it; FALSE when it could not be written.
    BOOL StoreBodyFromFile(CMsgHeader& header, LPCTSTR lpszPath, LONG nHeaderLength);
    // Appends the body of a message text (up to its terminating line); the
    // stored part stays in memory.
    BOOL StoreBody(CMsgHeader& header, const CString& strText);
    // Appends a text the user wrote (a draft's) in its stored form
    // (StoredBodyOf), whole; the stored form stays in memory.
    BOOL StoreText(CMsgHeader& header, const CString& strText);

    LONG m_nLoadedFolders = -1;

    struct PendingSave;

private:
    // The header file's bytes; FALSE when the store could not be put into them.
    BOOL StoreToBytes(std::string& data);
    // How many bytes the store took last time: the next one's buffer is
    // made at about that size at once, not grown by doubling.
    size_t m_nStoredBytes = 0;
    void StartSaver();
    void TellFailedSave();
    void DeleteAll();
    BOOL IsDamaged() const;
    void OnDamagedStore(const CString& strHdrPath);
    // Bodies the body file no longer holds whole are cut to what is left
    // (the header file as it was kept aside), and the user is told.
    void CheckBodyFile(const CString& strHdrPath);
    // A sending the program did not see to its end: what its record says
    // comes into the store (the messages the server took into Sent, the one
    // on its way marked as one that may have gone), the store is saved, the
    // record goes and the user is told which message may have gone.
    void FinishInterruptedSending(const CString& strHdrPath);

    CStringArray m_unused;
    std::vector<LONG> m_idTable;
    CObArray m_folders;  // of CDMFolderEntry, owned, a parent before its children
    CObArray m_routes;   // of CFolderRoute, owned
    CString m_strMailbox;
    CString m_strRootName;
    std::vector<IMsgHeaderHolder*> m_holders;
    std::vector<IFolderStoreView*> m_views;
    std::unique_ptr<CBackgroundWork> m_pSaver;
    std::shared_ptr<PendingSave> m_pPendingSave;
};

// A "Message-Id" for a message that came without one: the fourteen-digit
// time stamp and a random part, so two such messages never look alike.
CString MakeSyntheticMessageId();

// The backup of received mail, "savemail.$$$" in the mailbox directory.
// With the keep-backup setting off FALSE; otherwise TRUE once the file
// exists (made with its first line when missing).
BOOL GetBackupSwitch(const CString& strMailboxDirectory, BOOL bKeepBackup);
// Appends the separator line and the whole received file. A copy the
// program was stopped in the middle of (the backup does not end with a
// message's terminating line) is taken out first, so that a cut copy is
// only ever the last and loses only itself. FALSE when the file could not
// be appended whole: then the backup is cut back to what it was.
BOOL AppendToBackup(const CString& strMailboxDirectory, LPCTSTR lpszReceivedPath);
// The backup's path in the mailbox directory.
CString BackupPathIn(const CString& strMailboxDirectory);
// The messages in the backup file; the callback hears each count as it is found.
LONG CountBackupMessages(const CString& strMailboxDirectory, const std::function<void(LONG)>& progress = {});

// Reads the backup file a block at a time, so that a long one can be gone
// through in steps, and finds where each message begins and ends. A message
// ends with its terminating "." line (a line of the message's own that
// begins with a dot came doubled), and only a separator right after that
// line begins the next one: a separator line inside a message is its text.
class CBackupScanner {
public:
    CBackupScanner() = default;
    ~CBackupScanner();
    CBackupScanner(const CBackupScanner&) = delete;
    CBackupScanner& operator=(const CBackupScanner&) = delete;

    BOOL Open(const CString& strMailboxDirectory);
    // One more block; FALSE once the whole file has been read. The callback
    // hears the count of every message begun.
    BOOL ReadBlock(const std::function<void(LONG)>& progress = {});
    // The whole file at once.
    void ReadAll(const std::function<void(LONG)>& progress = {});
    LONG GetCount() const { return LONG(m_messages.size()); }
    // Message n (from 0) as it was received, its terminating line included:
    // without its separator line and without the server's status line that
    // older backups kept in front.
    std::string GetMessage(size_t n);
    // Once the whole file was read: where the last message it holds whole
    // ends; what lies beyond was cut short.
    int64_t GetWholeEnd() const;

private:
    enum class Scan { beforeFirst, separatorLine, message, afterMessage };
    // One byte of the message's text at file position nAt.
    void TakeMessageByte(char c, int64_t nAt);
    void BeginMessage(int64_t nAt, const std::function<void(LONG)>& progress);

    std::FILE* m_pFile = nullptr;
    // Where each message's text begins and ends (-1: not known yet).
    std::vector<std::pair<int64_t, int64_t>> m_messages;
    Scan m_scan = Scan::beforeFirst;
    int m_nMatched = 0;         // of the first mark, or of the separator after a message
    int m_nDot = 0;             // where the message is in a possible "." line
    int64_t m_nEnded = 0;       // where the last message's terminating line ended
    int64_t m_nFirstMark = -1;  // where the first separator began
    int64_t m_nRead = 0;        // file position of the next byte read
};

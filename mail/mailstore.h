// The upkeep of the user's folder store that the mail window runs: marking
// messages deleted, the purge of old mail, compressing the body file, and
// deleting messages and folders. The mail document owns it; the store it
// works on is the one shared folder store (mail/folderstore.h), which the
// mail window takes from the mailboxes and hands over.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "platform/base/str.h"

class CDMFolder;
class CDMFolderEntry;
class CFolderRoute;
class CMsgHeader;

class CMailStore {
public:
    CMailStore() = default;
    virtual ~CMailStore() = default;
    CMailStore(const CMailStore&) = delete;
    CMailStore& operator=(const CMailStore&) = delete;

    void SetFolders(CDMFolder* pStore) { m_pStore = pStore; }
    CDMFolder* GetFolders() const { return m_pStore; }

    // In Deleted the message is marked for the next compression; elsewhere
    // it is dated and moved into Deleted.
    void MarkDelete(CDMFolderEntry* pFolder, CMsgHeader* pMessage);

    // udf.ini [PurgeFolders]: the folder's own age in days, else "other"
    // for a folder that is not one of the four standard ones.
    int GetPurgeDays(LPCTSTR lpszFolderName);
    // Read mail (every message in Deleted) older than the folder's purge
    // age in calendar days goes to Deleted (out of Deleted for good).
    void PurgeFolder(int nId);
    void PurgeAllFolders();
    // The same as of a given day ("YYYYMMDD").
    void PurgeFolder(int nId, const CString& strToday);
    void PurgeAllFolders(const CString& strToday);

    // Drops the messages marked for deletion and rewrites the body file
    // without their bodies. With bCheckOnly only the disk is measured: the
    // megabytes missing for a compression, 0 when there is room. Otherwise
    // 0; a compression that fails leaves both store files as they were.
    LONG CompressBodies(BOOL bCheckOnly);

    // Marks every message of the folder and its sub-folders deleted and
    // removes the folders from the store.
    void DeleteFolder(CDMFolderEntry* pFolder);
    // The deletion that needs no free disk: in Deleted the message and its
    // body leave the store at once; elsewhere it moves into Deleted.
    void DeleteMessage(CDMFolderEntry* pFolder, CMsgHeader* pMessage);

    // Moves the message from its folder into the target (the header itself
    // moves, so whoever shows it keeps a live message); with no target it
    // leaves the store. FALSE when the folder does not hold it.
    BOOL MoveMessage(CMsgHeader* pMessage, CDMFolderEntry* pTarget, CDMFolderEntry* pSource);
    // A copy with a copy of the body goes into the target; null when the
    // body could not be copied.
    CMsgHeader* CopyMessage(const CMsgHeader* pMessage, CDMFolderEntry* pTarget);
    // A rule from the address to the folder (none for the Inbox), made
    // before the old rule goes, so the address is never without one.
    void AddRoute(CDMFolderEntry* pFolder, CFolderRoute* pOld, const CString& strAddress);

    // A copy of the composed message, read and unsent, with its body stored
    // and the files attached kept by their paths, into the top folder, which
    // is answered; null when there is none or the body could not be stored.
    CDMFolderEntry* StoreDraft(const CMsgHeader& message);
    // The stored message a compose window was opened on as it is leaves its
    // folder once what was written in it was sent or kept as a draft, which
    // stands in for it: a draft of the top folder, or a message of the
    // Outbox that has not gone. FALSE when it was none of those.
    BOOL DropSource(const CMsgHeader* pSource);

    // What a deletion of selected messages did.
    struct CDeletion {
        std::vector<CMsgHeader*> messages;  // deleted, the last selected first
        int nFirstRow = 0;                  // the first row they held in the folder
        // A compression took them, and with them whatever was marked before;
        // otherwise they went one by one (moved, or removed in place).
        BOOL bCompressed = FALSE;
    };
    // Deletes the folder's messages among the selection, each once, asking
    // first in Deleted, and saves the store; FALSE when nothing was deleted.
    BOOL DeleteMessages(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& selection, CDeletion& done);

protected:
    // Free bytes on the volume of the mailbox directory.
    virtual uint64_t GetFreeDiskSpace() const;
    // Called after each step of a compression (1 new bodies written, 2 new
    // headers written, 3 bodies replaced, 4 headers replaced); FALSE stops
    // it there as a crash would, leaving the files as they are.
    virtual BOOL OnCompressionStep(int /*nStep*/) { return TRUE; }

private:
    struct CCompression;

    CString GetBodyPath() const;
    CString GetTempBodyPath() const;
    // Dates the messages and moves them, in the given order, into Deleted.
    void MoveToDeleted(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& messages);
    // Marks what the purge age gives; TRUE when anything changed, and
    // bMarked tells whether messages wait for the compression.
    BOOL MarkPurged(CDMFolderEntry* pFolder, const CString& strToday, BOOL& bMarked);
    // The selected messages the folder holds, each once, the last selected
    // first, and the first row they hold.
    void TakeFolderMessages(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& selection, CDeletion& done);

    // The steps of a compression.
    // Opens the body file (a missing one as empty); FALSE, told unless
    // bCheckOnly, when it cannot be read.
    BOOL OpenBodies(CCompression& job, BOOL bCheckOnly);
    // The megabytes the disk lacks for a copy of the body file; 0 when it
    // has room.
    LONG ShortOfRoom(uint64_t nBodySize) const;
    // Which messages stay, where their bodies lie and which go.
    void PlanCompression(CCompression& job);
    // The kept bodies into the new body file, in folder order; FALSE, told,
    // when it could not be written.
    BOOL CopyKeptBodies(CCompression& job);
    // The headers take their new places and both new files replace the old
    // ones; FALSE, with memory as it was, when a step did not happen.
    BOOL SwitchToCompressed(CCompression& job);
    void RestoreMemory(const CCompression& job);
    // A switch that failed: memory back, the new files away, the user told.
    void AbandonSwitch(const CCompression& job);

    // Removes the messages of Deleted and their bodies without a copy of
    // the body file; the other messages' offsets follow.
    void RemoveMessagesInPlace(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& messages);
    void RemoveBodyRanges(std::vector<std::pair<LONG, LONG>> ranges);
    void Tell(const CString& strText, UINT nType);
    BOOL Ask(const CString& strText);

    CDMFolder* m_pStore = nullptr;
};

// The calendar days from one "YYYYMMDD" stamp to another; FALSE when either
// is not a date.
BOOL DaysBetweenStamps(const CString& strFrom, const CString& strTo, LONG& nDays);

/*
 * Moves, copies, deletes and purges messages and folders, keeping the one body file in step with
 * the offsets and lengths held in the message headers. Deleting from an ordinary folder just moves
 * headers to the Deleted folder; deleting there sets a mark, and CompressBodies then leaves the
 * marked messages out of a new body file. That switch has a fixed order: write the new header
 * file, replace the body file, replace the header file, so that an interrupted one can be finished
 * later. When the disk has no room for a second body file, RemoveMessagesInPlace closes the gaps
 * inside the existing one. Long loops go through RunWhileRepainting, and their results are used as
 * soon as it returns.
 */
#include "mail/mailstore.h"

#include "common/dates.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/msgheader.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/findfile.h"
#include "platform/base/safefile.h"
#include "platform/ui/app.h"
#include "platform/ui/background.h"
#include "platform/ui/msgbox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Bytes moved per step when RemoveBodyRanges slides bodies down inside the file.
constexpr UINT kBlockSize = 100000;
// One mebibyte. CopyKeptBodies gathers many small bodies in it before each write.
constexpr UINT kCopyBuffer = 1 << 20;
constexpr char kWriteError[] = "Error in writing to temporary file. You might be out of disk space!";

bool IsMarkedDeleted(const CMsgHeader* pHeader) { return pHeader->HasMark(CMsgHeader::kMarkDeleteField); }

// Takes the first eight characters as year, month and day and ignores what follows them. The
// result is a day number, so two stamps can simply be subtracted; nDay is left untouched on
// failure.
BOOL ParseStamp(const CString& strStamp, LONG& nDay)
{
    if (strStamp.GetLength() < 8)
        return FALSE;
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        const char ch = strStamp[i];
        if (ch < '0' || ch > '9')
            return FALSE;
        digits[i] = ch - '0';
    }
    // For "20240229" this gives y = 2024, m = 2 and d = 29.
    const int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const unsigned m = unsigned(digits[4] * 10 + digits[5]);
    const unsigned d = unsigned(digits[6] * 10 + digits[7]);
    // February has 29 here so that a leap day gets through the table; the leap year test below
    // refuses it in other years.
    static constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it is used as an index: with m = 0, m - 1 would wrap round to a
    // huge unsigned number.
    if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1])
        return FALSE;
    // 2024 and 2000 are leap years, 1900 is not.
    const bool bLeap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !bLeap)
        return FALSE;
    nDay = LONG(DaysFromCivil(y, m, d));
    return TRUE;
}

// Case does not matter: "Inbox" and "INBOX" both match. GetPurgeDays uses this to keep the "other"
// setting away from these four folders.
bool IsStandardFolderName(const CString& strName)
{
    CString s(strName);
    s.MakeLower();
    return s == "inbox" || s == "deleted" || s == "sent" || s == "outbox";
}

}  // namespace

// The difference is signed: from 20240228 to 20240301 is 2 days, the other way round -2. If either
// stamp is no date, nDays keeps its old value and the result is FALSE.
BOOL DaysBetweenStamps(const CString& strFrom, const CString& strTo, LONG& nDays)
{
    LONG nFrom = 0, nTo = 0;
    if (!ParseStamp(strFrom, nFrom) || !ParseStamp(strTo, nTo))
        return FALSE;
    nDays = nTo - nFrom;
    return TRUE;
}

CString CMailStore::GetBodyPath() const { return m_pStore->GetBodyPath(); }

// The name is appended without a separator, so the mailbox directory has to end in one.
CString CMailStore::GetTempBodyPath() const { return m_pStore->GetMailboxDirectory() + CDMFolder::kTempBodyName; }

void CMailStore::Tell(const CString& strText, UINT nType)
{
    MessageBeep(nType);
    AfxMessageBox(strText, MB_OK | nType | MB_TASKMODAL);
}

BOOL CMailStore::Ask(const CString& strText)
{
    MessageBeep(MB_ICONQUESTION);
    return AfxMessageBox(strText, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES;
}

// A failed query counts as no free space, so ShortOfRoom reports a shortage instead of letting a
// copy start.
uint64_t CMailStore::GetFreeDiskSpace() const
{
    uint64_t nFree = 0;
    if (!GetDiskFreeSpaceEx(m_pStore->GetMailboxDirectory(), &nFree, nullptr, nullptr))
        return 0;
    return nFree;
}

// ---------------------------------------------------------------------------
// Marking deleted and the purge

void CMailStore::MoveToDeleted(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& messages)
{
    // Messages already in Deleted are not handled here; they are marked or removed in place by the
    // other methods. Each message should be listed once, because the loop below adds per list
    // entry.
    CDMFolderEntry* pDeleted = m_pStore->FindFolder(CDMFolder::idDeleted);
    if (!pFolder || !pDeleted || pFolder == pDeleted || messages.empty())
        return;
    CString strToday;
    TodayStamp(strToday);
    const std::unordered_set<CMsgHeader*> moving(messages.begin(), messages.end());
    std::vector<CMsgHeader*> staying;
    for (CMsgHeader* pHeader : pFolder->GetMessages())
        if (!moving.count(pHeader))
            staying.push_back(pHeader);
    // The sum fits only if every message asked for is in this folder. With 5 messages in the
    // folder and 2 asked for, one of them foreign, 4 stay and 4 + 2 is not 5, so nothing is moved.
    if (staying.size() + moving.size() != size_t(pFolder->GetMessageCount()))
        return;  // not all of them are the folder's
    // The headers leave the old folder before they join Deleted, so no header is listed in two
    // folders at the end.
    pFolder->SetMessages(staying);
    for (CMsgHeader* pHeader : messages) {
        // MarkPurged counts a message's age from this field. Without a date for today the field is
        // left as it was.
        if (!strToday.IsEmpty())
            pHeader->SetField("x-DeleteDate", strToday);
        pDeleted->AddMessage(pHeader);
    }
}

// In Deleted this sets a mark and no more: header and body stay until a CompressBodies(FALSE)
// succeeds. From any other folder the message is moved to Deleted.
void CMailStore::MarkDelete(CDMFolderEntry* pFolder, CMsgHeader* pMessage)
{
    if (!pFolder || !pMessage)
        return;
    if (pFolder->m_nFolderId == CDMFolder::idDeleted)
        pMessage->SetMark(CMsgHeader::kMarkDeleteField);
    else
        MoveToDeleted(pFolder, {pMessage});
}

// The folder's own entry comes first, then "other" for folders outside the four standard names.
// With other = 30 and no entry of their own, "Projects" gets 30 and "Inbox" gets 0. Callers take 0
// or less as "do not purge".
int CMailStore::GetPurgeDays(LPCTSTR lpszFolderName)
{
    const CString strName(lpszFolderName ? lpszFolderName : "");
    int nDays = ReadUdfInt(TRUE, "PurgeFolders", strName, 0);
    if (nDays == 0 && !IsStandardFolderName(strName))
        nDays = ReadUdfInt(TRUE, "PurgeFolders", "other", 0);
    return nDays;
}

// Returns whether this folder changed. bMarked is set when a message in Deleted gets its mark and
// is not reset here, so PurgeAllFolders can collect it over many folders.
BOOL CMailStore::MarkPurged(CDMFolderEntry* pFolder, const CString& strToday, BOOL& bMarked)
{
    // Root is where StoreDraft puts unsent drafts and the outbox holds queued mail, so neither is
    // purged, whatever the settings say.
    if (!pFolder || pFolder->m_nFolderId == CDMFolder::idRoot || pFolder->m_nFolderId == CDMFolder::idOutbox)
        return FALSE;
    const int nDays = GetPurgeDays(pFolder->m_strName);
    if (nDays <= 0)
        return FALSE;
    const bool bDeleted = pFolder->m_nFolderId == CDMFolder::idDeleted;
    BOOL bChanged = FALSE;
    std::vector<CMsgHeader*> old;
    // A copy of the list, so the indexes in aged stay right even after MoveToDeleted gives the
    // folder a new list.
    const std::vector<CMsgHeader*> messages = pFolder->GetMessages();
    // Reading every message's stamp is the long part: a worker does it while
    // the window repaints (nothing changes the messages meanwhile).
    std::vector<char> aged(messages.size());
    RunWhileRepainting([&] {
        for (size_t i = 0; i < messages.size(); ++i) {
            const LPCTSTR pszStamp = messages[i]->GetField("x-DeleteDate");
            // The limit itself still keeps a message: with 30 days, one stamped 20240101 stays on
            // 20240131 (age 30) and goes on 20240201 (age 31). A missing or empty stamp keeps it
            // too.
            LONG nAge = 0;
            // The age is counted in calendar days; a stamp that is no date
            // keeps its message.
            aged[i] = pszStamp && *pszStamp && DaysBetweenStamps(pszStamp, strToday, nAge) && nAge > nDays;
        }
    });
    for (size_t i = 0; i < messages.size(); ++i) {
        CMsgHeader* pHeader = messages[i];
        if (!aged[i])
            continue;
        // In Deleted, age alone decides. Elsewhere the message must also have been read, and it is
        // only moved to Deleted, where it gets a new stamp and so a new waiting time.
        if (bDeleted) {
            pHeader->SetMark(CMsgHeader::kMarkDeleteField);
            bMarked = bChanged = TRUE;
        } else if (pHeader->m_bRead == 1) {
            old.push_back(pHeader);
        }
    }
    if (!old.empty()) {
        MoveToDeleted(pFolder, old);
        bChanged = TRUE;
    }
    return bChanged;
}

void CMailStore::PurgeFolder(int nId)
{
    CString strToday;
    TodayStamp(strToday);
    PurgeFolder(nId, strToday);
}

void CMailStore::PurgeAllFolders()
{
    CString strToday;
    TodayStamp(strToday);
    PurgeAllFolders(strToday);
}

void CMailStore::PurgeFolder(int nId, const CString& strToday)
{
    CDMFolderEntry* pFolder = m_pStore->FindFolder(nId);
    if (!pFolder || nId == CDMFolder::idRoot || nId == CDMFolder::idOutbox || GetPurgeDays(pFolder->m_strName) <= 0)
        return;
    // A result other than 0 is the number of megabytes missing. Stopping here means no message is
    // marked or moved when the compression would not have room.
    if (CompressBodies(TRUE) != 0)
        return;
    BOOL bMarked = FALSE;
    if (!MarkPurged(pFolder, strToday, bMarked))
        return;
    // A compression that could not be made leaves the marks for the next.
    if (bMarked)
        CompressBodies(FALSE);
    m_pStore->SaveInBackground();
}

void CMailStore::PurgeAllFolders(const CString& strToday)
{
    if (CompressBodies(TRUE) != 0)
        return;
    // Every folder is marked first and the body file rewritten once.
    BOOL bChanged = FALSE, bMarked = FALSE;
    // With || in place of |= the remaining folders would be skipped after the first one that
    // changed.
    for (int i = 0; i < m_pStore->GetFolderCount(); ++i)
        bChanged |= MarkPurged(m_pStore->GetFolderAt(i), strToday, bMarked);
    if (!bChanged)
        return;
    if (bMarked)
        CompressBodies(FALSE);
    m_pStore->SaveInBackground();
}

// ---------------------------------------------------------------------------
// Moving, copying and routing

BOOL CMailStore::MoveMessage(CMsgHeader* pMessage, CDMFolderEntry* pTarget, CDMFolderEntry* pSource)
{
    if (!pMessage || !pSource)
        return FALSE;
    // A message that is not in pSource is refused before anything is touched.
    const int nIndex = pSource->IndexOfMessage(pMessage);
    if (nIndex < 0)
        return FALSE;
    // Without a target the message is freed for good instead of being moved.
    if (pTarget)
        pTarget->AddMessage(pSource->DetachMessageAt(nIndex));
    else
        m_pStore->FreeMessage(pSource, nIndex);
    return TRUE;
}

CMsgHeader* CMailStore::CopyMessage(const CMsgHeader* pMessage, CDMFolderEntry* pTarget)
{
    if (!pMessage || !pTarget)
        return nullptr;
    // The body is copied first, within the store's own body file. If that fails no header has been
    // made, so there is nothing to undo.
    const LONG nOffset = pMessage->CopyBody(m_pStore->GetBodyPath(), pMessage->m_nBodyOffset, pMessage->m_nBodyLength);
    if (nOffset < 0)
        return nullptr;
    auto* pCopy = new CMsgHeader;
    pCopy->Clone(*pMessage);
    // Set after Clone so that the copy points at its own bytes. If two headers shared one range,
    // removing one message in place would cut out the other's body.
    pCopy->m_nBodyOffset = nOffset;
    pTarget->AddMessage(pCopy);
    return pCopy;
}

// With a null folder or the Inbox no new route is made, so a call with pOld then just removes the
// old one.
void CMailStore::AddRoute(CDMFolderEntry* pFolder, CFolderRoute* pOld, const CString& strAddress)
{
    if (pFolder && pFolder->m_nFolderId != CDMFolder::idInbox)
        m_pStore->AddRoute(new CFolderRoute(pFolder->m_nFolderId, pFolder->m_strName, strAddress));
    if (pOld)
        m_pStore->RemoveRoute(pOld);
}

// ---------------------------------------------------------------------------
// Drafts

CDMFolderEntry* CMailStore::StoreDraft(const CMsgHeader& message)
{
    CDMFolderEntry* pRoot = m_pStore->FindFolder(CDMFolder::idRoot);
    if (!pRoot)
        return nullptr;
    auto* pDraft = new CMsgHeader;
    pDraft->Clone(message);
    // DropSource looks for this state together with the root folder when a newer version replaces
    // the draft.
    pDraft->m_nState = CMsgHeader::stateSavedUnsent;
    pDraft->m_bRead = 1;
    // The files attached stay listed, by their paths.
    pDraft->KeepDraftFiles();
    // The text as the user wrote it, in the one form of a stored body.
    if (!m_pStore->StoreText(*pDraft, message.GetBody() ? message.GetBody() : "")) {
        // The draft is in no folder yet, so it still belongs to this method and must be freed
        // here.
        delete pDraft;
        return nullptr;
    }
    // Added only once its text is stored, so the folder does not list a draft whose body failed to
    // be written.
    pRoot->AddMessage(pDraft);
    return pRoot;
}

// Frees the stored message that a newer version replaces. Folder and state must fit together: an
// unsent draft in root or a queued message in the outbox. After TRUE, pSource points to freed
// memory and must not be used again.
BOOL CMailStore::DropSource(const CMsgHeader* pSource)
{
    if (!pSource)
        return FALSE;
    const struct {
        LONG nFolder;
        LONG nState;
    } kReplaced[] = {{CDMFolder::idRoot, CMsgHeader::stateSavedUnsent}, {CDMFolder::idOutbox, CMsgHeader::stateQueued}};
    for (const auto& replaced : kReplaced) {
        CDMFolderEntry* pFolder = m_pStore->FindFolder(replaced.nFolder);
        const int nIndex = pFolder && pSource->m_nState == replaced.nState ? pFolder->IndexOfMessage(pSource) : -1;
        if (nIndex >= 0) {
            m_pStore->FreeMessage(pFolder, nIndex);
            return TRUE;
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Compression

// What one compression works with, from the body file's opening to the
// switch to the new files.
struct CMailStore::CCompression {
    // Stays open from OpenBodies until the copy has ended or an early exit aborts it.
    CFile body;
    CSafeFile temp;
    // The body file's length when it was opened; it bounds the ranges and the room needed.
    uint64_t nSize = 0;
    // The new place of every kept body; nothing in memory changes until both
    // new files are written.
    struct Placed {
        // Serves both for the new places in placed and for the old ones in before.
        CMsgHeader* pHeader;
        LONG nOffset;
        LONG nLength;
    };
    // Runs parallel to ranges: entry i of both belongs to the same message.
    std::vector<Placed> placed;
    std::vector<std::vector<CMsgHeader*>> kept;  // each folder's messages that stay
    // Still owned by their folders until the switch has succeeded, since RestoreMemory may have to
    // list them again.
    std::vector<CMsgHeader*> removed;
    // What to copy, in order: where each kept body lies and how much of it
    // the file holds (a body that runs past the end keeps what is there).
    struct Range {
        uint64_t nFrom;
        uint64_t nHave;
    };
    std::vector<Range> ranges;
    // What memory held, for a switch that fails.
    std::vector<std::vector<CMsgHeader*>> original;
    std::vector<Placed> before;
    CString strNewHeader;
};

// Only a check returns a shortage, in megabytes. A real run returns 0 whether it worked or not and
// tells the user about failures itself. A check also waits for saves and finishes an interrupted
// compression, as the sizes it reads depend on both.
LONG CMailStore::CompressBodies(BOOL bCheckOnly)
{
    // The header file a save is writing must not land over the new one.
    m_pStore->WaitForSaves();
    // A compression a stop interrupted is finished before a new one begins.
    CDMFolder::FinishInterruptedCompression(m_pStore->GetMailboxDirectory());

    CCompression job;
    if (!OpenBodies(job, bCheckOnly))
        return 0;
    // The room is measured against the whole old body file, though marked bodies are not copied,
    // because old and new file exist side by side until the switch.
    if (const LONG nShort = ShortOfRoom(job.nSize)) {
        job.body.Abort();
        if (bCheckOnly)
            return nShort;
        CString strMegabytes;
        strMegabytes.Format("%ld megabytes", nShort);
        Tell("You are short " + strMegabytes + " of disk space to complete the deletion of these messages. " +
                 "Please clear off enough disk space so you may delete the messages.",
             MB_ICONASTERISK);
        return 0;
    }
    if (bCheckOnly) {
        job.body.Abort();
        return 0;
    }
    if (!job.temp.OpenReplace(GetTempBodyPath())) {
        job.body.Abort();
        Tell("Error in creating temporary files. Cannot compress the mail file!", MB_ICONASTERISK);
        return 0;
    }
    PlanCompression(job);
    // The switch is tried only after a complete copy. The removed headers are freed last, when no
    // failure can call for them any more.
    if (CopyKeptBodies(job) && SwitchToCompressed(job))
        m_pStore->FreeHeaders(job.removed);
    return 0;
}

BOOL CMailStore::OpenBodies(CCompression& job, BOOL bCheckOnly)
{
    CFileException error;
    if (!job.body.Open(GetBodyPath(), CFile::modeRead | CFile::shareDenyWrite, &error)) {
        // No body file yet: nothing is stored, which is the same as empty.
        if (!IsMissingFileCause(error.m_cause) || !OpenDataFileInPlace(job.body, GetBodyPath(), CFile::modeReadWrite)) {
            // A check stays silent; the real run reports the same trouble if it meets it.
            if (!bCheckOnly)
                Tell("Error in accessing mail file. Cannot compress the mail file!", MB_ICONASTERISK);
            return FALSE;
        }
    }
    job.nSize = job.body.GetLength();
    return TRUE;
}

// Rounded so that a shortage is at least 1. A body file of 5,000,000 bytes with 2,500,000 free
// gives 2 + 1 = 3, and exactly equal sizes give 1. Zero means there is room.
LONG CMailStore::ShortOfRoom(uint64_t nBodySize) const
{
    const uint64_t nFree = GetFreeDiskSpace();
    return nBodySize >= nFree ? LONG((nBodySize - nFree) / 1000000 + 1) : 0;
}

void CMailStore::PlanCompression(CCompression& job)
{
    // Sized up front so that a folder left with no messages still has its empty list;
    // SwitchToCompressed pairs lists and folders by index.
    job.kept.resize(size_t(m_pStore->GetFolderCount()));
    // Looking at every message is long: a worker does it (read only).
    RunWhileRepainting([&] {
        for (int f = 0; f < m_pStore->GetFolderCount(); ++f) {
            for (CMsgHeader* pHeader : m_pStore->GetFolderAt(f)->GetMessages()) {
                if (IsMarkedDeleted(pHeader)) {
                    job.removed.push_back(pHeader);
                    continue;
                }
                job.kept[size_t(f)].push_back(pHeader);
                // A negative offset or length is taken as 0, as the unsigned conversion would
                // otherwise make it enormous.
                const uint64_t nFrom = uint64_t(std::max<LONG>(pHeader->m_nBodyOffset, 0));
                const uint64_t nWant = uint64_t(std::max<LONG>(pHeader->m_nBodyLength, 0));
                // In a file of 1000 bytes, a body at 900 with length 300 has 100 to copy, and one
                // at 1200 has none. The message is kept either way.
                job.ranges.push_back({nFrom, nFrom >= job.nSize ? 0 : std::min(nWant, job.nSize - nFrom)});
                // Offset and length are filled in by CopyKeptBodies, once it is known how much
                // could be read.
                job.placed.push_back({pHeader, 0, 0});
            }
        }
    });
}

BOOL CMailStore::CopyKeptBodies(CCompression& job)
{
    try {
        // The copy is the disk's work: a worker does it while the window
        // repaints. It touches the two files and the ranges only.
        std::vector<LONG> copied(job.ranges.size());
        RunWhileRepainting([&] {
            std::vector<char> buffer(kCopyBuffer);
            size_t nUsed = 0;
            const auto flush = [&] {
                if (nUsed > 0)
                    job.temp.Write(buffer.data(), UINT(nUsed));
                nUsed = 0;
            };
            // Neighbouring bodies are read in one go, not sought one by one.
            uint64_t nPosition = UINT64_MAX;
            for (size_t i = 0; i < job.ranges.size(); ++i) {
                const CCompression::Range& range = job.ranges[i];
                // Bodies at 0 to 500 and 500 to 800 need one seek between them. The starting value
                // of nPosition equals no real offset, so the first body with bytes to copy seeks.
                if (range.nHave > 0 && range.nFrom != nPosition)
                    job.body.Seek(LONG(range.nFrom), CFile::begin);
                LONG nCopied = 0;
                for (uint64_t nLeft = range.nHave; nLeft > 0;) {
                    // Emptying a full buffer here keeps nChunk above 0; a read of 0 bytes would
                    // look like the end of the file.
                    if (nUsed == buffer.size())
                        flush();
                    const size_t nChunk = size_t(std::min<uint64_t>(nLeft, buffer.size() - nUsed));
                    const UINT nRead = job.body.Read(buffer.data() + nUsed, UINT(nChunk));
                    if (nRead == 0)
                        break;
                    nUsed += nRead;
                    nLeft -= nRead;
                    nCopied += LONG(nRead);
                }
                // After a short read the file position is not where the next body expects it, so
                // the next one is made to seek.
                if (range.nHave > 0)
                    nPosition = nCopied == LONG(range.nHave) ? range.nFrom + range.nHave : UINT64_MAX;
                copied[i] = nCopied;
            }
            // The last partly filled buffer has to go out before Commit. The body file is closed
            // as well, because the switch is about to replace it.
            flush();
            job.body.Close();
            job.temp.Commit();
        });
        // The new bodies lie end to end. Copied lengths of 500, 0 and 300 give offsets 0, 500 and
        // 500.
        LONG nOut = 0;
        for (size_t i = 0; i < job.placed.size(); ++i) {
            job.placed[i].nOffset = nOut;
            job.placed[i].nLength = copied[i];
            nOut += copied[i];
        }
    } catch (const CException&) {
        // No header has been changed so far, so dropping the two files is all the undoing there
        // is.
        job.body.Abort();
        job.temp.Abort();
        Tell(kWriteError, MB_ICONASTERISK);
        return FALSE;
    }
    return TRUE;
}

BOOL CMailStore::SwitchToCompressed(CCompression& job)
{
    // The old lists and places are saved before the first change, so every failure below can put
    // them back.
    job.original.resize(job.kept.size());
    for (size_t f = 0; f < job.kept.size(); ++f)
        job.original[f] = m_pStore->GetFolderAt(int(f))->GetMessages();
    job.before.reserve(job.placed.size());
    for (const CCompression::Placed& p : job.placed)
        job.before.push_back({p.pHeader, p.pHeader->m_nBodyOffset, p.pHeader->m_nBodyLength});
    job.strNewHeader = m_pStore->GetMailboxDirectory() + CDMFolder::kNewHeaderName;
    // A FALSE from any of these steps restores memory but leaves the files as they stand, unlike
    // AbandonSwitch, which also removes the new ones.
    if (!OnCompressionStep(1)) {
        RestoreMemory(job);
        return FALSE;
    }

    // Lists and offsets change before the header file is written, because that file has to
    // describe the new body file.
    for (size_t f = 0; f < job.kept.size(); ++f)
        m_pStore->GetFolderAt(int(f))->SetMessages(job.kept[f]);
    for (const CCompression::Placed& p : job.placed) {
        p.pHeader->m_nBodyOffset = p.nOffset;
        p.pHeader->m_nBodyLength = p.nLength;
    }
    // Once this file exists the compression is decided.
    if (!m_pStore->WriteHeaderFile(job.strNewHeader)) {
        AbandonSwitch(job);
        return FALSE;
    }
    if (!OnCompressionStep(2)) {
        RestoreMemory(job);
        return FALSE;
    }
    BOOL bReplaced = FALSE;
    RunWhileRepainting([&] { bReplaced = ReplaceFileWith(GetTempBodyPath(), GetBodyPath()); });
    // The old offsets belong to the old body file, so memory goes back to them and the new files
    // are dropped.
    if (!bReplaced) {
        AbandonSwitch(job);
        return FALSE;
    }
    if (!OnCompressionStep(3)) {
        RestoreMemory(job);
        return FALSE;
    }
    // Should this fail, the next load finishes it: memory already matches
    // the bodies in place.
    RunWhileRepainting([&] { ReplaceFileWith(job.strNewHeader, m_pStore->GetHeaderPath()); });
    if (!OnCompressionStep(4)) {
        RestoreMemory(job);
        return FALSE;
    }
    return TRUE;
}

// Puts back lists, offsets and lengths. Marked messages return with their marks still set, so a
// later compression takes them out.
void CMailStore::RestoreMemory(const CCompression& job)
{
    for (size_t f = 0; f < job.original.size(); ++f)
        m_pStore->GetFolderAt(int(f))->SetMessages(job.original[f]);
    for (const CCompression::Placed& p : job.before) {
        p.pHeader->m_nBodyOffset = p.nOffset;
        p.pHeader->m_nBodyLength = p.nLength;
    }
}

void CMailStore::AbandonSwitch(const CCompression& job)
{
    RestoreMemory(job);
    // The new header file goes first, since its presence is what decides a compression. A stop
    // between the two removals then leaves just a temporary body file.
    for (const CString& strPath : {job.strNewHeader, GetTempBodyPath()}) {
        // Each file has its own try, so failing to remove the first does not spare the second.
        try {
            CFile::Remove(strPath);
        } catch (const CException&) {
        }
    }
    Tell(kWriteError, MB_ICONASTERISK);
}

// ---------------------------------------------------------------------------
// Deleting

void CMailStore::DeleteFolder(CDMFolderEntry* pFolder)
{
    // The standard folders stay: the store needs them.
    if (!pFolder || !pFolder->m_bUserFolder || m_pStore->FindFolder(pFolder->m_nFolderId) != pFolder)
        return;
    // Its sub-folders go with it, or they would hang under nothing. A parent
    // comes before its children in the store.
    std::unordered_set<LONG> ids{pFolder->m_nFolderId};
    std::vector<CDMFolderEntry*> doomed{pFolder};
    // One pass is enough thanks to that order: with A over B over C, B's id is in the set before C
    // is looked at.
    for (int i = 0; i < m_pStore->GetFolderCount(); ++i) {
        CDMFolderEntry* pEntry = m_pStore->GetFolderAt(i);
        if (pEntry != pFolder && ids.count(pEntry->m_nParentId) && pEntry->m_bUserFolder) {
            ids.insert(pEntry->m_nFolderId);
            doomed.push_back(pEntry);
        }
    }
    // Backwards, so sub-folders are removed before their parents. The list was completed first
    // because RemoveFolder changes the folders the loop above counts through.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        std::vector<CMsgHeader*> messages = (*it)->GetMessages();
        std::reverse(messages.begin(), messages.end());
        // The messages are moved out before their folder is removed. Last goes first, the same
        // order in which DeleteMessages hands them over.
        MoveToDeleted(*it, messages);
        m_pStore->RemoveFolder(*it);
    }
}

// Takes pairs of offset and length, in any order, and closes the gaps within the file itself, so
// no second file is needed. Headers are not touched; RemoveMessagesInPlace adjusts them
// beforehand.
void CMailStore::RemoveBodyRanges(std::vector<std::pair<LONG, LONG>> ranges)
{
    CFile file;
    if (!OpenDataFileInPlace(file, GetBodyPath(), CFile::modeReadWrite))
        return;
    try {
        const LONG nSize = LONG(file.GetLength());
        // Ranges inside the file, in order, overlaps joined.
        std::vector<std::pair<LONG, LONG>> cut;  // begin, end
        for (const auto& [nOffset, nLength] : ranges) {
            const LONG nBegin = std::clamp<LONG>(nOffset, 0, nSize);
            // The sum is made in 64 bits and then held inside the file: with 1000 bytes, offset
            // 900 and length 300 end at 1000. A negative length becomes empty and is dropped.
            const LONG nEnd = std::clamp<LONG>(LONG(int64_t(nOffset) + std::max<LONG>(nLength, 0)), nBegin, nSize);
            if (nEnd > nBegin)
                cut.emplace_back(nBegin, nEnd);
        }
        std::sort(cut.begin(), cut.end());
        std::vector<std::pair<LONG, LONG>> joined;
        for (const auto& r : cut) {
            // Touching ranges join too: 100 to 200 and 200 to 250 become 100 to 250. The larger
            // end is kept because a range can lie wholly within the one before.
            if (!joined.empty() && r.first <= joined.back().second)
                joined.back().second = std::max(joined.back().second, r.second);
            else
                joined.push_back(r);
        }
        if (joined.empty()) {
            file.Close();
            return;
        }
        std::string block(kBlockSize, '\0');
        LONG nWrite = joined.front().first;
        LONG nRemoved = 0;
        // Slides the stretch after each cut down to the write position. With 1000 bytes and cuts
        // at 100 to 200 and 500 to 600, bytes 200 to 500 go to 100, bytes 600 to 1000 go to 400,
        // and the length becomes 800. Writing stays behind reading, so no unread byte is
        // overwritten.
        for (size_t i = 0; i < joined.size(); ++i) {
            nRemoved += joined[i].second - joined[i].first;
            const LONG nKeepEnd = i + 1 < joined.size() ? joined[i + 1].first : nSize;
            for (LONG nRead = joined[i].second; nRead < nKeepEnd;) {
                // Reading and writing share one file position, so both need their own seek in
                // every round.
                file.Seek(nRead, CFile::begin);
                const UINT n = file.Read(block.data(), UINT(std::min<LONG>(kBlockSize, nKeepEnd - nRead)));
                if (n == 0)
                    break;
                file.Seek(nWrite, CFile::begin);
                file.Write(block.data(), n);
                nRead += LONG(n);
                nWrite += LONG(n);
            }
        }
        file.SetLength(DWORD(nSize - nRemoved));
        file.Close();
    } catch (const CException&) {
        file.Abort();
        Tell(kWriteError, MB_ICONASTERISK);
    }
}

// The slow way, for a disk without room for a second body file. It drops the headers, corrects the
// offsets in all folders and then cuts the file. Until the store is saved, the header file on disk
// still has the old offsets.
void CMailStore::RemoveMessagesInPlace(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& messages)
{
    const std::unordered_set<CMsgHeader*> leaving(messages.begin(), messages.end());
    std::vector<CMsgHeader*> staying, gone;
    for (CMsgHeader* pHeader : pFolder->GetMessages())
        (leaving.count(pHeader) ? gone : staying).push_back(pHeader);
    if (gone.empty())
        return;
    pFolder->SetMessages(staying);
    // The bodies in file order; every other body behind one moves down by
    // the removed lengths before it (one pass instead of one per message).
    std::vector<std::pair<LONG, LONG>> ranges;
    for (CMsgHeader* pHeader : gone)
        if (pHeader->m_nBodyLength > 0)
            ranges.emplace_back(pHeader->m_nBodyOffset, pHeader->m_nBodyLength);
    // The ranges were copied out first, as the headers cannot be read after this.
    m_pStore->FreeHeaders(gone);
    std::sort(ranges.begin(), ranges.end());
    std::vector<LONG> ends;
    std::vector<int64_t> removedBefore;  // removed bytes up to and including range i
    int64_t nTotal = 0;
    // Ranges (100, 50) and (300, 20) give ends 150 and 320 and totals 50 and 70. A body at 200
    // then moves to 150, and one at 320 to 250. The search below needs ascending ends, which holds
    // as long as bodies do not overlap.
    for (const auto& [nOffset, nLength] : ranges) {
        nTotal += nLength;
        ends.push_back(LONG(int64_t(nOffset) + nLength));
        removedBefore.push_back(nTotal);
    }
    for (int f = 0; f < m_pStore->GetFolderCount(); ++f) {
        for (CMsgHeader* pHeader : m_pStore->GetFolderAt(f)->GetMessages()) {
            // The ranges that end at or before this body.
            const size_t n = size_t(std::upper_bound(ends.begin(), ends.end(), pHeader->m_nBodyOffset) - ends.begin());
            if (n > 0)
                pHeader->m_nBodyOffset -= LONG(removedBefore[n - 1]);
        }
    }
    RemoveBodyRanges(std::move(ranges));
}

// From Deleted the message is gone for good and its body is cut out of the file at once, without a
// question. Nothing is saved here.
void CMailStore::DeleteMessage(CDMFolderEntry* pFolder, CMsgHeader* pMessage)
{
    if (!pFolder || !pMessage)
        return;
    if (pFolder->m_nFolderId == CDMFolder::idDeleted)
        RemoveMessagesInPlace(pFolder, {pMessage});
    else
        MoveToDeleted(pFolder, {pMessage});
}

void CMailStore::TakeFolderMessages(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& selection, CDeletion& done)
{
    // Only the folder's own messages, each once, the last selected first;
    // their places found in one pass over the folder.
    std::unordered_map<const CMsgHeader*, int> placeOf;
    placeOf.reserve(selection.size());
    // -1 stands for "selected but not found in the folder"; such messages are skipped below.
    for (CMsgHeader* pHeader : selection)
        placeOf.emplace(pHeader, -1);
    {
        const std::vector<CMsgHeader*> messages = pFolder->GetMessages();
        for (size_t i = 0; i < messages.size(); ++i)
            if (const auto place = placeOf.find(messages[i]); place != placeOf.end() && place->second < 0)
                place->second = int(i);
    }
    std::unordered_set<CMsgHeader*> seen;
    // Starts one past the last row and sinks to the lowest row taken. Selected rows 7, 3 and 7
    // give the messages of rows 7 and 3, with nFirstRow = 3.
    done.nFirstRow = pFolder->GetMessageCount();
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        const auto place = placeOf.find(*it);
        if (place->second < 0 || !seen.insert(*it).second)
            continue;
        done.messages.push_back(*it);
        done.nFirstRow = std::min(done.nFirstRow, place->second);
    }
}

// FALSE means nothing was deleted, also when the user declined; done may already be filled by
// then. TRUE means the messages were handed on and the save was started or made.
BOOL CMailStore::DeleteMessages(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& selection, CDeletion& done)
{
    if (!pFolder || selection.empty())
        return FALSE;
    TakeFolderMessages(pFolder, selection, done);
    if (done.messages.empty())
        return FALSE;

    const bool bDeleted = pFolder->m_nFolderId == CDMFolder::idDeleted;
    BOOL bSlow = FALSE;
    if (bDeleted) {
        if (!Ask("Deleting the selected mail will permanently remove it from Velnaro. Is this what you want to do?"))
            return FALSE;
        // Asked before anything is marked, so the user can still choose the slow way or stop with
        // the folder unchanged.
        if (const LONG nShort = CompressBodies(TRUE)) {
            CString strMegabytes;
            strMegabytes.Format("%ld megabytes", nShort);
            if (!Ask("You need " + strMegabytes + " more of disk space to perform fast deleting. " +
                     "Do you want to continue deleting using the slower method? (it could take a long time)")) {
                Tell("You may clear off enough disk space and try to delete again. ", MB_ICONEXCLAMATION);
                return FALSE;
            }
            bSlow = TRUE;
        }
    }
    if (bSlow) {
        RemoveMessagesInPlace(pFolder, done.messages);
    } else if (bDeleted) {
        // All are marked first, so the body file is rewritten once for the whole selection.
        for (CMsgHeader* pHeader : done.messages)
            MarkDelete(pFolder, pHeader);
        CompressBodies(FALSE);
        done.bCompressed = TRUE;
    } else {
        MoveToDeleted(pFolder, done.messages);
    }
    // The slow method changed the body file in place: its headers follow at
    // once. Otherwise the body file is as the saved headers say, and the
    // writing is left to a worker.
    if (bSlow)
        m_pStore->Save();
    else
        m_pStore->SaveInBackground();
    return TRUE;
}

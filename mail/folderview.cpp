#include "mail/folderview.h"

#include "common/dates.h"
#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/msgheader.h"
#include "mail/msgview.h"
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

constexpr UINT kBlockSize = 100000;
constexpr UINT kCopyBuffer = 1 << 20;
constexpr char kWriteError[] = "Error in writing to temporary file. You might be out of disk space!";

bool IsMarkedDeleted(const CMsgHeader* pHeader)
{
    const LPCTSTR pszMark = pHeader->GetField("MarkDelete");
    return pszMark && std::strstr(pszMark, "TRUE");
}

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
    const int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const unsigned m = unsigned(digits[4] * 10 + digits[5]);
    const unsigned d = unsigned(digits[6] * 10 + digits[7]);
    static constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1])
        return FALSE;
    const bool bLeap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !bLeap)
        return FALSE;
    nDay = LONG(DaysFromCivil(y, m, d));
    return TRUE;
}

bool IsStandardFolderName(const CString& strName)
{
    CString s(strName);
    s.MakeLower();
    return s == "inbox" || s == "deleted" || s == "sent" || s == "outbox";
}

}  // namespace

BOOL DaysBetweenStamps(const CString& strFrom, const CString& strTo, LONG& nDays)
{
    LONG nFrom = 0, nTo = 0;
    if (!ParseStamp(strFrom, nFrom) || !ParseStamp(strTo, nTo))
        return FALSE;
    nDays = nTo - nFrom;
    return TRUE;
}

IMailWindow& CFolderView::MailWindow()
{
    static IMailWindow s_none;
    return m_pWindow ? *m_pWindow : s_none;
}

CString CFolderView::GetBodyPath() const { return m_pStore->GetBodyPath(); }

CString CFolderView::GetTempBodyPath() const { return m_pStore->GetMailboxDirectory() + CDMFolder::kTempBodyName; }

CDMFolderEntry* CFolderView::FindFolder(int nId) const { return m_pStore ? m_pStore->FindFolder(nId) : nullptr; }

BOOL CFolderView::SaveFolders() { return m_pStore->Save(); }

void CFolderView::Tell(const CString& strText, UINT nType)
{
    MessageBeep(nType);
    AfxMessageBox(strText, MB_OK | nType | MB_TASKMODAL);
}

BOOL CFolderView::Ask(const CString& strText)
{
    MessageBeep(MB_ICONQUESTION);
    return AfxMessageBox(strText, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES;
}

uint64_t CFolderView::GetFreeDiskSpace() const
{
    uint64_t nFree = 0;
    if (!GetDiskFreeSpaceEx(m_pStore->GetMailboxDirectory(), &nFree, nullptr, nullptr))
        return 0;
    return nFree;
}

// ---------------------------------------------------------------------------
// Marking deleted and the purge

void CFolderView::MoveToDeleted(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& messages)
{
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
    if (staying.size() + moving.size() != size_t(pFolder->GetMessageCount()))
        return;  // not all of them are the folder's
    pFolder->SetMessages(staying);
    for (CMsgHeader* pHeader : messages) {
        if (!strToday.IsEmpty())
            pHeader->SetField("x-DeleteDate", strToday);
        pDeleted->AddMessage(pHeader);
    }
}

void CFolderView::MarkDelete(CDMFolderEntry* pFolder, CMsgHeader* pMessage)
{
    if (!pFolder || !pMessage)
        return;
    if (pFolder->m_nFolderId == CDMFolder::idDeleted)
        pMessage->SetField("MarkDelete", "TRUE");
    else
        MoveToDeleted(pFolder, {pMessage});
}

int CFolderView::GetPurgeDays(LPCTSTR lpszFolderName)
{
    const CString strName(lpszFolderName ? lpszFolderName : "");
    int nDays = ReadUdfInt(TRUE, "PurgeFolders", strName, 0);
    if (nDays == 0 && !IsStandardFolderName(strName))
        nDays = ReadUdfInt(TRUE, "PurgeFolders", "other", 0);
    return nDays;
}

BOOL CFolderView::MarkPurged(CDMFolderEntry* pFolder, const CString& strToday, BOOL& bMarked)
{
    if (!pFolder || pFolder->m_nFolderId == CDMFolder::idRoot || pFolder->m_nFolderId == CDMFolder::idOutbox)
        return FALSE;
    const int nDays = GetPurgeDays(pFolder->m_strName);
    if (nDays <= 0)
        return FALSE;
    const bool bDeleted = pFolder->m_nFolderId == CDMFolder::idDeleted;
    BOOL bChanged = FALSE;
    std::vector<CMsgHeader*> old;
    const std::vector<CMsgHeader*> messages = pFolder->GetMessages();
    // Reading every message's stamp is the long part: a worker does it while
    // the window repaints (nothing changes the messages meanwhile).
    std::vector<char> aged(messages.size());
    RunWhileRepainting([&] {
        for (size_t i = 0; i < messages.size(); ++i) {
            const LPCTSTR pszStamp = messages[i]->GetField("x-DeleteDate");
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
        if (bDeleted) {
            pHeader->SetField("MarkDelete", "TRUE");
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

void CFolderView::PurgeFolder(int nId)
{
    CString strToday;
    TodayStamp(strToday);
    PurgeFolder(nId, strToday);
}

void CFolderView::PurgeAllFolders()
{
    CString strToday;
    TodayStamp(strToday);
    PurgeAllFolders(strToday);
}

void CFolderView::PurgeFolder(int nId, const CString& strToday)
{
    CDMFolderEntry* pFolder = m_pStore->FindFolder(nId);
    if (!pFolder || nId == CDMFolder::idRoot || nId == CDMFolder::idOutbox || GetPurgeDays(pFolder->m_strName) <= 0)
        return;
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

void CFolderView::PurgeAllFolders(const CString& strToday)
{
    if (CompressBodies(TRUE) != 0)
        return;
    // Every folder is marked first and the body file rewritten once.
    BOOL bChanged = FALSE, bMarked = FALSE;
    for (int i = 0; i < m_pStore->GetFolderCount(); ++i)
        bChanged |= MarkPurged(m_pStore->GetFolderAt(i), strToday, bMarked);
    if (!bChanged)
        return;
    if (bMarked)
        CompressBodies(FALSE);
    m_pStore->SaveInBackground();
}

// ---------------------------------------------------------------------------
// Compression

LONG CFolderView::CompressBodies(BOOL bCheckOnly)
{
    const CString strDirectory = m_pStore->GetMailboxDirectory();
    // The header file a save is writing must not land over the new one.
    m_pStore->WaitForSaves();
    // A compression a stop interrupted is finished before a new one begins.
    CDMFolder::FinishInterruptedCompression(strDirectory);

    CFile body;
    CFileException error;
    if (!body.Open(GetBodyPath(), CFile::modeRead | CFile::shareDenyWrite, &error)) {
        // No body file yet: nothing is stored, which is the same as empty.
        if (!IsMissingFileCause(error.m_cause) || !OpenDataFileInPlace(body, GetBodyPath(), CFile::modeReadWrite)) {
            if (!bCheckOnly)
                Tell("Error in accessing mail file. Cannot compress the mail file!", MB_ICONASTERISK);
            return 0;
        }
    }
    const uint64_t nSize = body.GetLength();
    const uint64_t nFree = GetFreeDiskSpace();
    if (nSize >= nFree) {
        const LONG nShort = LONG((nSize - nFree) / 1000000 + 1);
        body.Abort();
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
        body.Abort();
        return 0;
    }

    CSafeFile temp;
    if (!temp.OpenReplace(GetTempBodyPath())) {
        body.Abort();
        Tell("Error in creating temporary files. Cannot compress the mail file!", MB_ICONASTERISK);
        return 0;
    }

    // The new place of every kept body; nothing in memory changes until both
    // new files are written.
    struct Placed {
        CMsgHeader* pHeader;
        LONG nOffset;
        LONG nLength;
    };
    std::vector<Placed> placed;
    std::vector<std::vector<CMsgHeader*>> kept(size_t(m_pStore->GetFolderCount()));
    std::vector<CMsgHeader*> removed;
    // What to copy, in order: where each kept body lies and how much of it
    // the file holds (a body that runs past the end keeps what is there).
    struct Range {
        uint64_t nFrom;
        uint64_t nHave;
    };
    std::vector<Range> ranges;
    // Looking at every message is long too: a worker does it (read only).
    RunWhileRepainting([&] {
        for (int f = 0; f < m_pStore->GetFolderCount(); ++f) {
            for (CMsgHeader* pHeader : m_pStore->GetFolderAt(f)->GetMessages()) {
                if (IsMarkedDeleted(pHeader)) {
                    removed.push_back(pHeader);
                    continue;
                }
                kept[size_t(f)].push_back(pHeader);
                const uint64_t nFrom = uint64_t(std::max<LONG>(pHeader->m_nBodyOffset, 0));
                const uint64_t nWant = uint64_t(std::max<LONG>(pHeader->m_nBodyLength, 0));
                ranges.push_back({nFrom, nFrom >= nSize ? 0 : std::min(nWant, nSize - nFrom)});
                placed.push_back({pHeader, 0, 0});
            }
        }
    });
    try {
        // The copy is the disk's work: a worker does it while the window
        // repaints. It touches the two files and the ranges only.
        std::vector<LONG> copied(ranges.size());
        RunWhileRepainting([&] {
            std::vector<char> buffer(kCopyBuffer);
            size_t nUsed = 0;
            const auto flush = [&] {
                if (nUsed > 0)
                    temp.Write(buffer.data(), UINT(nUsed));
                nUsed = 0;
            };
            // Neighbouring bodies are read in one go, not sought one by one.
            uint64_t nPosition = UINT64_MAX;
            for (size_t i = 0; i < ranges.size(); ++i) {
                if (ranges[i].nHave > 0 && ranges[i].nFrom != nPosition)
                    body.Seek(LONG(ranges[i].nFrom), CFile::begin);
                LONG nCopied = 0;
                for (uint64_t nLeft = ranges[i].nHave; nLeft > 0;) {
                    if (nUsed == buffer.size())
                        flush();
                    const size_t nChunk = size_t(std::min<uint64_t>(nLeft, buffer.size() - nUsed));
                    const UINT nRead = body.Read(buffer.data() + nUsed, UINT(nChunk));
                    if (nRead == 0)
                        break;
                    nUsed += nRead;
                    nLeft -= nRead;
                    nCopied += LONG(nRead);
                }
                if (ranges[i].nHave > 0)
                    nPosition = nCopied == LONG(ranges[i].nHave) ? ranges[i].nFrom + ranges[i].nHave : UINT64_MAX;
                copied[i] = nCopied;
            }
            flush();
            body.Close();
            temp.Commit();
        });
        LONG nOut = 0;
        for (size_t i = 0; i < placed.size(); ++i) {
            placed[i].nOffset = nOut;
            placed[i].nLength = copied[i];
            nOut += copied[i];
        }
    } catch (const CException&) {
        body.Abort();
        temp.Abort();
        Tell(kWriteError, MB_ICONASTERISK);
        return 0;
    }

    // Keeps what memory held, for a failure from here on.
    std::vector<std::vector<CMsgHeader*>> original(kept.size());
    for (size_t f = 0; f < kept.size(); ++f)
        original[f] = m_pStore->GetFolderAt(int(f))->GetMessages();
    std::vector<Placed> before;
    before.reserve(placed.size());
    for (const Placed& p : placed)
        before.push_back({p.pHeader, p.pHeader->m_nBodyOffset, p.pHeader->m_nBodyLength});
    const auto restore = [&] {
        for (size_t f = 0; f < original.size(); ++f)
            m_pStore->GetFolderAt(int(f))->SetMessages(original[f]);
        for (const Placed& p : before) {
            p.pHeader->m_nBodyOffset = p.nOffset;
            p.pHeader->m_nBodyLength = p.nLength;
        }
    };
    const CString strTempBody = GetTempBodyPath();
    const CString strNewHeader = strDirectory + CDMFolder::kNewHeaderName;
    if (!OnCompressionStep(1)) {
        restore();
        return 0;
    }

    for (size_t f = 0; f < kept.size(); ++f)
        m_pStore->GetFolderAt(int(f))->SetMessages(kept[f]);
    for (const Placed& p : placed) {
        p.pHeader->m_nBodyOffset = p.nOffset;
        p.pHeader->m_nBodyLength = p.nLength;
    }
    const auto abandon = [&] {
        restore();
        for (const CString& strPath : {strNewHeader, strTempBody}) {
            try {
                CFile::Remove(strPath);
            } catch (const CException&) {
            }
        }
        Tell(kWriteError, MB_ICONASTERISK);
    };
    // Once this file exists the compression is decided.
    if (!m_pStore->WriteHeaderFile(strNewHeader)) {
        abandon();
        return 0;
    }
    if (!OnCompressionStep(2)) {
        restore();
        return 0;
    }
    BOOL bReplaced = FALSE;
    RunWhileRepainting([&] { bReplaced = ReplaceFileWith(strTempBody, GetBodyPath()); });
    if (!bReplaced) {
        abandon();
        return 0;
    }
    if (!OnCompressionStep(3)) {
        restore();
        return 0;
    }
    // Should this fail, the next load finishes it: memory already matches
    // the bodies in place.
    RunWhileRepainting([&] { ReplaceFileWith(strNewHeader, m_pStore->GetHeaderPath()); });
    if (!OnCompressionStep(4)) {
        restore();
        return 0;
    }
    m_pStore->FreeHeaders(removed);
    return 0;
}

// ---------------------------------------------------------------------------
// Deleting

void CFolderView::DeleteFolder(CDMFolderEntry* pFolder)
{
    // The standard folders stay: the store needs them.
    if (!pFolder || !pFolder->m_bUserFolder || m_pStore->FindFolder(pFolder->m_nFolderId) != pFolder)
        return;
    // Its sub-folders go with it, or they would hang under nothing. A parent
    // comes before its children in the store.
    std::unordered_set<LONG> ids{pFolder->m_nFolderId};
    std::vector<CDMFolderEntry*> doomed{pFolder};
    for (int i = 0; i < m_pStore->GetFolderCount(); ++i) {
        CDMFolderEntry* pEntry = m_pStore->GetFolderAt(i);
        if (pEntry != pFolder && ids.count(pEntry->m_nParentId) && pEntry->m_bUserFolder) {
            ids.insert(pEntry->m_nFolderId);
            doomed.push_back(pEntry);
        }
    }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        std::vector<CMsgHeader*> messages = (*it)->GetMessages();
        std::reverse(messages.begin(), messages.end());
        MoveToDeleted(*it, messages);
        m_pStore->RemoveFolder(*it);
    }
}

void CFolderView::RemoveBodyRanges(std::vector<std::pair<LONG, LONG>> ranges)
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
            const LONG nEnd = std::clamp<LONG>(LONG(int64_t(nOffset) + std::max<LONG>(nLength, 0)), nBegin, nSize);
            if (nEnd > nBegin)
                cut.emplace_back(nBegin, nEnd);
        }
        std::sort(cut.begin(), cut.end());
        std::vector<std::pair<LONG, LONG>> joined;
        for (const auto& r : cut) {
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
        for (size_t i = 0; i < joined.size(); ++i) {
            nRemoved += joined[i].second - joined[i].first;
            const LONG nKeepEnd = i + 1 < joined.size() ? joined[i + 1].first : nSize;
            for (LONG nRead = joined[i].second; nRead < nKeepEnd;) {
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

void CFolderView::RemoveMessagesInPlace(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& messages)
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
    m_pStore->FreeHeaders(gone);
    std::sort(ranges.begin(), ranges.end());
    std::vector<LONG> ends;
    std::vector<int64_t> removedBefore;  // removed bytes up to and including range i
    int64_t nTotal = 0;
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

void CFolderView::DeleteMessage(CDMFolderEntry* pFolder, CMsgHeader* pMessage)
{
    if (!pFolder || !pMessage)
        return;
    if (pFolder->m_nFolderId == CDMFolder::idDeleted)
        RemoveMessagesInPlace(pFolder, {pMessage});
    else
        MoveToDeleted(pFolder, {pMessage});
}

int CFolderView::DeleteMessages(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& selection, BOOL bStay,
                                CMsgHeader** ppNext)
{
    if (ppNext)
        *ppNext = nullptr;
    if (!pFolder || selection.empty())
        return deleteRefused;
    // Only the folder's own messages, each once, the last selected first;
    // their places found in one pass over the folder.
    std::unordered_map<const CMsgHeader*, int> placeOf;
    placeOf.reserve(selection.size());
    for (CMsgHeader* pHeader : selection)
        placeOf.emplace(pHeader, -1);
    {
        const std::vector<CMsgHeader*> messages = pFolder->GetMessages();
        for (size_t i = 0; i < messages.size(); ++i)
            if (const auto place = placeOf.find(messages[i]); place != placeOf.end() && place->second < 0)
                place->second = int(i);
    }
    std::vector<CMsgHeader*> handled;
    std::unordered_set<CMsgHeader*> seen;
    int nFirstRow = pFolder->GetMessageCount();
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        const auto place = placeOf.find(*it);
        if (place->second < 0 || !seen.insert(*it).second)
            continue;
        handled.push_back(*it);
        nFirstRow = std::min(nFirstRow, place->second);
    }
    if (handled.empty())
        return deleteRefused;

    const bool bDeleted = pFolder->m_nFolderId == CDMFolder::idDeleted;
    BOOL bSlow = FALSE;
    if (bDeleted) {
        if (!Ask("Deleting the selected mail will permanently remove it from Velnaro. Is this what you want to do?"))
            return deleteRefused;
        if (const LONG nShort = CompressBodies(TRUE)) {
            CString strMegabytes;
            strMegabytes.Format("%ld megabytes", nShort);
            if (!Ask("You need " + strMegabytes + " more of disk space to perform fast deleting. " +
                     "Do you want to continue deleting using the slower method? (it could take a long time)")) {
                Tell("You may clear off enough disk space and try to delete again. ", MB_ICONEXCLAMATION);
                return deleteRefused;
            }
            bSlow = TRUE;
        }
    }
    if (bSlow) {
        RemoveMessagesInPlace(pFolder, handled);
    } else if (bDeleted) {
        for (CMsgHeader* pHeader : handled)
            MarkDelete(pFolder, pHeader);
        CompressBodies(FALSE);
    } else {
        MoveToDeleted(pFolder, handled);
    }
    // The slow method changed the body file in place: its headers follow at
    // once. Otherwise the body file is as the saved headers say, and the
    // writing is left to a worker.
    if (bSlow)
        SaveFolders();
    else
        m_pStore->SaveInBackground();
    MailWindow().NotifyFoldersChanged();
    if (m_pList && m_pList->GetListFolder() == pFolder && pFolder == m_pCurrent) {
        // The rows of what went are taken out; the list is not filled and
        // sorted again. A compression also takes what was marked before.
        if (bDeleted && !bSlow)
            m_pList->DropRowsOfMessagesGone();
        else
            m_pList->DropRowsOf(handled);
        CountUnreadMessages(m_pCurrent, TRUE);
        PaintFolderRows();
    } else {
        MailWindow().RefreshMessageList();
    }

    const int nCount = pFolder->GetMessageCount();
    if (nCount == 0)
        return deleteNothingLeft;
    CMsgHeader* pNext = pFolder->GetHeaderAt(std::min(nFirstRow, nCount - 1));
    pFolder->m_nCurrentIndex = pFolder->IndexOfMessage(pNext);
    if (ppNext)
        *ppNext = pNext;
    if (!bStay) {
        pNext->m_bRead = 1;
        MailWindow().ShowMessage(pNext);
    }
    return deleteNextShown;
}

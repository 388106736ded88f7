/*
 * Keeps a text log of a sending and turns it back into the last step of each token. A writer calls
 * Begin, which puts a fresh file in place and opens it, then Note for the steps, then End, which
 * deletes the file. m_nWhole ties the calls together: it is the offset where the next line goes,
 * and it moves only after a line is written and flushed. ReadSendRecord works from the path alone
 * and needs no CSendRecord.
 */
#include "mail/sendrecord.h"

#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/filesystem.h"
#include "platform/base/safefile.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The first line of every record.
constexpr std::string_view kFirstLine = "Velnaro sending record\n";
constexpr size_t kTokenLength = 16;

// Note writes these words and ReadStep compares against them, so a changed word makes records
// already on the disk unreadable.
const char* StepWord(SendStep step)
{
    switch (step) {
    case SendStep::going: return "going";
    case SendStep::sent: return "sent";
    case SendStep::back: return "back";
    }
    return "";
}

bool IsToken(std::string_view s)
{
    return s.size() == kTokenLength && std::all_of(s.begin(), s.end(), [](char ch) {
               return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
           });
}

// One whole line: its step and token; FALSE when it is none.
bool ReadStep(std::string_view line, SendStep& step, std::string_view& token)
{
    const size_t nBlank = line.find(' ');
    // The test for a blank comes first, since npos + 1 would wrap to 0 and test the whole line as
    // a token. All that follows the first blank must be the token, so a stray '\r' fails the line.
    if (nBlank == std::string_view::npos || !IsToken(line.substr(nBlank + 1)))
        return false;
    const std::string_view word = line.substr(0, nBlank);
    for (SendStep s : {SendStep::going, SendStep::sent, SendStep::back}) {
        if (word == StepWord(s)) {
            step = s;
            token = line.substr(nBlank + 1);
            return true;
        }
    }
    return false;
}

}  // namespace

CSendRecord::CSendRecord(const CString& strMailboxDirectory) : m_strPath(strMailboxDirectory + kFileName) {}

// The file stays on the disk unless End ran; that is what ReadSendRecord finds later.
CSendRecord::~CSendRecord() { m_file.Abort(); }

BOOL CSendRecord::Begin()
{
    m_file.Abort();
    // The first line has 23 bytes. A "going" line adds 6 + 16 + 1 = 23, so the one after it starts
    // at 46.
    m_nWhole = DWORD(kFirstLine.size());
    if (!WriteFileSafely(m_strPath, kFirstLine))
        return FALSE;
    return OpenDataFileInPlace(m_file, m_strPath);
}

BOOL CSendRecord::Note(SendStep step, const CString& strToken)
{
    if (!m_file.IsOpen())
        return FALSE;
    const std::string line = std::string(StepWord(step)) + " " + strToken.str() + "\n";
    try {
        // Sought anew for each line, because a failed write may have moved the file position.
        m_file.Seek(LONG(m_nWhole), CFile::begin);
        m_file.Write(line.data(), UINT(line.size()));
        m_file.Flush();
    } catch (const CException&) {
        // A line the disk took only in part is taken back: the next one
        // starts where it began.
        try {
            m_file.SetLength(m_nWhole);
        } catch (const CException&) {
        }
        return FALSE;
    }
    m_nWhole += DWORD(line.size());
    return TRUE;
}

void CSendRecord::End()
{
    m_file.Abort();
    RemoveFile(m_strPath);
}

BOOL ReadSendRecord(const CString& strMailboxDirectory, std::vector<std::pair<CString, SendStep>>& steps)
{
    steps.clear();
    const CString strPath = strMailboxDirectory + CSendRecord::kFileName;
    std::unordered_map<std::string, size_t> where;
    const auto take = [&](std::string_view token, SendStep step) {
        // The map holds each token's index in steps, so a later step overwrites in place: going A,
        // going B, sent A gives A sent, B going.
        const auto [it, bNew] = where.emplace(std::string(token), steps.size());
        if (bNew)
            steps.emplace_back(CString(token), step);
        else
            steps[it->second].second = step;
    };
    const DataFileRead read = ReadDataFile(strPath, [&](CFile& file) {
        std::string data(file.GetLength(), '\0');
        // Cut to the bytes really read, so a short read leaves no zero bytes to parse.
        data.resize(file.Read(data.data(), UINT(data.size())));
        std::string_view text(data);
        if (!text.starts_with(kFirstLine))
            AfxThrowArchiveException(CArchiveException::badIndex, strPath);
        text.remove_prefix(kFirstLine.size());
        for (size_t nEnd; (nEnd = text.find('\n')) != std::string_view::npos; text.remove_prefix(nEnd + 1)) {
            const std::string_view line = text.substr(0, nEnd);
            SendStep step = SendStep::going;
            std::string_view token;
            if (!ReadStep(line, step, token))
                AfxThrowArchiveException(CArchiveException::badIndex, strPath);
            take(token, step);
        }
    });
    // Steps taken before a bad line are already in the caller's vector, so a damaged record still
    // counts as one.
    return read == DataFileRead::loaded || read == DataFileRead::damaged;
}

CString MakeSendToken()
{
    static std::mt19937_64 s_random{std::random_device{}()};
    char szToken[kTokenLength + 1];
    // The zero padding keeps small values at the 16 digits IsToken demands: 255 becomes
    // 00000000000000ff.
    std::snprintf(szToken, sizeof szToken, "%016llx", static_cast<unsigned long long>(s_random()));
    return szToken;
}

// The record of a sending, "messages.snd" in the mailbox directory. The
// store is saved once when a sending begins, every message to go holding a
// token of its own (CMsgHeader::kSendIdField), and once when it ends; in
// between this record says, message by message, what happened: a line
// before a message goes, and one when the server took it or it stays
// waiting, each on the disk before the sending goes on. After a crash the
// store's next load replays it (CDMFolder::Load), so only the message that
// was on its way can be in doubt.
#pragma once
#include <utility>
#include <vector>
#include "platform/base/file.h"
#include "platform/base/str.h"

enum class SendStep { going, sent, back };

class CSendRecord {
public:
    static constexpr char kFileName[] = "messages.snd";

    explicit CSendRecord(const CString& strMailboxDirectory);
    ~CSendRecord();
    CSendRecord(const CSendRecord&) = delete;
    CSendRecord& operator=(const CSendRecord&) = delete;

    // A new record in place of any old one, on the disk; FALSE when it could
    // not be written.
    BOOL Begin();
    // One step, on the disk when the answer is TRUE.
    BOOL Note(SendStep step, const CString& strToken);
    // What the record told is in the saved store: the record goes.
    void End();
    const CString& GetPath() const { return m_strPath; }

private:
    CString m_strPath;
    CFile m_file;
    DWORD m_nWhole = 0;  // the bytes of the whole lines written
};

// What the record a sending left says: the last step of each token, in the
// order the tokens first appear. FALSE when there is no record. A record
// that is not one is kept aside and told of; the steps read whole before the
// damage count, and a last line without its line end (written when the
// program stopped) is no step.
BOOL ReadSendRecord(const CString& strMailboxDirectory, std::vector<std::pair<CString, SendStep>>& steps);

// A token no other message of the store has.
CString MakeSendToken();

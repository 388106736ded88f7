// Counts the mail store's saves from outside: each one puts a new
// "messages.hdr" into the mailbox directory, which inotify reports.
#pragma once
#include "platform/base/str.h"

#include <string>
#include <sys/inotify.h>
#include <unistd.h>

class CStoreSaveCounter {
public:
    explicit CStoreSaveCounter(const CString& strDirectory) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, strDirectory, IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~CStoreSaveCounter()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    CStoreSaveCounter(const CStoreSaveCounter&) = delete;
    CStoreSaveCounter& operator=(const CStoreSaveCounter&) = delete;
    bool IsWatching() const { return m_fd >= 0; }
    // The saves since the last call.
    int Take()
    {
        int nSaves = 0;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + at);
                if (pEvent->len > 0 && std::string(pEvent->name) == "messages.hdr")
                    ++nSaves;
                at += ssize_t(sizeof(inotify_event) + pEvent->len);
            }
        return nSaves;
    }

private:
    int m_fd;
};

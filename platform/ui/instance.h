// The single-instance hand-off: a per-user local socket in a private
// directory stands in for finding the running instance's main window. The
// second instance sends its whole command line (up to 1 MiB, far beyond a
// real one); only a peer of the same user is heard.
#pragma once
#include "platform/base/str.h"
#include <functional>
#include <memory>

class CInstanceChannel {
public:
    // One channel per key (the installation's base directory), so separate
    // installations and tests never meet.
    explicit CInstanceChannel(const CString& key);
    ~CInstanceChannel();
    CInstanceChannel(const CInstanceChannel&) = delete;
    CInstanceChannel& operator=(const CInstanceChannel&) = delete;

    // Second instance: TRUE when a running instance took the text.
    BOOL SendToRunning(const CString& text);
    // First instance: each hand-off's text reaches the handler on the user-
    // interface thread. FALSE when the channel cannot be opened safely.
    BOOL Listen(std::function<void(const CString&)> onHandOff);
    void Close();
    // The socket's path (for tests).
    CString GetPath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// A small scripted POP3 server for the mail tests, on its own thread with
// plain blocking calls. It serves a mailbox held in memory, speaks the
// "XTND XMIT" extension (no packaged server does), logs every command line,
// and can answer "-ERR" at a chosen command, send its replies in one-byte
// pieces, refuse a transmitted message after its data, give sizes in LIST
// that are not the messages' own, give a STAT reply of the test's, or
// misbehave without end: a reply line that never ends, a message that never
// ends, a LIST that never ends, a message sent a byte at a time, a command
// never answered; and it can read a transmitted message slowly, through a
// small receive buffer, or read it whole and never answer.
#pragma once
#include "support/loopback.h"
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct PopScript {
    std::vector<std::string> messages;  // message n is messages[n - 1], CR LF lines
    std::string user = "alice";
    std::string password = "secret";
    std::string failAt;             // a command line answered "-ERR failed" ("USER alice", "RETR 2", "STAT ")
    std::set<std::string> failAll;  // more command lines answered so
    bool refuseAfterData = false;   // XTND XMIT: "-ERR" once the data is in
    bool onePiecesAtATime = false;
    bool closeAfterStatus = false;  // RETR: the status line, then the connection drops
    std::string replyPrefix;        // before the status replies other than RETR's
    int connections = 1;
    std::vector<long long> listed;  // sizes LIST gives, when not the messages' own
    std::string endlessAt;          // a command (or "greeting") answered by a line without end
    std::string endlessRetr;        // a RETR line answered by a message without end
    std::string statReply;          // STAT's reply line instead of the mailbox's own
    bool endlessList = false;       // LIST: "+OK", then lines of 7 bytes without end
    std::string trickleRetr;        // a RETR line answered by a message a byte every trickleMs, without end
    int trickleMs = 1000;
    std::string silentAt;  // a command line never answered: the server waits for the client to go (a QUIT
                           // still deletes the marked messages)
    // XTND XMIT's data read at most this many bytes at a time, with a pause
    // of xmitReadMs after each read (0: as fast as it comes).
    size_t xmitReadBlock = 0;
    int xmitReadMs = 0;
    int receiveBuffer = 0;         // the connections' receive buffer in bytes (0: the system's)
    bool silentAfterData = false;  // XTND XMIT: the data read whole, then no answer until the client goes
    // Called on the server's thread at moments a test chooses: "user" with
    // the connection's number (from 1) at its USER command, "data" with the
    // number of the message taken (from 1) once its data is in and before
    // the answer, "answered" with the same number after the answer went.
    std::function<void(const std::string& moment, int n)> at;
};

class CScriptedPopServer {
public:
    explicit CScriptedPopServer(PopScript script) : m_script(std::move(script))
    {
        m_listen = ListenOnLoopback(4, m_port);
        // Accepted connections take the listener's buffer, and their window
        // is made from it.
        if (m_script.receiveBuffer > 0)
            ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &m_script.receiveBuffer, sizeof m_script.receiveBuffer);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CScriptedPopServer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    unsigned short Port() const { return m_port; }
    bool Done() const { return m_done; }
    // Every command line of every connection, without CR LF; transmitted
    // messages appear as "<data N>".
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_log;
    }
    std::vector<std::string> Transmitted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_transmitted;
    }
    // Messages deleted by a QUIT.
    std::set<int> Deleted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deleted;
    }
    // Bytes of an endless line or message the client took before it went.
    size_t EndlessBytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nEndlessBytes;
    }
    // Seconds from the "+OK" to XTND XMIT to the message's last byte read,
    // for the last message taken.
    double XmitSeconds()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_xmitSeconds;
    }

private:
    void Send(int c, const std::string& s)
    {
        if (!m_script.onePiecesAtATime) {
            ::send(c, s.data(), s.size(), MSG_NOSIGNAL);
            return;
        }
        for (char ch : s) {
            ::send(c, &ch, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    void Record(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(line);
    }
    // One line from the client; false when it closed.
    // Sends until the client goes: a line that never ends, or a message.
    void SendForever(int c, const std::string& start, const std::string& unit = "x")
    {
        ::send(c, start.data(), start.size(), MSG_NOSIGNAL);
        std::string block;
        while (block.size() < 65536)
            block += unit;
        while (::send(c, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nEndlessBytes += block.size();
        }
    }
    // Waits until the client goes, whatever it sends meanwhile; with a
    // period, a byte goes out each time it passes.
    void WaitForClose(int c, int nPeriodMs = -1)
    {
        for (;;) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, nPeriodMs) > 0) {
                char buf[4096];
                if (::recv(c, buf, sizeof buf, 0) <= 0)
                    return;
                continue;
            }
            if (nPeriodMs >= 0 && ::send(c, "x", 1, MSG_NOSIGNAL) != 1)
                return;
        }
    }
    bool ReadLine(int c, std::string& pending, std::string& line)
    {
        for (;;) {
            size_t eol = pending.find("\r\n");
            if (eol != std::string::npos) {
                line = pending.substr(0, eol);
                pending.erase(0, eol + 2);
                return true;
            }
            char buf[4096];
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            pending.append(buf, size_t(n));
        }
    }
    void At(const std::string& moment, int n)
    {
        if (m_script.at)
            m_script.at(moment, n);
    }
    void Serve()
    {
        for (int k = 0; k < m_script.connections; ++k) {
            int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                break;
            int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            m_nConnections = k + 1;
            Session(c);
            ::close(c);
        }
        m_done = true;
    }
    void Session(int c)
    {
        std::set<int> marked;
        std::string pending, line;
        if (m_script.endlessAt == "greeting")
            return SendForever(c, "+OK ");
        Send(c, m_script.replyPrefix + "+OK scripted POP3 server ready\r\n");
        while (ReadLine(c, pending, line)) {
            Record(line);
            if (line == m_script.endlessAt)
                return SendForever(c, "+OK ");
            if (line == m_script.endlessRetr)
                return SendForever(c, "+OK message follows\r\nSubject: big\r\n\r\n");
            if (line == m_script.silentAt) {
                if (line == "QUIT") {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_deleted.insert(marked.begin(), marked.end());
                }
                return WaitForClose(c);
            }
            if (line == m_script.trickleRetr) {
                Send(c, "+OK message follows\r\nSubject: slow\r\n\r\n");
                return WaitForClose(c, m_script.trickleMs);
            }
            if (line == "LIST" && m_script.endlessList)
                return SendForever(c, "+OK\r\n", "1 123\r\n");
            if (line == m_script.failAt || m_script.failAll.count(line)) {
                Send(c, "-ERR failed\r\n");
                continue;
            }
            const int n = int(m_script.messages.size());
            if (line.rfind("USER ", 0) == 0) {
                At("user", m_nConnections);
                Send(c, m_script.replyPrefix + (line.substr(5) == m_script.user ? "+OK\r\n" : "-ERR no such user\r\n"));
            } else if (line.rfind("PASS ", 0) == 0) {
                Send(c, m_script.replyPrefix +
                            (line.substr(5) == m_script.password ? "+OK Logged in.\r\n" : "-ERR wrong password\r\n"));
            } else if ((line == "STAT" || line == "STAT ") && !m_script.statReply.empty()) {
                Send(c, m_script.statReply + "\r\n");
            } else if (line == "STAT" || line == "STAT ") {
                size_t size = 0;
                for (const auto& m : m_script.messages)
                    size += m.size();
                Send(c, m_script.replyPrefix + "+OK " + std::to_string(n) + " " + std::to_string(size) + "\r\n");
            } else if (line == "LIST") {
                std::string list = "+OK " + std::to_string(n) + " messages\r\n";
                for (int i = 1; i <= n; ++i) {
                    const long long size = size_t(i) <= m_script.listed.size()
                                               ? m_script.listed[size_t(i - 1)]
                                               : (long long)m_script.messages[size_t(i - 1)].size();
                    list += std::to_string(i) + " " + std::to_string(size) + "\r\n";
                }
                Send(c, list + ".\r\n");
            } else if (line.rfind("RETR ", 0) == 0) {
                int i = std::atoi(line.c_str() + 5);
                if (i < 1 || i > n) {
                    Send(c, "-ERR no such message\r\n");
                    continue;
                }
                if (m_script.closeAfterStatus) {
                    Send(c, "+OK message follows\r\n");
                    return;
                }
                std::string text = m_script.messages[size_t(i - 1)];
                std::string stuffed;
                bool lineStart = true;
                for (char ch : text) {
                    if (lineStart && ch == '.')
                        stuffed += '.';
                    stuffed += ch;
                    lineStart = ch == '\n';
                }
                Send(c, "+OK " + std::to_string(text.size()) + " octets\r\n" + stuffed + ".\r\n");
            } else if (line.rfind("DELE ", 0) == 0) {
                marked.insert(std::atoi(line.c_str() + 5));
                Send(c, m_script.replyPrefix + "+OK Marked to be deleted.\r\n");
            } else if (line == "XTND XMIT") {
                Send(c, m_script.replyPrefix + "+OK send the message\r\n");
                const auto start = std::chrono::steady_clock::now();
                std::string data = pending;
                pending.clear();
                size_t end;
                while ((end = data.find("\r\n.\r\n")) == std::string::npos) {
                    char buf[16384];
                    const size_t want =
                        m_script.xmitReadBlock ? std::min(m_script.xmitReadBlock, sizeof buf) : sizeof buf;
                    ssize_t got = ::recv(c, buf, want, 0);
                    if (got <= 0)
                        return;
                    data.append(buf, size_t(got));
                    if (m_script.xmitReadMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(m_script.xmitReadMs));
                }
                pending = data.substr(end + 5);
                data.resize(end + 5);
                Record("<data " + std::to_string(data.size()) + ">");
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_transmitted.push_back(data);
                    m_xmitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                }
                int nTaken = 0;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    nTaken = int(m_transmitted.size());
                }
                At("data", nTaken);
                if (m_script.silentAfterData)
                    return WaitForClose(c);
                Send(c, m_script.refuseAfterData ? "-ERR message refused\r\n" : "+OK message sent\r\n");
                At("answered", nTaken);
            } else if (line == "QUIT") {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_deleted.insert(marked.begin(), marked.end());
                }
                Send(c, m_script.replyPrefix + "+OK Logging out.\r\n");
                return;
            } else {
                Send(c, "-ERR unknown command\r\n");
            }
        }
    }

    PopScript m_script;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_log;
    std::vector<std::string> m_transmitted;
    std::set<int> m_deleted;
    size_t m_nEndlessBytes = 0;
    double m_xmitSeconds = 0;
    std::atomic<bool> m_done{false};
    int m_nConnections = 0;  // on the server's thread
};

// A scripted FTP server for the tests: one control connection on a free
// loopback port mapped to port 21, played on its own thread by a script that
// reads the client's commands and answers them, and opens the data
// connections the client's PORT commands ask for.
#pragma once
#include "support/testports.h"
#include "support/loopback.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

// One side of the conversation, on the server's thread.
class CScriptedPeer {
public:
    explicit CScriptedPeer(int fd) : m_fd(fd) {}
    ~CScriptedPeer()
    {
        if (m_data >= 0)
            ::close(m_data);
    }
    void Send(const std::string& lines) { Write(m_fd, lines); }
    // The next command line, without CR LF; empty when the client closed or
    // was silent for a long time.
    std::string Read()
    {
        for (;;) {
            const size_t lf = m_in.find("\r\n");
            if (lf != std::string::npos) {
                std::string line = m_in.substr(0, lf);
                m_in.erase(0, lf + 2);
                received += line + "\n";
                if (line.rfind("PORT ", 0) == 0)
                    m_port = line.substr(5);
                return line;
            }
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, readTimeoutMs) <= 0)
                return {};
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                return {};
            m_in.append(buf, size_t(n));
        }
    }
    // Reads a command and answers it.
    void Answer(const std::string& reply)
    {
        Read();
        Send(reply);
    }
    // Connects to the address of the last PORT command, from the given local address.
    bool OpenData(const char* pszFrom = "127.0.0.1") { return (m_data = ConnectToPort(pszFrom)) >= 0; }
    int ConnectToPort(const char* pszFrom)
    {
        int a[6] = {};
        if (std::sscanf(m_port.c_str(), "%d,%d,%d,%d,%d,%d", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]) != 6)
            return -1;
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, pszFrom, &from.sin_addr);
        ::bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(u_short(a[4] * 256 + a[5]));
        to.sin_addr.s_addr = htonl(u_long(a[0] << 24 | a[1] << 16 | a[2] << 8 | a[3]));
        if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }
    void SendData(const std::string& bytes) { Write(m_data, bytes); }
    // Sends what next() gives, again and again, until the client closes
    // the data connection or next() gives nothing; the bytes it took.
    size_t SendDataUntilClosed(const std::function<std::string()>& next)
    {
        size_t nSent = 0;
        for (;;) {
            const std::string block = next();
            if (block.empty())
                return nSent;
            for (size_t off = 0; off < block.size();) {
                const ssize_t n = ::send(m_data, block.data() + off, block.size() - off, MSG_NOSIGNAL);
                if (n <= 0)
                    return nSent;
                off += size_t(n);
                nSent += size_t(n);
            }
        }
    }
    void CloseData()
    {
        ::close(m_data);
        m_data = -1;
    }
    // Everything the client sent on the data connection until it closed it.
    std::string ReadDataToEnd()
    {
        std::string all;
        char buf[4096];
        for (;;) {
            pollfd p{m_data, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                break;
            const ssize_t n = ::read(m_data, buf, sizeof buf);
            if (n <= 0)
                break;
            all.append(buf, size_t(n));
        }
        return all;
    }
    // Sends the bytes one at a time, one every nEveryMs, until they are all
    // sent or the client closes: TRUE when it closed first.
    bool SendSlowly(const std::string& bytes, int nEveryMs)
    {
        for (const char c : bytes) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, nEveryMs) > 0) {
                char buf[256];
                if (::read(m_fd, buf, sizeof buf) <= 0)
                    return true;
            }
            if (::send(m_fd, &c, 1, MSG_NOSIGNAL) != 1)
                return true;
        }
        return false;
    }
    // A greeting of "220-" lines that goes on past nBytes, then waits for
    // the client.
    void SendEndlessGreeting(size_t nBytes)
    {
        const std::string line = "220-" + std::string(76, 'x') + "\r\n";
        std::string block;
        while (block.size() < 64 * 1024)
            block += line;
        for (size_t n = 0; n <= nBytes; n += block.size())
            Send(block);
        Read();
    }
    // Waits until the client has closed the control connection.
    void WaitForClose()
    {
        while (!Read().empty())
            ;
    }

    std::string received;
    // How long Read waits for the client before it takes it as silent.
    int readTimeoutMs = 10000;

private:
    static void Write(int fd, const std::string& s)
    {
        size_t off = 0;
        while (off < s.size()) {
            const ssize_t n = ::write(fd, s.data() + off, s.size() - off);
            if (n <= 0)
                return;
            off += size_t(n);
        }
    }
    int m_fd;
    int m_data = -1;
    std::string m_in;
    std::string m_port;
};

using Script = std::function<void(CScriptedPeer&)>;

// The usual log-in of an anonymous user on a UNIX server, in the folder
// given.
inline void LogIn(CScriptedPeer& p, const std::string& strFolder = "/")
{
    p.Send("220 ready\r\n");
    p.Answer("331 send password\r\n");
    p.Answer("230 in\r\n");
    p.Answer("214-The following commands are recognized.\r\n ABOR DELE MKD RMD RNFR RNTO\r\n214 Help OK.\r\n");
    p.Answer("215 UNIX Type: L8\r\n");
    p.Answer("257 \"" + strFolder + "\" is the current directory\r\n");
}

// Serves one control connection on a free loopback port mapped to port 21.
class CScriptedServer {
public:
    explicit CScriptedServer(Script script) : m_script(std::move(script))
    {
        unsigned short port = 0;
        m_listen = ListenOnLoopback(1, port);
        SetTestPortMap(21, port);
        m_thread = std::thread([this] {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                return;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            CScriptedPeer peer(fd);
            m_script(peer);
            received = peer.received;
            ::close(fd);
            done = true;
        });
    }
    ~CScriptedServer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
        ClearTestPortMaps();
    }
    std::string received;
    std::atomic<bool> done{false};

private:
    Script m_script;
    int m_listen = -1;
    std::thread m_thread;
};

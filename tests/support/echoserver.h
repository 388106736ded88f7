// A line-echo server on 127.0.0.1 for socket tests: it runs on its own thread
// with plain blocking calls, sends every complete line back, keeps what it
// received, and closes the connection after the line "QUIT".
#pragma once
#include "support/loopbackserver.h"
#include <mutex>
#include <string>

class CLineEchoServer : public CLoopbackServer {
public:
    CLineEchoServer() : CLoopbackServer(8) { Start(); }
    ~CLineEchoServer() override { Stop(); }
    std::string Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void ServeConnection(int c, int) override
    {
        std::string pending;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.append(buf, size_t(n));
            }
            pending.append(buf, size_t(n));
            size_t eol;
            while ((eol = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, eol + 1);
                pending.erase(0, eol + 1);
                if (line == "QUIT\r\n" || line == "QUIT\n")
                    return;
                ::send(c, line.data(), line.size(), MSG_NOSIGNAL);
            }
        }
    }

    std::mutex m_mutex;
    std::string m_received;
};

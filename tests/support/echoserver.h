// A line-echo server on 127.0.0.1 for socket tests: it runs on its own thread
// with plain blocking calls, sends every complete line back, keeps what it
// received, and closes the connection after the line "QUIT".
#pragma once
#include "support/loopback.h"
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class CLineEchoServer {
public:
    CLineEchoServer()
    {
        m_listen = ListenOnLoopback(8, m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CLineEchoServer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_conn >= 0)
                ::shutdown(m_conn, SHUT_RDWR);
        }
        m_thread.join();
    }
    unsigned short Port() const { return m_port; }
    std::string Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    int Connections() const { return m_connections; }

private:
    void Serve()
    {
        while (!m_stop) {
            int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_conn = c;
            }
            ++m_connections;
            std::string pending;
            char buf[4096];
            bool quit = false;
            while (!quit) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_received.append(buf, size_t(n));
                }
                pending.append(buf, size_t(n));
                size_t eol;
                while ((eol = pending.find('\n')) != std::string::npos) {
                    std::string line = pending.substr(0, eol + 1);
                    pending.erase(0, eol + 1);
                    if (line == "QUIT\r\n" || line == "QUIT\n") {
                        quit = true;
                        break;
                    }
                    ::send(c, line.data(), line.size(), MSG_NOSIGNAL);
                }
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_conn = -1;
            }
            ::close(c);
        }
    }
    int m_listen = -1;
    int m_conn = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::string m_received;
    std::thread m_thread;
};


// The common part of the scripted test servers on 127.0.0.1: a listening
// socket, one thread that accepts connections one after another, and a stop
// that wakes the thread from accept or from a connection it is serving.
#pragma once
#include "support/loopback.h"
#include <atomic>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class CLoopbackServer {
public:
    CLoopbackServer(const CLoopbackServer&) = delete;
    CLoopbackServer& operator=(const CLoopbackServer&) = delete;

    unsigned short Port() const { return m_port; }
    int Connections() const { return m_connections; }

protected:
    explicit CLoopbackServer(int nBacklog) { m_listen = ListenOnLoopback(nBacklog, m_port); }
    // A derived server stops in its own destructor, before its members go.
    virtual ~CLoopbackServer() { Stop(); }

    // Called last in the derived constructor.
    void Start()
    {
        m_thread = std::thread([this] { Serve(); });
    }
    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        {
            std::lock_guard<std::mutex> lock(m_connMutex);
            if (m_conn >= 0)
                ::shutdown(m_conn, SHUT_RDWR);
        }
        m_thread.join();
    }
    // Serves one accepted connection on the server's thread; the base closes
    // it afterwards. nIndex counts connections from 0.
    virtual void ServeConnection(int nSocket, int nIndex) = 0;

private:
    void Serve()
    {
        while (!m_stop) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            {
                std::lock_guard<std::mutex> lock(m_connMutex);
                m_conn = c;
            }
            ServeConnection(c, m_connections++);
            {
                std::lock_guard<std::mutex> lock(m_connMutex);
                m_conn = -1;
            }
            ::close(c);
        }
    }

    int m_listen = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_connMutex;
    int m_conn = -1;
};

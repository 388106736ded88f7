// A scripted web server on 127.0.0.1 for what a real one will not do: it
// keeps the exact bytes of every request (header and any announced body) and
// answers each connection with the reply the test gives for it, then closes
// (or, for a reply that must never complete, waits for the client to close).
#pragma once
#include "support/loopback.h"
#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class CScriptedHttpServer {
public:
    struct Reply {
        std::string bytes;
        bool keepOpen = false;  // wait for the client to close instead
    };
    // The reply for the nth connection (from 0) and its request.
    using Script = std::function<Reply(int index, const std::string& request)>;

    explicit CScriptedHttpServer(Script script) : m_script(std::move(script))
    {
        m_listen = ListenOnLoopback(16, m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CScriptedHttpServer()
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
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    int Connections() const { return m_connections; }

private:
    static size_t BodyLength(const std::string& header)
    {
        for (const char* name : {"\r\nContent-length:", "\r\nContent-Length:"}) {
            const size_t at = header.find(name);
            if (at != std::string::npos)
                return size_t(std::strtoul(header.c_str() + at + std::string(name).size(), nullptr, 10));
        }
        return 0;
    }

    void Serve()
    {
        while (!m_stop) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_conn = c;
            }
            std::string request;
            char buf[4096];
            size_t end = std::string::npos;
            while (end == std::string::npos || request.size() < end + 4 + BodyLength(request.substr(0, end))) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, size_t(n));
                if (end == std::string::npos)
                    end = request.find("\r\n\r\n");
            }
            const int index = m_connections++;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            const Reply reply = m_script(index, request);
            for (size_t sent = 0; sent < reply.bytes.size();) {
                const ssize_t n = ::send(c, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            if (reply.keepOpen)
                while (::recv(c, buf, sizeof buf, 0) > 0) {
                }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_conn = -1;
            }
            ::close(c);
        }
    }

    Script m_script;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    int m_conn = -1;
    std::vector<std::string> m_requests;
};

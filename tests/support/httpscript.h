// A scripted web server on 127.0.0.1 for what a real one will not do: it
// keeps the exact bytes of every request (header, announced body and anything
// sent after it) and answers each connection with the reply the test gives
// for it, then closes (or, for a reply that must never complete, waits for
// the client to close).
#pragma once
#include "support/loopbackserver.h"
#include <cstdlib>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <utility>
#include <vector>

class CScriptedHttpServer : public CLoopbackServer {
public:
    struct Reply {
        Reply(std::string b = std::string(), bool bKeepOpen = false) : bytes(std::move(b)), keepOpen(bKeepOpen) {}
        std::string bytes;
        bool keepOpen = false;  // wait for the client to close instead
        std::string repeat;     // sent again and again after the bytes, until the client goes
    };
    // The reply for the nth connection (from 0) and its request.
    using Script = std::function<Reply(int index, const std::string& request)>;

    explicit CScriptedHttpServer(Script script) : CLoopbackServer(16), m_script(std::move(script)) { Start(); }
    ~CScriptedHttpServer() override { Stop(); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(Port()) + path; }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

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

    void ServeConnection(int c, int index) override
    {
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
        // Whatever a client sends after its announced body is kept too, so a
        // test sees stray bytes.
        if (end != std::string::npos && BodyLength(request.substr(0, end)) > 0) {
            pollfd more{c, POLLIN, 0};
            while (::poll(&more, 1, 100) > 0 && (more.revents & POLLIN)) {
                const ssize_t n = ::recv(c, buf, sizeof buf, MSG_DONTWAIT);
                if (n <= 0)
                    break;
                request.append(buf, size_t(n));
            }
        }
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
        while (!reply.repeat.empty() &&
               ::send(c, reply.repeat.data(), reply.repeat.size(), MSG_NOSIGNAL) == ssize_t(reply.repeat.size())) {
        }
        if (reply.keepOpen)
            while (::recv(c, buf, sizeof buf, 0) > 0) {
            }
    }

    Script m_script;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

// A real gophernicus (Debian's gopher server) on a loopback high port mapped
// to port 70. Gophernicus serves one connection on its standard input and
// output, as inetd would start it; a small accept loop of ours plays inetd:
// each connection gets a gophernicus of its own.
#pragma once
#include "support/testports.h"
#include "support/loopback.h"
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class CGophernicus {
public:
    static constexpr const char* kBinary = "/usr/sbin/gophernicus";

    // Empty when it serves; else what is missing. The root is the document
    // root the server publishes. With bFooter its menus end as Debian ships
    // it: a rule and "Gophered by ..." as information lines.
    std::string Start(const std::string& root, bool bFooter = false)
    {
        m_bFooter = bFooter;
        if (::access(kBinary, X_OK) != 0)
            return "gophernicus is missing: install the Debian package gophernicus (scripts/setup)";
        m_root = root;
        unsigned short port = 0;
        m_listen = ListenOnLoopback(8, port);
        if (m_listen < 0)
            return "no loopback port";
        SetTestPortMap(70, port);
        m_thread = std::thread([this] { Serve(); });
        return {};
    }
    ~CGophernicus()
    {
        m_stop = true;
        if (m_listen >= 0)
            ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
        for (pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ClearTestPortMaps();
    }
    int Connections() const { return m_connections; }

private:
    void Serve()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++m_connections;
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, fd, 0);
            posix_spawn_file_actions_adddup2(&actions, fd, 1);
            // Menus name the host and port the client knows: port 70.
            std::vector<std::string> args = {kBinary, "-r",  m_root, "-h",  "127.0.0.1", "-p", "70",
                                             "-ns",   "-nr", "-nv",  "-nh", "-nx",       "-nH"};
            if (!m_bFooter)
                args.push_back("-nf");
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawn(&pid, kBinary, &actions, nullptr, argv.data(), environ) == 0)
                m_children.push_back(pid);
            posix_spawn_file_actions_destroy(&actions);
            ::close(fd);
        }
    }

    std::string m_root;
    bool m_bFooter = false;
    int m_listen = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::vector<pid_t> m_children;  // only the serving thread adds, until it is joined
};

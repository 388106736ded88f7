// Debian's telnetd for the tests of the Telnet window: a loopback port
// whose one connection is handed to telnetd as inetd would, with a login
// script of the test's own that starts a shell.
#pragma once
#include "support/loopback.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

extern char** environ;

class CTelnetDaemon {
public:
    explicit CTelnetDaemon(const std::string& dir)
    {
        m_script = dir + "/login.sh";
        std::ofstream(m_script) << "#!/bin/sh\nPS1='$ ' exec /bin/sh -i\n";
        ::chmod(m_script.c_str(), 0755);
        m_listen = ListenOnLoopback(1, m_port);
    }
    ~CTelnetDaemon()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_listen);
    }
    static bool Installed() { return ::access(kDaemon, X_OK) == 0; }
    unsigned short Port() const { return m_port; }

    // Accepts the client's connection and starts the daemon on it.
    bool AcceptWhenReady()
    {
        pollfd p{m_listen, POLLIN, 0};
        if (m_pid > 0 || ::poll(&p, 1, 0) <= 0)
            return m_pid > 0;
        const int conn = ::accept(m_listen, nullptr, nullptr);
        if (conn < 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int fd = 0; fd < 3; ++fd)
            posix_spawn_file_actions_adddup2(&actions, conn, fd);
        const std::string exec = "--exec-login=" + m_script;
        char* argv[] = {const_cast<char*>(kDaemon), const_cast<char*>("-h"), const_cast<char*>(exec.c_str()), nullptr};
        const int rc = posix_spawn(&m_pid, kDaemon, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(conn);
        return rc == 0;
    }

    static constexpr const char* kDaemon = "/usr/sbin/telnetd";

private:
    std::string m_script;
    int m_listen = -1;
    unsigned short m_port = 0;
    pid_t m_pid = -1;
};

// dovecot's POP3 server for the mail tests: a private copy started as a child
// process from a configuration written into a temporary directory (its own
// base directory, one passwd-file user, a maildir seeded from the given
// messages, plain-text log-in on 127.0.0.1 at a free port), stopped at the end.
#pragma once
#include "support/loopback.h"
#include "platform/tempdir.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

class CDovecotServer {
public:
    static constexpr const char* kBinary = "/usr/sbin/dovecot";
    static constexpr const char* kPop3 = "/usr/lib/dovecot/pop3";

    // Empty when the server runs; otherwise why it does not.
    std::string error;

    explicit CDovecotServer(const std::vector<std::string>& messages)
    {
        namespace fs = std::filesystem;
        if (!fs::exists(kBinary) || !fs::exists(kPop3)) {
            error = "dovecot's POP3 server is missing: install the package dovecot-pop3d (scripts/setup)";
            return;
        }
        m_root = m_dir.path();
        ::chmod(m_root.c_str(), 0755);  // the mail user runs as someone else when we are root
        fs::create_directories(m_root + "/run");
        for (const char* sub : {"new", "cur", "tmp"})
            fs::create_directories(m_root + "/home/Maildir/" + sub);
        for (size_t i = 0; i < messages.size(); ++i) {
            std::ofstream out(m_root + "/home/Maildir/new/" + std::to_string(1000 + i) + ".seed", std::ios::binary);
            out << messages[i];
        }
        // dovecot refuses to run its log-in and mail processes as root.
        uid_t uid = ::geteuid();
        gid_t gid = ::getegid();
        std::string loginUser, internalUser, internalGroup = "dovecot";
        if (uid == 0) {
            const passwd* pw = ::getpwnam("dovecot");
            const passwd* nul = ::getpwnam("dovenull");
            if (!pw || !nul) {
                error = "dovecot's system users are missing: install the package dovecot-pop3d (scripts/setup)";
                return;
            }
            uid = pw->pw_uid;
            gid = pw->pw_gid;
            internalUser = "dovecot";
            loginUser = "dovenull";
            for (const auto& e : fs::recursive_directory_iterator(m_root + "/home"))
                ::chown(e.path().c_str(), uid, gid);
            ::chown((m_root + "/home").c_str(), uid, gid);
        } else {
            // Everything runs as ourselves, our group included.
            const passwd* pw = ::getpwuid(uid);
            const group* gr = ::getgrgid(gid);
            internalUser = loginUser = pw ? pw->pw_name : "nobody";
            internalGroup = gr ? gr->gr_name : "nogroup";
        }
        m_port = UnusedLoopbackPort();
        std::ofstream(m_root + "/passwd")
            << "alice:{PLAIN}secret:" << uid << ":" << gid << "::" << m_root << "/home::\n";
        std::ofstream conf(m_root + "/dovecot.conf");
        conf << "base_dir = " << m_root << "/run\n"
             << "state_dir = " << m_root << "/run\n"
             << "log_path = " << m_root << "/log\n"
             << "protocols = pop3\n"
             << "listen = 127.0.0.1\n"
             << "ssl = no\n"
             << "disable_plaintext_auth = no\n"
             << "auth_mechanisms = plain\n"
             << "first_valid_uid = 1\n"
             << "default_internal_user = " << internalUser << "\n"
             << "default_internal_group = " << internalGroup << "\n"
             << "default_login_user = " << loginUser << "\n"
             << "mail_location = maildir:" << m_root << "/home/Maildir\n"
             << "pop3_uidl_format = %08Xu%08Xv\n"
             << "passdb {\n  driver = passwd-file\n  args = " << m_root << "/passwd\n}\n"
             << "userdb {\n  driver = passwd-file\n  args = " << m_root << "/passwd\n}\n"
             << "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = "
             << m_port << "\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n}\n"
             << "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n  inet_listener imaps {\n"
             << "    port = 0\n  }\n}\n"
             << "service anvil {\n  chroot =\n}\n";
        conf.close();
        // The server and the processes it starts are a group of their own
        // that ends with the thread that started it, however that ends (an
        // abort or a kill included): no dovecot outlives its test.
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::string c = m_root + "/dovecot.conf";
            ::execl(kBinary, kBinary, "-F", "-c", c.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready once it accepts a connection; a loaded machine may take a
        // while to start its processes.
        for (int i = 0; i < 1200; ++i) {
            if (LoopbackAccepts(m_port))
                return;
            int status;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        error = "dovecot did not start; its log: " + Log();
    }
    ~CDovecotServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    unsigned short Port() const { return m_port; }
    // The server's first process, the leader of its group.
    pid_t Pid() const { return m_pid; }
    // Messages the server's mailbox still holds.
    int MailboxCount() const
    {
        int n = 0;
        for (const char* sub : {"new", "cur"})
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_root + "/home/Maildir/" + sub))
                ++n;
        return n;
    }
    std::string Log() const
    {
        std::ifstream in(m_root + "/log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    TempDir m_dir;
    std::string m_root;
    unsigned short m_port = 0;
    pid_t m_pid = -1;
};

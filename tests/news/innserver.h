// A private INN server for the tests: started from a configuration written
// into a temporary directory, on a free loopback port, and shut down at the
// end; groups made with ctlinnd, articles fed with rnews.
#pragma once
#include "support/loopback.h"

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace inntest {

// The pathbin setting in the inn.conf that Start writes names the same directory; change both
// together.
inline const char kInnBin[] = "/usr/lib/news/bin";

// Globals because nftw passes no argument of the caller's on to ChownEntry.
inline uid_t g_newsUid = 0;
inline gid_t g_newsGid = 0;

// Returns 0 either way, since any other value would end the walk. When the tests don't run as root
// the change fails and the files keep their owner. lchown changes a symbolic link itself, not its
// target.
inline int ChownEntry(const char* path, const struct stat*, int, FTW*)
{
    return ::lchown(path, g_newsUid, g_newsGid) == 0 ? 0 : 0;
}

// Runs a program with its argument vector and INNCONF set; the exit status,
// or -1. Standard input comes from the given text.
inline int Run(const std::vector<std::string>& args, const std::string& innconf, const std::string& input = "",
               pid_t* pBackground = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // This is the whole environment of the child; nothing of the test's own is passed on. The
    // pointers in envp point into these strings, so the vector must stay unchanged until the
    // spawn.
    std::vector<std::string> envs = {"INNCONF=" + innconf, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    // The child has to give up its copy of the writing end. Otherwise a writer would remain open
    // and it would never see the end of its input.
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return -1;
    }
    // Written only after the spawn: input larger than the pipe holds waits here until the child
    // reads it. Closing the end afterwards tells the child that the input is complete.
    if (!input.empty())
        (void)!::write(fds[1], input.data(), input.size());
    ::close(fds[1]);
    // For a program that keeps running, 0 only means that it was started. The caller takes over
    // the pid and has to wait for it.
    if (pBackground) {
        *pBackground = pid;
        return 0;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and counts as -1, like one that couldn't be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The blank line ends the headers. INN refuses a Message-ID it has already seen, so each article
// needs its own id. The date is fixed, and artcutoff 0 in inn.conf keeps the server from refusing
// an article for its age.
inline std::string Article(const std::string& id, const std::string& group, const std::string& subject,
                           const std::string& body)
{
    return "Path: feeder\nFrom: Tester <tester@example.com>\nNewsgroups: " + group + "\nSubject: " + subject +
           "\nMessage-ID: <" + id + ">\nDate: Tue, 15 Dec 2026 05:00:00 +0000\n\n" + body;
}

// One INN server for the whole suite.
class InnServer {
public:
    // Builds the directory, writes the configuration, creates the history index and starts innd,
    // in that order, as each step needs the one before. On false, why holds the reason, and Stop
    // still has to be called to remove what was made.
    bool Start(std::string& why)
    {
        if (::access((std::string(kInnBin) + "/innd").c_str(), X_OK) != 0) {
            why = "INN is not installed: install the package inn2 (scripts/setup does)";
            return false;
        }
        const passwd* pw = ::getpwnam("news");
        if (!pw) {
            why = "the user news of the package inn2 is missing";
            return false;
        }
        g_newsUid = pw->pw_uid;
        g_newsGid = pw->pw_gid;
        // mkdtemp replaces the six X characters in place, so the string is changed and then holds
        // the real name.
        std::string tmpl = (std::filesystem::temp_directory_path() / "velnaro-inn-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            why = "no temporary directory";
            return false;
        }
        // Set only once the directory exists, because Stop deletes whatever this names. mkdtemp
        // gives mode 0700, which would keep the user news out, hence the wider mode.
        m_dir = tmpl;
        ::chmod(m_dir.c_str(), 0755);
        for (const char* d : {"etc", "db", "spool", "spool/articles", "spool/overview", "spool/incoming",
                              "spool/outgoing", "spool/archive", "log", "run", "tmp", "http"})
            std::filesystem::create_directories(m_dir + "/" + d);
        {
            // Listening briefly finds a free port and puts it into m_port. The socket is closed
            // again so that innd can bind the port.
            const int s = ListenOnLoopback(1, m_port);
            ::close(s);
        }
        const std::string& D = m_dir;
        // Every path lies in the temporary directory except the installed programs and filters.
        // The server binds to the loopback address only, and /bin/true in place of the mailer
        // keeps it from sending mail.
        Write("etc/inn.conf", "domain: localdomain\npathhost: velnaro.test\npathnews: /usr/lib/news\n"
                              "pathbin: /usr/lib/news/bin\npathfilter: /etc/news/filter\npathetc: " +
                                  D + "/etc\npathdb: " + D + "/db\npathspool: " + D + "/spool\npatharticles: " + D +
                                  "/spool/articles\npathoverview: " + D + "/spool/overview\npathincoming: " + D +
                                  "/spool/incoming\npathoutgoing: " + D + "/spool/outgoing\npatharchive: " + D +
                                  "/spool/archive\npathlog: " + D + "/log\npathrun: " + D + "/run\npathtmp: " + D +
                                  "/tmp\npathhttp: " + D +
                                  "/http\novmethod: tradindexed\nhismethod: hisv6\n"
                                  "port: " +
                                  std::to_string(m_port) +
                                  "\nbindaddress: 127.0.0.1\n"
                                  "mta: \"/bin/true %s\"\nmailcmd: /bin/true\nenableoverview: true\n"
                                  "wireformat: true\nstoreonxref: true\npgpverify: false\ndocancels: none\n"
                                  "artcutoff: 0\nnnrpdloadlimit: 0\nmaxartsize: 1000000\n"
                                  "localmaxartsize: 1000000\ncheckincludedtext: false\n");
        Write("etc/newsfeeds", "ME:!*/!local::\nnothing:!*:Tf:\n");
        // Readers from 127.0.0.1 go to the reader daemon; no peer feeds from there.
        Write("etc/incoming.conf", "peer ME { hostname: \"127.0.0.2\" }\n");
        Write("etc/storage.conf", "method tradspool { newsgroups: * class: 0 }\n");
        // The access letters allow reading, posting and approved articles; the posting test needs
        // the P.
        Write("etc/readers.conf", "auth \"local\" { hosts: \"127.0.0.1, localhost\" default: \"<local>\" }\n"
                                  "access \"local\" { users: \"<local>\" newsgroups: \"*\" access: RPA }\n");
        for (const char* f : {"etc/expire.ctl", "etc/moderators", "etc/distrib.pats", "etc/control.ctl",
                              "etc/inn-secrets.conf", "db/newsgroups", "db/active.times", "db/history"})
            Write(f, "");
        // Each line holds a name, the highest and the lowest article number and a flag. Highest 0
        // with lowest 1 means an empty group. INN expects control and junk to exist.
        Write("db/active", "control 0000000000 0000000001 n\ncontrol.cancel 0000000000 0000000001 n\n"
                           "junk 0000000000 0000000001 n\n");
        m_conf = D + "/etc/inn.conf";
        // The INN programs run as the user news when started by root.
        ::nftw(m_dir.c_str(), ChownEntry, 16, FTW_PHYS);
        // Runs between two ownership walks: it needs files it can reach, and the files it creates
        // may belong to the user running the tests, so they are handed over before innd starts.
        if (Run({std::string(kInnBin) + "/makedbz", "-i", "-o"}, m_conf) != 0) {
            why = "makedbz failed";
            return false;
        }
        ::nftw(m_dir.c_str(), ChownEntry, 16, FTW_PHYS);
        // With -f innd stays in the foreground, so m_pid is the server itself and Stop can wait
        // for it.
        if (Run({std::string(kInnBin) + "/innd", "-f"}, m_conf, "", &m_pid) != 0) {
            why = "innd did not start";
            return false;
        }
        // Up to 200 pauses of 50 ms, about ten seconds, for the server to accept connections.
        for (int i = 0; i < 200 && !LoopbackAccepts(m_port); ++i)
            ::usleep(50000);
        if (!LoopbackAccepts(m_port)) {
            why = "innd did not listen on its port";
            return false;
        }
        return true;
    }
    void Stop()
    {
        if (m_pid > 0) {
            // The result is ignored, because the loop below finds out whether the server has
            // ended. It gets 100 pauses of 50 ms, about five seconds, before it is killed and
            // reaped.
            Run({std::string(kInnBin) + "/ctlinnd", "-t", "10", "shutdown", "tests done"}, m_conf);
            for (int i = 0; i < 100; ++i) {
                if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                    m_pid = -1;
                    break;
                }
                ::usleep(50000);
            }
            if (m_pid > 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
            }
            m_pid = -1;
        }
        // Comes after the server has ended, since it would still write into these directories. The
        // error code form keeps a failed removal from throwing.
        if (!m_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_dir, ec);
        }
    }
    bool NewGroup(const std::string& name)
    {
        // The flag y lets readers post to the group.
        return Run({std::string(kInnBin) + "/ctlinnd", "-t", "10", "newgroup", name, "y"}, m_conf) == 0;
    }
    // Any ctlinnd command, such as cancel or renumber.
    bool Ctl(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {std::string(kInnBin) + "/ctlinnd", "-t", "10"};
        all.insert(all.end(), args.begin(), args.end());
        return Run(all, m_conf) == 0;
    }
    // The batch goes to rnews on its standard input. True means that rnews took it; the articles
    // may show up in the group a little later.
    bool Feed(const std::string& batch) { return Run({std::string(kInnBin) + "/rnews", "-N"}, m_conf, batch) == 0; }
    unsigned short Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }

private:
    // The name is relative to m_dir, and its directory must already exist, which is why Start
    // creates the tree first.
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_dir + "/" + name, std::ios::binary) << text;
    }
    std::string m_dir;
    std::string m_conf;
    unsigned short m_port = 0;
    // -1 while no server runs; Stop then has nothing to shut down.
    pid_t m_pid = -1;
};

}  // namespace inntest

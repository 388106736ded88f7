// What the NNTP tests share: a sink that writes down every call as one line
// of a trace, and a scripted NNTP server on loopback.
#pragma once
#include "news/newssource.h"
#include "news/nntpsock.h"
#include "support/loopback.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Records what a news client reports and plays the server it talks to, so a test can run a whole
// exchange and compare the result with a text trace. The sink's callbacks append to the trace in
// call order and keep the longer texts apart, so the trace stays short. The server accepts on its
// own thread, matches command lines against its rules and logs the bytes it receives under a lock.
// Its rules and settings have no lock, so a test sets them before the client connects.
class ITraceSink : public TNntpSink {
public:
    std::vector<std::string> trace;
    std::vector<std::string> overviewLines;
    std::string articleText;
    std::string groupList;
    std::string newGroups;
    bool closed = false;
    bool ended = false;  // an operation other than the connection ended

    BOOL Execute() override { return FALSE; }
    void OnStatus(int n) override { Add("OnStatus(" + std::to_string(n) + ")"); }
    void OnServerReply(int n, const char* p) override
    {
        Add("OnServerReply(" + std::to_string(n) + ", " + Line(p) + ")");
        // The reply to quitting leaves the flag as it was, so a test waiting on it waits for a
        // real operation.
        if (n != NntpQuit)
            ended = true;
    }
    void StateEnd(int n, int e) override
    {
        Add("StateEnd(" + std::to_string(n) + ", " + std::to_string(e) + ")");
        // A successful connection (e of 0) does not count as an end, but a failed one does, so a
        // wait on the flag finishes then too.
        if (n != NntpConnect || e != 0)
            ended = true;
    }
    void OnError(int c, int z) override { Add("OnError(" + std::to_string(c) + ", " + std::to_string(z) + ")"); }
    void OnSocketClosed(TAsyncNntpSocket*) override
    {
        closed = true;
        Add("OnSocketClosed");
    }
    void OnListProgress(int) override { ++listProgress; }
    void OnArticleBody(const char* p) override { Add(std::string("OnArticleBody(") + (p ? "text" : "null") + ")"); }
    void OnArticleText(const char* p) override
    {
        // Adds up over calls, unlike the group list, which each call replaces; p must not be null
        // here.
        articleText += p;
        Add("OnArticleText");
    }
    void OnGroupList(const char* p) override
    {
        groupList = p;
        Add("OnGroupList");
    }
    void OnGroupInfo(CNNTPNewsSource*) override { Add("OnGroupInfo"); }
    void OnNewGroups(const char* p) override
    {
        newGroups = p ? p : "";
        Add(std::string("OnNewGroups(") + (p ? "text" : "null") + ")");
    }
    void OnPostResult(int c, const char* p) override
    {
        Add("OnPostResult(" + std::to_string(c) + ", " + (p ? Line(p) : std::string("null")) + ")");
    }
    int OnOverviewLine(const char* p) override
    {
        overviewLines.emplace_back(p);
        // A run of overview lines makes one trace entry: three in a row give three overviewLines
        // but a single "OnOverviewLine*", and any other traced call between them starts a new
        // entry.
        if (trace.empty() || trace.back() != "OnOverviewLine*")
            Add("OnOverviewLine*");
        return 0;
    }
    void OnRefusedLines(int, int n) override { refusedLines += n; }
    int listProgress = 0;
    int refusedLines = 0;

private:
    void Add(std::string s) { trace.push_back(std::move(s)); }
    // The first line of a reply, without its end.
    static std::string Line(const char* p)
    {
        std::string s = p ? p : "(null)";
        // With no line end the search gives npos and substr keeps the whole text; "200 ready\r\n"
        // becomes "200 ready".
        return s.substr(0, s.find_first_of("\r\n"));
    }
};

// A news server on its own thread: a greeting, then for each command line
// the scripted answer of the first rule whose command begins the line. After
// an answer starting "340" it takes the article up to the "." line and
// answers with m_postAnswer. It keeps everything the client sent.
class CScriptedNntpServer {
public:
    explicit CScriptedNntpServer(std::string greeting = "200 scripted ready\r\n") : m_greeting(std::move(greeting))
    {
        m_listen = ListenOnLoopback(8, m_port);
        // Started last, in the body, because Serve uses the listening socket and members declared
        // after m_thread.
        m_thread = std::thread([this] { Serve(); });
    }
    ~CScriptedNntpServer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        // Shutting the socket down ends a waiting accept, but a connected client keeps Serve in
        // recv, so the client must close first or this waits.
        m_thread.join();
    }
    // Rules are tried in the order added, so a "LIST" rule ahead of "LIST ACTIVE" answers both.
    void Answer(const std::string& command, const std::string& reply) { m_rules.emplace_back(command, reply); }
    unsigned short Port() const { return m_port; }
    std::string Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    std::string m_postAnswer = "240 article posted\r\n";
    // The connection is closed after the answer to a command beginning so.
    std::string m_closeAfter;
    // Sends each answer in pieces of this many bytes, pausing between them.
    size_t m_nPiece = 0;

private:
    void SendAll(int c, const std::string& s)
    {
        if (!m_nPiece) {
            ::send(c, s.data(), s.size(), MSG_NOSIGNAL);
            return;
        }
        // With pieces of 5, a 12-byte answer goes out as 5, 5 and 2 bytes, which makes the client
        // join split lines.
        for (size_t i = 0; i < s.size(); i += m_nPiece) {
            ::send(c, s.data() + i, std::min(m_nPiece, s.size() - i), MSG_NOSIGNAL);
            ::usleep(2000);
        }
    }
    void Serve()
    {
        while (!m_stop) {
            int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            SendAll(c, m_greeting);
            // Holds bytes not yet used, since one recv may bring half a line or several commands.
            std::string pending;
            bool inArticle = false;
            char buf[4096];
            for (;;) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_received.append(buf, size_t(n));
                }
                pending.append(buf, size_t(n));
                for (;;) {
                    if (inArticle) {
                        size_t end = pending.find("\r\n.\r\n");
                        // An empty article has no line end before its dot. Otherwise end moves
                        // past the text's own line end: "Hi\r\n.\r\n" is found at 2, becomes 4,
                        // and the erase takes all 7 bytes.
                        if (pending.rfind(".\r\n", 0) == 0)
                            end = 0;
                        else if (end != std::string::npos)
                            end += 2;
                        if (end == std::string::npos)
                            break;
                        pending.erase(0, end + 3);
                        inArticle = false;
                        SendAll(c, m_postAnswer);
                        continue;
                    }
                    size_t eol = pending.find("\r\n");
                    if (eol == std::string::npos)
                        break;
                    std::string line = pending.substr(0, eol);
                    pending.erase(0, eol + 2);
                    // A line that no rule matches gets no answer.
                    for (auto& [command, reply] : m_rules) {
                        if (line.rfind(command, 0) == 0) {
                            SendAll(c, reply);
                            inArticle = reply.rfind("340", 0) == 0;
                            break;
                        }
                    }
                    // Checked after the answer is sent; the shutdown makes the next recv return 0,
                    // which leads to the close.
                    if (!m_closeAfter.empty() && line.rfind(m_closeAfter, 0) == 0)
                        ::shutdown(c, SHUT_RDWR);
                }
            }
            ::close(c);
        }
    }

    std::string m_greeting;
    std::vector<std::pair<std::string, std::string>> m_rules;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_received;
    std::atomic<bool> m_stop{false};
};

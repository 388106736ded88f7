// Receiving mail: 1,000 messages of 20 KB from a private dovecot POP3 server
// on loopback, in messages per second ("msgs_per_s"), next to fetchmail and
// curl fetching the same mailbox. Every run keeps the mail on the server.
//   BM_ReceiveIntoStore: the mail window's receive session (each message
//     streamed to a scratch file and filed into a folder store, saved once).
//   BM_Fetchmail: fetchmail, every message written as BSMTP to /dev/null (no
//     delivery program is started per message).
//   BM_CurlPop3: curl, RETR 1..1000 over one connection into /dev/null.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include "bench/leftovers.h"
#include "core/appservices.h"
#include "mail/folderstore.h"
#include "mail/mailtransfers.h"
#include "support/testports.h"
#include "tests/mail/dovecot.h"
#include "tests/support/pump.h"

namespace {

// The mailbox's size, the count a receive run must file, the end of curl's range and the numerator
// of the rate all come from this number.
constexpr int kMessages = 1000;
constexpr size_t kMessageSize = 20 * 1024;

// Message n. Its sender repeats every 50 messages (1 and 51 both come from Sender 1), while its
// Subject and Message-Id are its own.
std::string BenchMessage(int n)
{
    std::string text = "From: Sender " + std::to_string(n % 50) + " <sender" + std::to_string(n % 50) +
                       "@example.com>\r\nTo: joe@example.com\r\nSubject: Message number " + std::to_string(n) +
                       "\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\nMessage-Id: <" + std::to_string(n) +
                       ".bench@example.com>\r\n\r\n";
    // Each line adds 73 bytes and the loop stops at 20,406 or more, so a message ends between
    // 20,406 and 20,478 bytes, just under kMessageSize (20,480).
    while (text.size() + 74 < kMessageSize)
        text += "A line of the message body, long enough to look like real text here....\r\n";
    return text;
}

// Made at the first call and then shared by the three benchmarks, before their timed loops, so
// filling the mailbox is not measured. A failed start is told in error, which they test before
// using the port.
CDovecotServer& Server()
{
    static std::unique_ptr<CDovecotServer> server = [] {
        std::vector<std::string> messages;
        for (int i = 1; i <= kMessages; ++i)
            messages.push_back(BenchMessage(i));
        auto started = std::make_unique<CDovecotServer>(messages);
        leftovers::EndServerAtEnd(started->Pid());
        return started;
    }();
    return *server;
}

// Stands in for the user: questions get No, and message texts are gathered in boxes, to be shown
// when a run files the wrong number of messages.
class CQuietView : public IMailTransferView {
public:
    void SetStatusText(const CString&) override {}
    void ShowMessage(const CString& s, UINT) override { boxes += s.str() + "\n"; }
    BOOL AskYesNo(const CString&) override { return FALSE; }
    void SetWaitCursor(BOOL) override {}
    void Beep(UINT) override {}
    void RepaintMessageList() override {}
    void NotifyFoldersChanged() override {}
    std::string boxes;
};

class CBenchUser : public IUserServices {
public:
    CString GetCurrentUserDirectory() override { return m_strDirectory; }
    CString m_strDirectory;
};

// Takes the run's measured seconds as its time; 4 seconds, for example, give 250 messages per
// second.
void Report(benchmark::State& state, double seconds)
{
    state.SetIterationTime(seconds);
    state.counters["msgs_per_s"] = kMessages / seconds;
}

void BM_ReceiveIntoStore(benchmark::State& state)
{
    CDovecotServer& server = Server();
    if (!server.error.empty()) {
        state.SkipWithError(server.error.c_str());
        return;
    }
    // The settings below name no port, so POP3's standard port 110 is mapped to the one the
    // private server listens on.
    SetTestPortMap(110, server.Port());
    for (auto _ : state) {
        // A new directory for each run, so the store starts without the messages an earlier run
        // filed.
        TempDir dir;
        CBenchUser user;
        user.m_strDirectory = (dir.path() + "/").c_str();
        RegisterUserServices(&user);
        CDMFolder store;
        store.SetMailboxDirectory((dir.path() + "/").c_str());
        store.Load();
        CMailTransferSettings settings;
        settings.strServer = "127.0.0.1";
        settings.strAccount = "alice";
        settings.strPassword = "secret";
        settings.bRemoveFromServer = FALSE;
        settings.bKeepBackup = FALSE;
        CQuietView view;
        CMailTransfers transfers(store, view, settings);
        // The clock starts here, so making the directory and loading the store are left out of the
        // time.
        auto start = std::chrono::steady_clock::now();
        transfers.StartReceiveSession();
        // The session advances as events are run, for ten minutes at most. Running out of time is
        // not noticed here but by the count below.
        RunEventsUntil([&] { return !transfers.IsReceiving(); }, 600000);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (transfers.GetFiledCount() != kMessages)
            state.SkipWithError(("filed " + std::to_string(transfers.GetFiledCount()) + " " + view.boxes).c_str());
        Report(state, seconds);
        // The user object ends with this iteration, so its pointer is withdrawn first.
        RegisterUserServices(nullptr);
    }
    ClearTestPortMaps();
}

// The time includes starting the shell and the program. The status is system()'s own value, of
// which callers need only that zero means success.
double RunCommand(const std::string& command, int& status)
{
    auto start = std::chrono::steady_clock::now();
    status = std::system(command.c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Fetchmail(benchmark::State& state)
{
    CDovecotServer& server = Server();
    if (!server.error.empty()) {
        state.SkipWithError(server.error.c_str());
        return;
    }
    TempDir dir;
    const std::string rc = dir.path() + "/fetchmailrc";
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // fetchmail reads it. With keep and fetchall, later runs fetch the whole mailbox again,
    // messages already seen included.
    std::ofstream(rc) << "poll 127.0.0.1 protocol pop3 port " << server.Port()
                      << " auth password user \"alice\" password \"secret\" keep fetchall sslproto \"\""
                      << " bsmtp \"/dev/null\"\n";
    // fetchmail refuses a control file that is open to other users.
    std::filesystem::permissions(rc, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    for (auto _ : state) {
        int status = 0;
        // A pid file of its own keeps the run apart from a fetchmail the user may have running.
        double seconds = RunCommand(
            "fetchmail -s --nosyslog -f " + rc + " --pidfile " + dir.path() + "/fetchmail.pid >/dev/null 2>&1", status);
        if (status != 0)
            state.SkipWithError("fetchmail failed (is the package fetchmail installed?)");
        Report(state, seconds);
    }
}

void BM_CurlPop3(benchmark::State& state)
{
    CDovecotServer& server = Server();
    if (!server.error.empty()) {
        state.SkipWithError(server.error.c_str());
        return;
    }
    for (auto _ : state) {
        int status = 0;
        // The quotes keep the brackets from the shell; curl itself expands the range into one URL
        // per message.
        double seconds = RunCommand("curl -s -u alice:secret 'pop3://127.0.0.1:" + std::to_string(server.Port()) +
                                        "/[1-" + std::to_string(kMessages) + "]' >/dev/null",
                                    status);
        if (status != 0)
            state.SkipWithError("curl failed");
        Report(state, seconds);
    }
}

}  // namespace

// The time is the one given to Report, not the whole loop body's; the fixed count stops the
// library from choosing its own number of runs.
BENCHMARK(BM_ReceiveIntoStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Fetchmail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurlPop3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Must exist before the benchmarks run, as the receive session needs its event loop.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Arbitrary bytes from a host: through the negotiation machines into the
// terminal model, as a session delivers them; the first two bytes choose a
// screen size the window takes halfway through.
#include "telnet/telnetline.h"
#include "telnet/telnetsock.h"
#include <QApplication>
#include <cstddef>
#include <cstdint>

namespace {

class CModelSink : public TTelnetSink {
public:
    CTelnetTerminal terminal;
    BOOL Execute() override { return FALSE; }
    void OnReceive(const char* pByte) override { terminal.ProcessByte(pByte); }
};

class CQuietHost : public ITelnetTerminalHost {
public:
    void Beep() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_telnet";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static CQuietHost host;
    CModelSink sink;
    sink.terminal.SetHost(&host);
    TAsyncTelnetSocket socket(nullptr, &sink);
    const char* bytes = reinterpret_cast<const char*>(data);
    const int half = int(size / 2);
    socket.ProcessReceived(bytes, half);
    if (size >= 2)
        sink.terminal.Resize(data[0] % 160, data[1]);
    socket.ProcessReceived(bytes + half, int(size) - half);
    return 0;
}

// Arbitrary bytes from a gopher or FTP server, as the browser reads them:
// split into FTP replies, read as listings of every server family and as a
// gopher menu, each fed in blocks as a socket delivers them.
#include "browser/ftpcatch.h"
#include "browser/ftplisting.h"
#include "browser/gophermenu.h"
#include "browser/htmldocument.h"

#include <QApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {
void Feed(CParser& parser, const std::string& bytes)
{
    parser.Begin();
    // Two blocks, never more than the sink offers at once.
    const size_t half = bytes.size() / 2;
    for (const std::string& block : {bytes.substr(0, half), bytes.substr(half)})
        for (size_t at = 0; at < block.size();) {
            const size_t n = std::min(block.size() - at, size_t(std::max(parser.GetBufferSpace(), 0)));
            if (n == 0)
                break;
            std::memcpy(parser.GetBuffer(), block.data() + at, n);
            parser.Process(int(n));
            at += n;
        }
    parser.End();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_gopherftp";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)offscreen;
    (void)app;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    CReplyReader reader(ELineEnd::Lf, TAsyncFtpSocket::kMaxReplyBytes, TAsyncFtpSocket::kMaxReplyBytes);
    reader.Append(bytes.data(), bytes.size());
    for (std::string reply; TakeFtpReply(reader, reply) > 0;) {
        BOOL bNeedsSyst = FALSE;
        FtpServerTypeFromSyst(reply.c_str(), FtpServerTypeFromHelp(reply.c_str(), bNeedsSyst));
        GetFtpReplyReason(CString(reply));
    }

    for (LONG type : {FTPSERVER_NONE, FTPSERVER_NCSA, FTPSERVER_UNIX, FTPSERVER_MULTINET, FTPSERVER_VMS, FTPSERVER_PC,
                      FTPSERVER_WINNT, FTPSERVER_WINNT_L8, FTPSERVER_PC_L8}) {
        SetFtpServerType(type);
        CHtmlDocument doc;
        CFtpParser parser(&doc, URL("ftp://host/pub/", GetEmptyURL()));
        Feed(parser, bytes);
    }
    CHtmlDocument doc;
    CGopherParser menu(&doc);
    Feed(menu, bytes);
    return 0;
}

// Arbitrary bytes from a server: split into replies as the control
// connection frames them, and parsed as listing lines of every server type.
#include "ftp/ftpentry.h"
#include "ftp/ftpsock.h"
#include "support/ftplisting.h"
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Reply framing, fed in two pieces as reads deliver them, under the
    // FTP window's bounds and (tight) the browser's.
    for (size_t nLimit : {TFtpClientSocket::kReplyLimit, size_t(64)}) {
        CReplyReader reader(ELineEnd::Lf, nLimit, nLimit);
        std::string reply;
        for (const std::string& read : {bytes.substr(0, size / 2), bytes.substr(size / 2)}) {
            reader.Append(read.data(), read.size());
            for (int n; (n = TakeFtpReply(reader, reply)) != 0 && n != replyTooLarge;)
                ;
        }
    }

    // Listing lines, framed and read as the FTP window takes them.
    for (int type : {FTPSERVER_UNIX, FTPSERVER_WINNT, FTPSERVER_PC_L8}) {
        CObArray dirs, files;
        ReadWholeListing(bytes, type, dirs, files);
        for (CObArray* a : {&dirs, &files})
            for (int i = 0; i < a->GetSize(); ++i) {
                auto* e = static_cast<CFtpDirEntry*>(a->GetAt(i));
                CString date, time, attributes;
                e->GetDateTimeText(date, time);
                e->GetAttributeText(attributes);
                delete e;
            }
    }
    return 0;
}

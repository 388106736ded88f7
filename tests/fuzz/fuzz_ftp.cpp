// Arbitrary bytes from a server: split into replies as the control
// connection frames them, and parsed as listing lines of every server type.
#include "ftp/ftpentry.h"
#include "ftp/ftpsock.h"
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Reply framing, fed in two pieces as reads deliver them.
    std::string pending = bytes.substr(0, size / 2), reply;
    int nClass = 0;
    while (TFtpClientSocket::ExtractReply(pending, reply, nClass))
        ;
    pending += bytes.substr(size / 2);
    while (TFtpClientSocket::ExtractReply(pending, reply, nClass))
        ;

    // Listing lines, parsed in place as the FTP window's buffer holds them.
    for (int type : {FTP_SERVER_UNIX, FTP_SERVER_WINNT, FTP_SERVER_PC_L8}) {
        std::string text = bytes;
        char* p = text.data();
        CObArray dirs, files;
        ParseListLines(p, type, dirs, files);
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

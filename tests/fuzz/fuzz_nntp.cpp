// Arbitrary server replies into every reply handler of the NNTP client: the
// first byte picks the handler and the operation, the next bytes where the
// reply is cut into reads.
#include "news/newssource.h"
#include "news/nntpheader.h"
#include "news/nntpsock.h"
#include <QApplication>
#include <cstddef>
#include <cstdint>

namespace {

class CQuietSink : public TNntpSink {
public:
    BOOL Execute() override { return FALSE; }
};

struct Handler {
    UINT message;
    int operation;
};

// A message may stand here more than once, paired with a different operation each time.
const Handler kHandlers[] = {
    {WM_NNTP_GREETING, NntpOverview},    {WM_NNTP_GROUPREPLY, NntpGroupUpdate},
    {WM_NNTP_GROUPREPLY, NntpOverview},  {WM_NNTP_GROUPREPLY, NntpArticleBody},
    {WM_NNTP_XOVERREPLY, NntpOverview},  {WM_NNTP_BODYREPLY, NntpArticleBody},
    {WM_NNTP_LISTREPLY, NntpListGroups}, {WM_NNTP_NEWGROUPSREPLY, NntpNewGroups},
    {WM_NNTP_POSTREPLY, NntpPost},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Qt keeps references to argc and argv, so they must live as long as the application, which is
    // built once per process.
    static int argc = 1;
    static char name[] = "fuzz_nntp";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    if (size < 3)
        return 0;
    // The modulo keeps the index inside the table: with nine entries, a first byte of 10 picks
    // entry 1.
    const Handler& h = kHandlers[data[0] % (sizeof kHandlers / sizeof kHandlers[0])];
    const size_t cut1 = data[1], cut2 = data[2];
    data += 3;
    size -= 3;
    // Sink and group are declared before the socket that points to them, so they are destroyed
    // after it.
    CQuietSink sink;
    CNNTPNewsSource group;
    group.SetGroup("alt.test");
    CNNTPMsgHeader article;
    article.AddField("Subject", "x");
    article.SetBody("text\r\n");
    TAsyncNntpSocket socket(nullptr, &sink, 0);
    socket.m_nOperation = h.operation;
    socket.m_pGroup = &group;
    socket.m_bConnected = h.message != WM_NNTP_GREETING;
    // An overview asked for articles 1 to 1000.
    socket.m_nFirstArticle = 1;
    socket.m_nLastArticle = 1000;
    // The socket's pointer owns its article, so it gets a heap copy, not the local one.
    if (h.operation == NntpPost)
        socket.m_pArticleToPost = std::make_unique<CNNTPMsgHeader>(article);
    const char* p = reinterpret_cast<const char*>(data);
    // Both cuts are clamped to the size, so pieces may be empty: 10 bytes with cuts 4 and 9 give
    // 4, 6 and 0.
    size_t a = cut1 < size ? cut1 : size;
    size_t b = a + cut2 < size ? a + cut2 : size;
    socket.ProcessReply(h.message, p, int(a));
    socket.ProcessReply(h.message, p + a, int(b - a));
    socket.ProcessReply(h.message, p + b, int(size - b));
    // Empty calls carry on an unfinished overview; the cap ends the run even if the continuation
    // flag stays set.
    for (int i = 0; i < 1000 && socket.m_bContinuation && h.message == WM_NNTP_XOVERREPLY; ++i)
        socket.ProcessReply(WM_NNTP_XOVERMORE, "", 0);
    return 0;
}

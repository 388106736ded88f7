// Messages from anywhere through the message-to-HTML converter: fed whole
// and fed in blocks of a length the first byte picks, the HTML it makes must
// be the same, and no text of the message may come out as markup.
#include "html/htmltestdoc.h"
#include "news/messageparser.h"
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class CRecordingParser : public CMessageParser {
public:
    using CMessageParser::CMessageParser;
    std::string html;

protected:
    void ProcessStaged(int nCount) override
    {
        html.append(reinterpret_cast<const char*>(CHtmlParser::GetBuffer()), size_t(nCount));
        CMessageParser::ProcessStaged(nCount);
    }
};

// Each picture gets a memory buffer of its own: the numbers are left out.
std::string Convert(const uint8_t* data, size_t size, size_t block)
{
    TestHtmlDocument doc;
    CRecordingParser parser(&doc);
    testfeed::FeedInBlocks(parser, data, size, block);
    std::string html;
    const std::string& raw = parser.html;
    for (size_t i = 0; i < raw.size(); ++i) {
        html += raw[i];
        if (raw.compare(i, 7, "memory:") == 0) {
            html += "emory:";
            i += 7;
            while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9')
                ++i;
            --i;
        }
    }
    return html;
}

}  // namespace

// fontconfig keeps what it loads until the process ends, as in the tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The page's fonts need the application.
    static int argc = 1;
    static char name[] = "fuzz_messageparser";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)offscreen;
    (void)app;
    if (size < 1)
        return 0;
    const size_t block = 1 + data[0] % 13;
    const std::string whole = Convert(data + 1, size - 1, size);
    if (Convert(data + 1, size - 1, block) != whole)
        std::abort();
    // Only the converter's own tags: every '<' starts one of them.
    for (size_t at = whole.find('<'); at != std::string::npos; at = whole.find('<', at + 1)) {
        const std::string rest = whole.substr(at, 40);
        if (rest.rfind("<PRE WRAP>", 0) != 0 && rest.rfind("<BR>", 0) != 0 && rest.rfind("<HR>", 0) != 0 &&
            rest.rfind("<IMG SRC=memory:", 0) != 0)
            std::abort();
    }
    return 0;
}

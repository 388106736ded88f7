#include "html/htmlfuzzbody.h"

#include <QGuiApplication>

// fontconfig keeps what it loads until the process ends, as in the tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Text is measured with real fonts, which need the application.
    static int argc = 1;
    static char name[] = "fuzz_html";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end: the font caches it owns stay reachable.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)offscreen;
    (void)app;
    fuzz::FuzzHtml(data, size);
    return 0;
}

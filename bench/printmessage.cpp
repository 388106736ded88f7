// Printing a message whose header holds one long value: every page of the
// message laid out as the print loop asks for them, on a page standing in
// for a printer at 300 dots per inch. A Subject of words, a Subject of
// blanks and a To of addresses, each at 125, 250 and 500 KB: the time per
// kilobyte (counter "kb") of the three sizes gives the growth: the paging is
// linear when it stays level. Counter "pages" is how many pages it took.
#include <benchmark/benchmark.h>

#include "bench/leftovers.h"
#include "mail/printmsg.h"
#include "platform/draw/dc.h"
#include "platform/draw/dc_p.h"
#include "resources/resources.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

namespace {

std::string MakeValue(int nKind, size_t nBytes)
{
    std::string s;
    for (int i = 0; s.size() < nBytes; ++i) {
        if (nKind == 0)
            s += "word" + std::to_string(i) + " ";
        else if (nKind == 1)
            s += ' ';
        else
            s += (i ? ", reader" : "reader") + std::to_string(i) + "@example.org";
    }
    s.resize(nBytes);
    if (nKind == 1)
        s.back() = 'x';  // not blank alone, so it is printed
    return s;
}

void BM_PrintLongHeaderValue(benchmark::State& state)
{
    const int nKind = int(state.range(0));
    const size_t nBytes = size_t(state.range(1)) * 1024;
    const CString strValue = MakeValue(nKind, nBytes).c_str();
    const CString strShort = "Short";
    const PrintedField fields[] = {{"From:", "bob@example.org"},
                                   {"To:", nKind == 2 ? strValue : CString("alice@example.org")},
                                   {"Subject:", nKind == 2 ? strShort : strValue}};
    // Letter paper at 300 dots per inch.
    QImage image(2550, 3300, QImage::Format_RGB32);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    int nPages = 0;
    for (auto _ : state) {
        CDC dc;
        AttachDevice(dc, &image);
        dc.m_bPrinting = TRUE;
        MessagePrintState print;
        print.bMorePages = 1;
        for (nPages = 0, print.nCurPage = 1; print.bMorePages == 1; ++print.nCurPage, ++nPages) {
            image.fill(Qt::white);
            DrawMessagePage(&dc, print, "Alice Liddell", fields, 3, "The body.", fields[2].strValue);
        }
        dc.Detach();
    }
    state.counters["pages"] = nPages;
    state.counters["kb"] = double(nBytes / 1024);
}

}  // namespace

// Kind 0: a Subject of words; 1: a Subject of blanks; 2: a To of addresses.
BENCHMARK(BM_PrintLongHeaderValue)
    ->ArgsProduct({{0, 1, 2}, {125, 250, 500}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv)
{
    leftovers::Start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir home;
    ::setenv("VELNARO_HOME", home.path().toUtf8().constData(), 1);
    RegisterVelnaroResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

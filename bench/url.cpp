// Parsing and resolving one million typical page links against the page's
// address and formatting each back (what a page load, the history and the
// cache key do), next to QUrl doing the same on the same links.
#include "common/url.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QUrl>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLinks = 1000000;
constexpr const char* kPage = "http://www.Example.com/news/1996/index.html?edition=2";

// Links as pages carry them: relative names, folders up, rooted paths,
// other hosts, queries, fragments, a few escapes and other schemes.
const std::vector<std::string>& Links()
{
    static std::vector<std::string> links;
    if (!links.empty())
        return links;
    const char* words[] = {"sports", "weather", "World", "local", "a", "img", "story", "cgi-bin", "archive", "faq"};
    const char* ends[] = {".html", ".htm", ".gif", "/", ".jpg", ".txt"};
    std::mt19937 rng(1996);
    auto word = [&] { return std::string(words[rng() % std::size(words)]); };
    links.reserve(kLinks);
    while (links.size() < size_t(kLinks)) {
        std::string link;
        switch (rng() % 10) {
        case 0: link = word() + ends[rng() % std::size(ends)]; break;
        case 1: link = "../" + word() + "/" + word() + ".html"; break;
        case 2: link = "/" + word() + "/" + word() + "/" + word() + ".html"; break;
        case 3: link = "http://www." + word() + ".com/" + word() + ".html"; break;
        case 4: link = word() + ".html#" + word(); break;
        case 5: link = "/" + word() + "/search?q=" + word() + "+" + word() + "&n=10"; break;
        case 6: link = "./" + word() + "/../" + word() + "/My%20" + word() + ".html"; break;
        case 7: link = "HTTP://WWW." + word() + ".ORG:8080/" + word() + "/"; break;
        case 8: link = "mailto:" + word() + "@example.com"; break;
        default: link = "ftp://ftp." + word() + ".edu/pub/" + word() + ".zip"; break;
        }
        links.push_back(link);
    }
    return links;
}

void BM_UrlResolveLinks(benchmark::State& state)
{
    const auto& links = Links();
    URL page(kPage, GetEmptyURL());
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& link : links) {
            URL url(link.c_str(), page);
            CString text;
            url.FormatCString(text);
            total += size_t(text.GetLength());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLinks);
}

void BM_QUrlResolveLinks(benchmark::State& state)
{
    const auto& links = Links();
    const QUrl page(QString::fromLatin1(kPage));
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& link : links) {
            QUrl url = page.resolved(QUrl(QString::fromLatin1(link.data(), qsizetype(link.size()))));
            total += size_t(url.toEncoded().size());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLinks);
}

}  // namespace

BENCHMARK(BM_UrlResolveLinks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QUrlResolveLinks)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

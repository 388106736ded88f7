// The fuzz targets' bodies over their seed corpus and damaged copies of it,
// so that ordinary test runs (under the sanitizers in CI) cover them too.
#include "fuzz/fuzzbodies.h"
#include "support/paths.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <random>

namespace {
// The source tree: from the environment, else the first directory upwards
// from here that holds the corpus (ctest may not pass the environment on).
QDir CorpusDir(const char* kind)
{
    const QString rel = QString("tests/fuzz/corpus/") + kind;
    QDir dir(QString::fromStdString(testpaths::SourceDir()));
    if (dir.exists(rel))
        return QDir(dir.filePath(rel));
    for (QDir up = QDir::current();;) {
        if (up.exists(rel))
            return QDir(up.filePath(rel));
        if (!up.cdUp())
            return QDir(rel);
    }
}

std::vector<QByteArray> Corpus(const char* kind)
{
    std::vector<QByteArray> out;
    QDir dir = CorpusDir(kind);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.push_back(f.readAll());
    }
    return out;
}

template <class Body> void RunWithDamage(const std::vector<QByteArray>& corpus, Body body)
{
    std::mt19937 rng(42);
    for (const QByteArray& seed : corpus) {
        body(reinterpret_cast<const uint8_t*>(seed.constData()), size_t(seed.size()));
        for (int i = 0; i < 40; ++i) {
            QByteArray d = seed;
            for (int k = 0; k < 1 + i % 4; ++k)
                d[int(rng() % unsigned(d.size()))] = char(rng());
            if (i % 5 == 0)
                d.truncate(int(rng() % unsigned(d.size())));
            body(reinterpret_cast<const uint8_t*>(d.constData()), size_t(d.size()));
        }
    }
}
}  // namespace

struct FuzzTarget {
    const char* kind;
    void (*body)(const uint8_t*, size_t);
};

class FuzzCorpusTest : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzCorpusTest, EntryPoint)
{
    auto corpus = Corpus(GetParam().kind);
    ASSERT_FALSE(corpus.empty());
    RunWithDamage(corpus, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusTest,
                         ::testing::Values(FuzzTarget{"gif", fuzz::FuzzGif}, FuzzTarget{"bmp", fuzz::FuzzBmp},
                                           FuzzTarget{"jpeg", fuzz::FuzzJpeg}, FuzzTarget{"xbm", fuzz::FuzzXbm},
                                           FuzzTarget{"flc", fuzz::FuzzFlc}),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.kind); });

// Spell-checking a 1 MB English text word by word with the real American
// English dictionary, as the compose window's check walks it but with no
// dialog: every word verified, suggestions made for the misspelled ones.
// The yardstick is "hunspell -l" listing the misspelled words of the same
// file (it makes no suggestions).
// Usage: bench_spellcheck [bytes]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "mail/spellcheck.h"
#include "bench/countargs.h"
#include "bench/leftovers.h"

// Builds a repeatable text, writes it to a scratch directory and checks it twice: in this process
// through CSpellCheck, then in a spawned hunspell that reads the file. Each pass is timed by wall
// clock and by CPU, and the scratch directory is removed at the end. The in-process pass has to
// come first, because its word count also serves as the word total for hunspell's rate.
extern char** environ;

namespace {

// Adds user and system time, with microseconds scaled to seconds. The result is a running total,
// so callers subtract an earlier reading. With RUSAGE_CHILDREN a child counts only once it has
// been waited for.
double CpuSeconds(int who)
{
    struct rusage u {};
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Common words in a fixed pseudo-random order, sentences and paragraphs,
// with one misspelled word in about every 2000.
std::string MakeText(size_t nBytes)
{
    const char* words[] = {
        "the",         "of",        "and",     "to",        "in",         "a",          "is",         "that",
        "for",         "it",        "as",      "was",       "with",       "be",         "by",         "on",
        "not",         "he",        "this",    "are",       "or",         "his",        "from",       "at",
        "which",       "but",       "have",    "an",        "had",        "they",       "you",        "were",
        "their",       "one",       "all",     "we",        "can",        "her",        "has",        "there",
        "been",        "if",        "more",    "when",      "will",       "would",      "who",        "so",
        "no",          "message",   "window",  "letter",    "morning",    "received",   "attached",   "report",
        "meeting",     "tomorrow",  "please",  "thanks",    "question",   "answer",     "office",     "weather",
        "garden",      "house",     "don't",   "re-enter",  "well-known", "children's", "government", "information",
        "development", "between",   "through", "important", "different",  "following",  "something",  "possible",
        "although",    "everything"};
    const char* misspelt[] = {"teh", "recieve", "wierd", "occured", "seperate", "definately", "untill", "accomodate"};
    const size_t nWords = sizeof(words) / sizeof(words[0]);
    std::string text;
    // The fixed seed and the wrapping 32-bit arithmetic give the same text on every run, so
    // figures from different runs can be compared.
    uint32_t seed = 12345;
    int nInSentence = 0, nSentences = 0;
    // The size is tested before a word is added, so the text never ends inside a word and can pass
    // nBytes by at most 15 bytes: an 11-letter word, a full stop and two line ends.
    while (text.size() < nBytes) {
        seed = seed * 1103515245u + 12345u;
        // The shifted seed lies in 0 to 65535, which holds 33 multiples of 2000, so about one word
        // in 1986 is wrong. The low bits are shifted out because they repeat quickly in such a
        // generator; the lowest just alternates.
        const bool bWrong = (seed >> 16) % 2000 == 0;
        text += bWrong ? misspelt[(seed >> 8) % 8] : words[(seed >> 12) % nWords];
        if (++nInSentence == 12) {
            text += ".";
            nInSentence = 0;
            // Every sixth sentence ends a paragraph, that is, after each 72 words.
            text += ++nSentences % 6 == 0 ? "\r\n\r\n" : " ";
        } else {
            text += " ";
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t nBytes = size_t(CountArguments(argc, argv, {1000000}, "[bytes]")[0]);
    leftovers::Start();
    // The process id keeps runs going on at the same time out of each other's files.
    const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                            "/velnaro-bench-spell-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/text.txt";
    const std::string text = MakeText(nBytes);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before hunspell opens it.
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    std::printf("text: %.2f MB\n", double(text.size()) / 1e6);

    // Velnaro: a connection (no personal list), then every word of the text.
    const double c0 = CpuSeconds(RUSAGE_SELF);
    // The clock starts before the checker is constructed, so opening the dictionary is part of the
    // time, just as hunspell's own start-up is part of its time.
    const auto t0 = std::chrono::steady_clock::now();
    CSpellCheck spell(CString((dir + "/").c_str()), "iens9311.dat", CString((dir + "/vnopd.dat").c_str()));
    if (!spell.IsOpen()) {
        std::fprintf(stderr, "bench_spellcheck: the dictionary did not open\n");
        return 1;
    }
    const CString strText(text.c_str());
    CString strWord;
    CStringArray suggestions;
    long nWordsSeen = 0, nWrong = 0;
    int nPos = CSpellCheck::NextWord(strWord, 0, strText);
    while (nPos < strText.GetLength()) {
        ++nWordsSeen;
        if (!spell.CheckWord(strWord, suggestions))
            ++nWrong;
        // The search resumes just past the current word: a 3-letter word at 0 gives a start of 3.
        // The start is worked out before the call puts the next word in strWord.
        nPos = CSpellCheck::NextWord(strWord, nPos + strWord.GetLength(), strText);
    }
    const double dOurs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("Velnaro: %ld words, %ld misspelled (with suggestions), %.2f s wall, %.2f s CPU, %.0f words/s\n",
                nWordsSeen, nWrong, dOurs, CpuSeconds(RUSAGE_SELF) - c0, double(nWordsSeen) / dOurs);

    // hunspell -l: the misspelled words listed, into a file.
    const std::string listPath = dir + "/wrong.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output, so the listing goes to a file and stays out of
    // this report.
    posix_spawn_file_actions_addopen(&actions, 1, listPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {"hunspell", "-d", "/usr/share/hunspell/en_US", "-l", path};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> av;
    for (std::string& a : args)
        av.push_back(a.data());
    av.push_back(nullptr);
    const double cc0 = CpuSeconds(RUSAGE_CHILDREN);
    const auto t1 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "hunspell", &actions, nullptr, av.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Taken before the listing is read back, so counting its lines is not charged to hunspell.
        const double dPeer = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        std::ifstream in(listPath);
        long nListed = 0;
        for (std::string line; std::getline(in, line);)
            ++nListed;
        std::printf("hunspell -l: %ld misspelled listed (no suggestions), %.2f s wall, %.2f s CPU, %.0f words/s\n",
                    nListed, dPeer, CpuSeconds(RUSAGE_CHILDREN) - cc0, double(nWordsSeen) / dPeer);
    } else {
        std::printf("hunspell not found (install the hunspell package)\n");
    }
    posix_spawn_file_actions_destroy(&actions);
    std::filesystem::remove_all(dir);
    return 0;
}

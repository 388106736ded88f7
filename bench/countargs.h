// The counts a benchmark takes on its command line (messages, entries,
// bytes): each a whole number of at least 1, in order, with the defaults for
// those not given. Anything else (an option of another benchmark, a word, a
// zero, one count too many) prints the usage and ends the benchmark with
// status 2 before it makes anything.
#pragma once
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

inline std::vector<long> CountArguments(int argc, char** argv, std::vector<long> counts, const char* usage)
{
    const auto refuse = [&](const char* reason, const char* argument) {
        std::fprintf(stderr, "%s: %s \"%s\"\nusage: %s %s\n", argv[0], reason, argument, argv[0], usage);
        std::exit(2);
    };
    if (argc - 1 > int(counts.size()))
        refuse("too many arguments, from", argv[counts.size() + 1]);
    for (int i = 1; i < argc; ++i) {
        const char* text = argv[i];
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        if (*text < '0' || *text > '9' || *end != '\0' || errno == ERANGE || value < 1)
            refuse("not a count of at least 1:", text);
        counts[size_t(i - 1)] = value;
    }
    return counts;
}

// Builds a supplied rating list ("Velns002.dat") from a text list of sites
// and ratings, with the program's own list classes:
//
//     censorlist <text list> <output file>
//
// Each line: <rating 0..4 or EC/KA/T/M/AO> <address> [<IPv4 address>];
// '#' starts a comment line. Nothing is written when a line is bad.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/censoredlist.h"
#include "core/ratinglines.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: censorlist <text list> <output file>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "censorlist: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    CCensoredList list;
    CString strError;
    if (!AddRatingLines(list, CString(text.str().c_str()), strError)) {
        std::fprintf(stderr, "censorlist: %s: %s\n", argv[1], static_cast<LPCTSTR>(strError));
        return 1;
    }
    list.SetFilePath(argv[2]);
    if (!list.Save()) {
        std::fprintf(stderr, "censorlist: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("censorlist: %d locations on %d sites written to %s\n", list.GetPathCount(), list.GetSiteCount(),
                argv[2]);
    return 0;
}

// The copies a damaged data file was kept under ("name.damaged-..."), in the
// order they were made.
#pragma once
#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> KeptAside(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string prefix = path.substr(slash + 1) + ".damaged-";
    std::vector<std::string> found;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0)
                found.push_back(dir + "/" + e->d_name);
        ::closedir(d);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// What the n-th copy holds; empty when there is none.
inline std::string KeptAsideBytes(const std::string& path, size_t n = 0)
{
    const std::vector<std::string> copies = KeptAside(path);
    if (n >= copies.size())
        return {};
    std::ifstream in(copies[n], std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

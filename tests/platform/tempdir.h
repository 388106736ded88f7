// A fresh directory under the system's temporary directory, removed again.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Keeps a directory for the object's lifetime; the helpers after it read and write whole files as
// raw bytes.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the X's in place, so this must be a writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "velnaro-test-XXXXXX").string();
        if (char* p = ::mkdtemp(tmpl.data()))
            m_path = p;
    }
    ~TempDir()
    {
        std::error_code ec;
        // Emptying the directory needs the owner's permissions on it, even if a test took them
        // away; errors land in ec instead of throwing.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // A file that can't be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void WriteAll(const std::string& path, const std::string& data)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(data.data(), std::streamsize(data.size()));
}

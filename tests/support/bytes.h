// Raw file access and archive bytes written out by hand, for tests that check
// what the program stores byte by byte.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace testbytes {

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// True for anything at the path, a dangling link included.
inline bool FileExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Permission bits of a file, -1 when missing.
inline int FileMode(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Little-endian archive bytes with the archive's string length prefixes.
class Bytes {
public:
    Bytes& u8(uint8_t v)
    {
        m_b.push_back(char(v));
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& f32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    Bytes& str(const std::string& s)
    {
        if (s.size() < 255)
            u8(uint8_t(s.size()));
        else if (s.size() < 0xFFFE)
            u8(0xFF).u16(uint16_t(s.size()));
        else
            u8(0xFF).u16(0xFFFF).u32(uint32_t(s.size()));
        m_b += s;
        return *this;
    }
    Bytes& raw(const std::string& s)
    {
        m_b += s;
        return *this;
    }
    const std::string& data() const { return m_b; }
    size_t size() const { return m_b.size(); }

private:
    std::string m_b;
};

}  // namespace testbytes

// Shared pieces of the network-layer tests: a fresh base directory, key
// directory and registry per test, a fresh dial-up service, archive bytes
// written by hand and a wait for the event loop.
#pragma once
#include "platform/str.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace nettest {

class NetTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CString Base() const;  // ends in "/"
    std::string Path(const char* pszName) const;

    QTemporaryDir m_dir;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

class Bytes
{
public:
    Bytes& u8(uint8_t v) { m_b.push_back(char(v)); return *this; }
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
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
        else
            u8(0xFF).u16(uint16_t(s.size()));
        m_b += s;
        return *this;
    }
    const std::string& data() const { return m_b; }
    size_t size() const { return m_b.size(); }

private:
    std::string m_b;
};

}  // namespace nettest

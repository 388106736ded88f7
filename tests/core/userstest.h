// Shared pieces of the user-account tests: a fresh base and users directory
// per test, message boxes answered and recorded, raw file access and a
// builder for expected archive bytes.
#pragma once
#include "platform/responder.h"
#include "platform/str.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>

namespace userstest {

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Permission bits of a file, -1 when missing.
int Mode(const std::string& path);

// Little-endian archive bytes, written out by hand.
class Bytes
{
public:
    Bytes& u8(uint8_t v) { m_b.push_back(char(v)); return *this; }
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& i32(int32_t v) { return u16(uint16_t(uint32_t(v) & 0xFFFF)).u16(uint16_t(uint32_t(v) >> 16)); }
    Bytes& str(const std::string& s)
    {
        u8(uint8_t(s.size()));  // the tests' strings are short
        m_b += s;
        return *this;
    }
    Bytes& raw(const std::string& s) { m_b += s; return *this; }
    const std::string& data() const { return m_b; }

private:
    std::string m_b;
};

class UsersTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Base() const { return m_base; }    // ends with "/"
    std::string Users() const { return m_users; }  // ends with "/"
    CString BaseC() const { return CString(m_base.c_str()); }
    CString UsersC() const { return CString(m_users.c_str()); }
    // The message-box texts asked so far.
    std::vector<std::string> Asked() const;

    QTemporaryDir m_dir;
    std::string m_base;
    std::string m_users;
    std::unique_ptr<CModalResponder> m_responder;
};

}  // namespace userstest

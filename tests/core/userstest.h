// Shared pieces of the user-account tests: a fresh base and users directory
// per test, message boxes answered and recorded, raw file access and a
// builder for expected archive bytes.
#pragma once
#include "support/bytes.h"
#include "platform/ui/responder.h"
#include "platform/base/str.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>

namespace userstest {

using testbytes::Bytes;
using testbytes::ReadBytes;
using testbytes::WriteBytes;
inline bool Exists(const std::string& path) { return testbytes::FileExists(path); }
inline int Mode(const std::string& path) { return testbytes::FileMode(path); }

class UsersTest : public ::testing::Test {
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

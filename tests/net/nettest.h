// Shared pieces of the network-layer tests: a fresh base directory, key
// directory and registry per test, a fresh dial-up service, archive bytes
// written by hand and a wait for the event loop.
#pragma once
#include "support/bytes.h"
#include "platform/base/str.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace nettest {

using testbytes::Bytes;
using testbytes::ReadBytes;
using testbytes::WriteBytes;
using testbytes::FileExists;

class NetTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CString Base() const;  // ends in "/"
    std::string Path(const char* pszName) const;

    // A phone-book entry of the dial-up stand-in, and a call on it that is
    // connected when this returns.
    static void AddEntry(const char* pszName, const char* pszNumber = "555-0100");
    static void ConnectEntry(const char* pszName);

    QTemporaryDir m_dir;
};



}  // namespace nettest

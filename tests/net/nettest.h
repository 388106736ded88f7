// Shared pieces of the network-layer tests: a fresh base directory, key
// directory and registry per test, a fresh dial-up service, archive bytes
// written by hand and a wait for the event loop.
#pragma once
#include "support/bytes.h"
#include "net/rasmanager.h"
#include "platform/base/str.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace nettest {

using testbytes::Bytes;
using testbytes::FileExists;
using testbytes::ReadBytes;
using testbytes::WriteBytes;

// The dial dialog as a test sets it, registered while alive; left unset it
// keeps the default (no dialog: 2).
struct CTestDialServices : IDialServices {
    std::function<DWORD(CRasEntryRec*, CWnd*)> run;

    CTestDialServices() { RegisterDialServices(this); }
    ~CTestDialServices() override { RegisterDialServices(nullptr); }
    CTestDialServices(const CTestDialServices&) = delete;
    CTestDialServices& operator=(const CTestDialServices&) = delete;

    DWORD RunDialDialog(CRasEntryRec* pEntry, CWnd* pParent) override
    {
        return run ? run(pEntry, pParent) : IDialServices::RunDialDialog(pEntry, pParent);
    }
};

class NetTest : public ::testing::Test {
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
    CTestDialServices m_dial;
};

}  // namespace nettest

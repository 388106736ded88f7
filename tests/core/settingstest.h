// Shared pieces of the settings tests: a fresh base directory per test, a
// message-box responder that records what was asked, raw file access and a
// builder for expected archive bytes.
#pragma once
#include "support/bytes.h"
#include "core/alerts.h"
#include "platform/ui/responder.h"
#include "platform/base/str.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace settingstest {

using testbytes::Bytes;
using testbytes::FileExists;
using testbytes::ReadBytes;
using testbytes::WriteBytes;

struct Alert {
    std::string text;
    UINT type;
};

// The message boxes asked since the test began (or since ClearAlerts).
std::vector<Alert> Alerts();
void ClearAlerts();

// Every test gets an empty base directory ($VELNARO_HOME) and configuration
// directory, and its message boxes answered and recorded.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Base() const { return m_base; }  // ends with "/"
    CString BaseC() const { return CString(m_base.c_str()); }

    QTemporaryDir m_dir;
    std::string m_base;
};

}  // namespace settingstest

class CArchive;

namespace settingstest {

// The bytes a store writes through an archive, and a load from given bytes
// (through a real file beside the test's base directory).
std::string StoreToBytes(const std::string& scratchPath, const std::function<void(CArchive&)>& store);
void LoadFromBytes(const std::string& scratchPath, const std::string& bytes,
                   const std::function<void(CArchive&)>& load);

// Expected archive forms of the records with their defaults.
void FontBytes(Bytes& b, int32_t size, int32_t weight, uint32_t colour, const std::string& face);
std::string DefaultGeneralBytes();
std::string DefaultMailBytes(const std::string& server);
std::string DefaultBrowserBytes(const std::string& homePage);
std::string DefaultHelperBytes();
std::string DefaultNewsBytes();

}  // namespace settingstest

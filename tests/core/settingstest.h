// Shared pieces of the settings tests: a fresh base directory per test, a
// message-box responder that records what was asked, raw file access and a
// builder for expected archive bytes.
#pragma once
#include "core/alerts.h"
#include "platform/responder.h"
#include "platform/str.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace settingstest {

struct Alert {
    std::string text;
    UINT type;
};

// The message boxes asked since the test began (or since ClearAlerts).
std::vector<Alert> Alerts();
void ClearAlerts();

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Little-endian archive bytes, written out by hand.
class Bytes
{
public:
    Bytes& u8(uint8_t v) { m_b.push_back(char(v)); return *this; }
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& str(const std::string& s)
    {
        if (s.size() < 255) {
            u8(uint8_t(s.size()));
        } else if (s.size() < 0xFFFE) {
            u8(0xFF).u16(uint16_t(s.size()));
        } else {
            u8(0xFF).u16(0xFFFF).u32(uint32_t(s.size()));
        }
        m_b += s;
        return *this;
    }
    Bytes& raw(const std::string& s) { m_b += s; return *this; }
    const std::string& data() const { return m_b; }

private:
    std::string m_b;
};

// Every test gets an empty base directory ($VELNARO_HOME) and configuration
// directory, and its message boxes answered and recorded.
class SettingsTest : public ::testing::Test
{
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
void LoadFromBytes(const std::string& scratchPath, const std::string& bytes, const std::function<void(CArchive&)>& load);

// Expected archive forms of the records with their defaults.
void FontBytes(Bytes& b, int32_t size, int32_t weight, uint32_t colour, const std::string& face);
std::string DefaultGeneralBytes();
std::string DefaultMailBytes(const std::string& server);
std::string DefaultBrowserBytes(const std::string& homePage);
std::string DefaultHelperBytes();
std::string DefaultNewsBytes();

}  // namespace settingstest

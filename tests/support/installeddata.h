// The installation's data folder of the test's own: a fresh directory that
// VELNARO_SHARE_DIR names for the object's life, put back as it was
// afterwards. Made after the program started, it holds only what the test
// puts there; the start already took its default data from the real one.
#pragma once
#include "tests/platform/tempdir.h"

#include <cstdlib>
#include <optional>
#include <string>

class CInstalledData {
public:
    CInstalledData()
    {
        if (const char* old = std::getenv("VELNARO_SHARE_DIR"))
            m_old = old;
        ::setenv("VELNARO_SHARE_DIR", m_dir.path().c_str(), 1);
    }
    ~CInstalledData()
    {
        if (m_old)
            ::setenv("VELNARO_SHARE_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("VELNARO_SHARE_DIR");
    }
    CInstalledData(const CInstalledData&) = delete;
    CInstalledData& operator=(const CInstalledData&) = delete;

    const std::string& path() const { return m_dir.path(); }
    std::string operator/(const std::string& name) const { return m_dir / name; }

private:
    TempDir m_dir;
    std::optional<std::string> m_old;
};

// A home of the test's own: a fresh directory that VELNARO_HOME names for
// the object's life. The variable is put back as it was afterwards, so a
// later test never finds a removed directory named there.
#pragma once
#include "tests/platform/tempdir.h"

#include <cstdlib>
#include <optional>
#include <string>

class CFreshHome {
public:
    CFreshHome()
    {
        if (const char* old = std::getenv("VELNARO_HOME"))
            m_old = old;
        ::setenv("VELNARO_HOME", m_dir.path().c_str(), 1);
    }
    ~CFreshHome()
    {
        if (m_old)
            ::setenv("VELNARO_HOME", m_old->c_str(), 1);
        else
            ::unsetenv("VELNARO_HOME");
    }
    CFreshHome(const CFreshHome&) = delete;
    CFreshHome& operator=(const CFreshHome&) = delete;

    bool isValid() const { return !m_dir.path().empty(); }
    const std::string& path() const { return m_dir.path(); }
    std::string operator/(const std::string& name) const { return m_dir / name; }

private:
    TempDir m_dir;
    std::optional<std::string> m_old;
};

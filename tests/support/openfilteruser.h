// A logged-in content-filter user whose lists refuse nothing, for the tests
// and benchmarks that open addresses without testing the filter itself.
#pragma once
#include "core/contentfilter.h"
#include "core/filteruser.h"

class COpenFilterUser : public IFilterUserAccess {
public:
    // Later: for callers whose window, once made, links the filter to the
    // user session's own login; they call Register() after it.
    enum Registration { Now, Later };

    explicit COpenFilterUser(Registration when = Now)
    {
        if (when == Now)
            Register();
    }
    ~COpenFilterUser() override
    {
        if (m_bRegistered)
            Unregister();
    }
    COpenFilterUser(const COpenFilterUser&) = delete;
    COpenFilterUser& operator=(const COpenFilterUser&) = delete;

    void Register()
    {
        ContentFilter().SetUserAccess(this);
        m_bRegistered = true;
    }
    // Leaves the filter without a user.
    void Unregister()
    {
        ContentFilter().SetUserAccess(nullptr);
        m_bRegistered = false;
    }

    BOOL GetFilterUser(CFilterUser& user) const override
    {
        if (!m_bLoggedIn)
            return FALSE;
        user = CFilterUser();
        return TRUE;
    }

    // Cleared, the user has logged out.
    bool m_bLoggedIn = true;

private:
    bool m_bRegistered = false;
};

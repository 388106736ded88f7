// What the content filter reads of the logged-in user. The user accounts
// code implements the access and registers it with the content filter.
#pragma once
#include "platform/base/wintypes.h"

struct CFilterUser {
    LONG m_nScreening = 4;  // CRating 0..4
    BOOL m_bFilterOn = FALSE;
    LONG m_nLabelThreshold = 1;  // highest label caution digit still shown
};

class IFilterUserAccess {
public:
    virtual ~IFilterUserAccess() = default;
    // FALSE when no user is logged in.
    virtual BOOL GetFilterUser(CFilterUser& user) const = 0;
};

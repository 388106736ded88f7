// An administrator logged in, for the object's life: what only an
// administrator may do (rating locations, setting up users) is open.
#pragma once
#include "core/appservices.h"

class CLoggedInAdministrator : public IUserServices {
public:
    CLoggedInAdministrator() { RegisterUserServices(this); }
    ~CLoggedInAdministrator() override { RegisterUserServices(nullptr); }
    CLoggedInAdministrator(const CLoggedInAdministrator&) = delete;
    CLoggedInAdministrator& operator=(const CLoggedInAdministrator&) = delete;

    BOOL IsAdministrator() override { return TRUE; }
};

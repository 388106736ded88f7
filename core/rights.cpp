#include "core/rights.h"

#include "core/appservices.h"
#include "core/usersession.h"

BOOL CanChangeInstallation() { return UserServices().IsAdministrator() || UserSession().IsFirstStartAccount(); }

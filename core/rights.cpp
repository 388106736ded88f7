/*
 * Asks the user services anew on each call; either answer suffices.
 */
#include "core/rights.h"

#include "core/appservices.h"

BOOL CanChangeInstallation() { return UserServices().IsAdministrator() || UserServices().IsFirstStartAccount(); }

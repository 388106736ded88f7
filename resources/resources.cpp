/*
 * Gathers the Qt resource file and the separate string, menu and dialog registrations behind one
 * function, which runs them in a fixed order.
 */
#include "resources/resources.h"

#include <QtGlobal>

void RegisterVelnaroStrings();
void RegisterVelnaroMenus();
void RegisterSceneDialogs();
void RegisterNetDialogs();
void RegisterVelnaroUserDialogs();
void RegisterTelnetDialogs();
void RegisterFtpDialogs();
void RegisterAddrBookDialogs();
void RegisterMailDialogs();
void RegisterMailWindowResources();
void RegisterCoreDialogs();
void RegisterBrowserDialogs();
void RegisterMessageWindowResources();
void RegisterNewsDialogs();

// Q_INIT_RESOURCE must be used outside any namespace, hence this global function. It also keeps
// the resources from being dropped when they are linked from a static library.
static void InitQtResources() { Q_INIT_RESOURCE(velnaro); }

void RegisterVelnaroResources()
{
    InitQtResources();
    RegisterVelnaroStrings();
    RegisterVelnaroMenus();
    RegisterSceneDialogs();
    RegisterNetDialogs();
    RegisterVelnaroUserDialogs();
    RegisterTelnetDialogs();
    RegisterFtpDialogs();
    RegisterAddrBookDialogs();
    RegisterMailDialogs();
    RegisterMailWindowResources();
    RegisterCoreDialogs();
    RegisterBrowserDialogs();
    RegisterMessageWindowResources();
    RegisterNewsDialogs();
}

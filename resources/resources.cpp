#include "resources/resources.h"

#include <QtGlobal>

void RegisterVelnaroStrings();
void RegisterVelnaroMenus();

static void InitQtResources()
{
    Q_INIT_RESOURCE(velnaro);
}

void RegisterVelnaroResources()
{
    InitQtResources();
    RegisterVelnaroStrings();
    RegisterVelnaroMenus();
}

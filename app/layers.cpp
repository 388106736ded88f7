#include "app/layers.h"

#include "browser/browserwiring.h"
#include "core/usersession.h"
#include "ftp/ftpframe.h"
#include "mail/mailwiring.h"
#include "net/netservices.h"
#include "news/newswiring.h"
#include "resources/resources.h"
#include "scene/scenewiring.h"
#include "telnet/telnetframe.h"

const std::vector<LayerRegistration>& VelnaroLayers()
{
    // Each layer registers what the application core reaches through it.
    static const std::vector<LayerRegistration> s_layers = {
        {"resources", RegisterVelnaroResources},
        {"network", RegisterNetServices},
        {"scene", RegisterSceneLayer},
        {"browser", RegisterBrowserLayer},
        {"mail", RegisterMailLayer},
        {"news", RegisterNewsLayer},
        {"telnet", RegisterTelnetLayer},
        {"ftp", RegisterFtpLayer},
        {"user session", RegisterUserSession},
    };
    return s_layers;
}

void RegisterVelnaroLayers()
{
    for (const LayerRegistration& layer : VelnaroLayers())
        layer.pfnRegister();
}

/*
 * Keeps one ordered table of named registration functions and runs it from top to bottom, so a
 * layer joins start-up by its row alone.
 */
#include "app/layers.h"

#include "browser/browserwiring.h"
#include "core/corewiring.h"
#include "ftp/ftpwiring.h"
#include "mail/mailwiring.h"
#include "net/netwiring.h"
#include "news/newswiring.h"
#include "resources/resources.h"
#include "scene/scenewiring.h"
#include "telnet/telnetwiring.h"

const std::vector<LayerRegistration>& VelnaroLayers()
{
    // Each layer registers what the application core reaches through it.
    static const std::vector<LayerRegistration> s_layers = {
        {"resources", RegisterVelnaroResources}, {"network", RegisterNetLayer}, {"scene", RegisterSceneLayer},
        {"browser", RegisterBrowserLayer},       {"mail", RegisterMailLayer},   {"news", RegisterNewsLayer},
        {"telnet", RegisterTelnetLayer},         {"ftp", RegisterFtpLayer},     {"core", RegisterCoreLayer},
    };
    // Built on the first call and kept until exit, so callers may hold the reference.
    return s_layers;
}

void RegisterVelnaroLayers()
{
    // No record is kept of an earlier pass: calling this twice runs each function twice.
    for (const LayerRegistration& layer : VelnaroLayers())
        layer.pfnRegister();
}

#include "browser/navigate.h"
#include "core/usersession.h"
#include "core/velnaroapp.h"
#include "ftp/ftpframe.h"
#include "mail/mailwiring.h"
#include "net/netservices.h"
#include "news/newswiring.h"
#include "platform/ui/app.h"
#include "platform/draw/look.h"
#include "resources/resources.h"
#include "scene/scenewiring.h"
#include "telnet/telnetframe.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    ApplyClassicLook();
    RegisterVelnaroResources();
    // Each layer registers what the application core reaches through it.
    RegisterNetServices();
    RegisterSceneLayer();
    RegisterBrowserNavigation();
    RegisterMailLayer();
    RegisterNewsLayer();
    RegisterTelnetLayer();
    RegisterFtpLayer();
    RegisterUserSession();
    // The application object is the static theApp.
    if (AfxGetApp() != &theApp)
        return 1;
    return AfxWinMain(argc, argv);
}

#include "core/velnaroapp.h"
#include "platform/app.h"
#include "platform/look.h"
#include "resources/resources.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    ApplyClassicLook();
    RegisterVelnaroResources();
    // The application object is the static theApp.
    if (AfxGetApp() != &theApp)
        return 1;
    return AfxWinMain(argc, argv);
}

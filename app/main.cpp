#include "app/layers.h"
#include "core/velnaroapp.h"
#include "platform/draw/look.h"
#include "platform/system/process.h"
#include "platform/ui/app.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Started again by the restart command: the old process writes and
    // closes its files before this one opens any.
    WaitForRestartedProcess(argc, argv);
    QApplication qapp(argc, argv);
    ApplyClassicLook();
    RegisterVelnaroLayers();
    // The application object is the static theApp.
    if (AfxGetApp() != &theApp)
        return 1;
    return AfxWinMain(argc, argv);
}

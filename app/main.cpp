#include "app/layers.h"
#include "core/velnaroapp.h"
#include "platform/draw/look.h"
#include "platform/ui/app.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    ApplyClassicLook();
    RegisterVelnaroLayers();
    // The application object is the static theApp.
    if (AfxGetApp() != &theApp)
        return 1;
    return AfxWinMain(argc, argv);
}

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle("Velnaro");
    frame.resize(747, 560);
    frame.show();
    return app.exec();
}

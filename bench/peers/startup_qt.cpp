// The start-up benchmark's yardstick: a Qt main window in a program that
// links Qt Widgets alone, as any small Qt program would, so its start pays
// for no library of ours. Started by bench_startup as
//   bench_startup_qt --start=qt         (a bare main window)
//   bench_startup_qt --start=qt-menus   (with menus, tool bar and status text)
// and ended as soon as its event loop has run once with the window up.
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

void EndAfterFirstTurn()
{
    QTimer::singleShot(0, [] {
        std::fflush(nullptr);
        ::_exit(0);
    });
}

int StartBareQt(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Peer");
    w.resize(640, 480);
    w.show();
    EndAfterFirstTurn();
    return app.exec();
}

// A main window with what a real one carries: a menu bar, a tool bar and a
// status bar with text. Not the target's yardstick (the bare window is), but
// it shows how much of the difference is Qt's own cost of such a window.
int StartQtWithMenus(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Peer");
    for (const char* title : {"&File", "&Edit", "&View", "&Go", "&Tools", "&Help"}) {
        QMenu* menu = w.menuBar()->addMenu(title);
        for (const char* item : {"&Open...", "&Save", "&Close", "E&xit"})
            menu->addAction(item);
    }
    QToolBar* bar = w.addToolBar("Main");
    for (const char* item : {"Back", "Forward", "Stop", "Home", "Search", "Mail", "News", "Print"})
        bar->addAction(item);
    w.statusBar()->showMessage("Ready");
    w.resize(640, 480);
    w.show();
    EndAfterFirstTurn();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--start=qt") == 0)
            return StartBareQt(argc, argv);
        if (std::strcmp(argv[i], "--start=qt-menus") == 0)
            return StartQtWithMenus(argc, argv);
    }
    std::fprintf(stderr, "usage: bench_startup_qt --start=qt|qt-menus\n");
    return 2;
}

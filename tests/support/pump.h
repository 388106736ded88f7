// Runs Qt's event loop at the outermost level until a condition holds, as the
// application's main loop would. The bound only keeps a broken test from
// hanging; no test asserts on time.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

template <class Cond> bool RunEventsUntil(Cond cond, int boundMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // so a wait for events never outlasts the bound check
    wake.start(20);
    while (!cond()) {
        if (clock.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline void RunEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    RunEventsUntil([&] { return clock.elapsed() >= ms; });
}

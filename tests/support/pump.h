// Runs Qt's event loop at the outermost level until a condition holds, as the
// application's main loop would. The bound only keeps a broken test from
// hanging; no test asserts on time.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// A bound is what the wait takes on a quiet machine, with room to spare; on a
// machine loaded with other work (the suite run beside a build, many tests at
// once) the same work takes several times as long, and a wait for what does
// happen must not give up then. So each bound is stretched by this much: it
// still ends a test whose condition never comes, well inside the test's own
// time limit.
constexpr int kLoadedMachineFactor = 4;

template <class Cond> bool RunEventsUntil(Cond cond, int boundMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // so a wait for events never outlasts the bound check
    wake.start(20);
    const qint64 bound = qint64(boundMs) * kLoadedMachineFactor;
    while (!cond()) {
        if (clock.elapsed() > bound)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A wait that must end before a bound of the program's own, to show the
// program did not sit that bound out: stretching it would let the very wait
// it rules out pass, so its bound is taken as it is. Keep such a bound well
// below the program's, with room for a loaded machine.
template <class Cond> bool RunEventsWithin(Cond cond, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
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

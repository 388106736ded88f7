// Figures for the notes of a test or a benchmark, never asserted as times:
// the longest time the event loop went without turning (a timer asks to run
// every two milliseconds and the longest gap between its runs is kept), and
// the process's peak memory; and the turns of the loop, which a test may ask
// to have come round while something ran.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>

class CStallMeter {
public:
    CStallMeter()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 nNow = m_clock.elapsed();
            m_nLongest = std::max(m_nLongest, nNow - m_nLast);
            m_nLast = nNow;
        });
        m_timer.start(2);
    }
    qint64 LongestMs() const { return m_nLongest; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_nLast = 0;
    qint64 m_nLongest = 0;
};

// The most memory the process has held so far, in megabytes.
inline long PeakMemoryMB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Turns of the event loop while something runs: a timer of no interval
// counts each time the loop comes round to it.
class CLoopTurns {
public:
    CLoopTurns()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_nTurns; });
        m_timer.start(0);
    }
    long Turns() const { return m_nTurns; }

private:
    QTimer m_timer;
    long m_nTurns = 0;
};

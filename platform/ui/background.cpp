#include "platform/ui/background.h"
#include "platform/ui/messages.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

// What the thread shares with the object that started it: the end is told
// only while the object still waits for it.
struct CBackgroundWork::Shared {
    std::atomic<bool> running{false};
    std::atomic<bool> cancelled{false};
};

struct CBackgroundWork::Runner {
    std::thread thread;
};

namespace {
// The ends are posted to this object; once the application has ended it is
// gone, and nothing is posted any more.
std::mutex g_contextLock;
QObject* g_context = nullptr;

class CEndContext : public QObject {
public:
    explicit CEndContext(QObject* parent) : QObject(parent)
    {
        std::lock_guard lock(g_contextLock);
        g_context = this;
    }
    ~CEndContext() override
    {
        std::lock_guard lock(g_contextLock);
        if (g_context == this)
            g_context = nullptr;
    }
};

bool EnsureContext()
{
    static QPointer<QObject> s_context;
    if (!s_context && QCoreApplication::instance())
        s_context = new CEndContext(QCoreApplication::instance());
    return s_context != nullptr;
}
}  // namespace

CBackgroundWork::CBackgroundWork() = default;

CBackgroundWork::~CBackgroundWork() { Cancel(); }

void CBackgroundWork::Cancel()
{
    if (m_shared) {
        m_shared->cancelled = true;
        m_shared->running = false;
        m_shared.reset();
    }
    if (m_pRunner && m_pRunner->thread.joinable())
        m_pRunner->thread.join();
    m_pRunner.reset();
}

BOOL CBackgroundWork::IsRunning() const { return m_shared && m_shared->running; }

BOOL CBackgroundWork::Start(std::function<void()> work, std::function<void()> done)
{
    Cancel();
    if (!EnsureContext())
        return FALSE;
    auto shared = std::make_shared<Shared>();
    shared->running = true;
    auto pRunner = std::make_unique<Runner>();
    try {
        pRunner->thread = std::thread([shared, work = std::move(work), done = std::move(done)]() mutable {
            work();
            std::lock_guard lock(g_contextLock);
            if (!g_context)
                return;
            // The call runs on the context's thread, the user-interface one;
            // an object that stopped waiting meanwhile is not told.
            QMetaObject::invokeMethod(
                g_context,
                [shared, done = std::move(done)] {
                    if (shared->cancelled)
                        return;
                    shared->running = false;
                    done();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return FALSE;
    }
    m_pRunner = std::move(pRunner);
    m_shared = std::move(shared);
    return TRUE;
}

void RunWhileRepainting(const std::function<void()>& work)
{
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    struct Shared {
        std::atomic<bool> bDone{false};
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    QObject waker;  // lives until the thread has been joined
    std::thread worker;
    try {
        worker = std::thread([&work, &waker, shared] {
            try {
                work();
            } catch (...) {
                shared->error = std::current_exception();
            }
            shared->bDone = true;
            // Wakes the loop below at once instead of at its next timer.
            QMetaObject::invokeMethod(
                &waker, [] {}, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        work();
        return;
    }
    {
        CMessagePumpSuspension hold;
        CNestedWait wait;  // a window's close waits for the work's end
        QTimer wake;       // the loop looks again at least this often
        wake.start(20);
        while (!shared->bDone)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    if (shared->error)
        std::rethrow_exception(shared->error);
}

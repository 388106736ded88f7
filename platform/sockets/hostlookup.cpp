#include "platform/sockets/hostlookup.h"
#include "platform/sockets/winsock.h"
#include "platform/draw/qtstr_p.h"
#include <QCoreApplication>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <system_error>
#include <thread>

namespace {

// Enough workers that one slow name server does not hold up every look-up,
// few enough that a page naming many hosts cannot start a thread for each.
constexpr int kMaxWorkers = 8;

struct LookupJob {
    uintptr_t id = 0;
    HostAnswerFn done = nullptr;
    bool byAddr = false;
    std::string name;   // as the caller gave it, for the answer
    std::string query;  // its ASCII form, for the resolver
    in_addr addr{};
};

// What the workers share with the user-interface thread. The workers hold it
// by shared pointer, so it outlives the application and this file's statics.
struct LookupQueue {
    std::mutex mu;
    std::deque<LookupJob> jobs;
    int workers = 0;
    QObject* context = nullptr;  // null once the application's context is gone
};

std::shared_ptr<LookupQueue>& Queue()
{
    static auto queue = std::make_shared<LookupQueue>();
    return queue;
}

// Answers are delivered through this object on the user-interface thread;
// once it is destroyed (the application ends) no answer is posted to it.
class CLookupContext : public QObject {
public:
    CLookupContext(std::shared_ptr<LookupQueue> queue, QObject* parent) : QObject(parent), m_queue(std::move(queue))
    {
        std::lock_guard lock(m_queue->mu);
        m_queue->context = this;
    }
    ~CLookupContext() override
    {
        std::lock_guard lock(m_queue->mu);
        if (m_queue->context == this)
            m_queue->context = nullptr;
    }

private:
    std::shared_ptr<LookupQueue> m_queue;
};

QObject* Context()
{
    static QPointer<QObject> context;
    if (!context && QCoreApplication::instance())
        context = new CLookupContext(Queue(), QCoreApplication::instance());
    return context;
}

HostAnswer ResolveName(const std::string& name, const std::string& query)
{
    HostAnswer answer;
    answer.name = name;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(query.c_str(), nullptr, &hints, &list);
    switch (rc) {
    case 0:
        for (const addrinfo* p = list; p; p = p->ai_next)
            if (p->ai_family == AF_INET && p->ai_addrlen >= sizeof(sockaddr_in))
                answer.addrs.push_back(reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr);
        ::freeaddrinfo(list);
        if (answer.addrs.empty())
            answer.error = WSANO_DATA;
        break;
    case EAI_NONAME:
    case EAI_FAIL: answer.error = WSAHOST_NOT_FOUND; break;
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        answer.error = WSANO_DATA;  // the name is known but has no IPv4 address
        break;
    default: answer.error = WSATRY_AGAIN; break;
    }
    return answer;
}

HostAnswer ResolveAddr(in_addr addr)
{
    HostAnswer answer;
    answer.addrs.push_back(addr);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = addr;
    char host[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) ==
        0)
        answer.name = host;
    else
        answer.error = WSANO_DATA;  // no name for the address
    return answer;
}

// Posts under the queue's lock, so the context cannot be destroyed between
// the check and the post (its destructor takes the same lock, and the posted
// call dies with it if it is destroyed before the call runs).
void Deliver(LookupQueue& queue, uintptr_t id, HostAnswerFn done, HostAnswer answer)
{
    std::lock_guard lock(queue.mu);
    if (queue.context)
        QMetaObject::invokeMethod(
            queue.context, [id, done, answer = std::move(answer)] { done(id, answer); }, Qt::QueuedConnection);
}

// A worker takes jobs until none is left, then ends.
void Work(std::shared_ptr<LookupQueue> queue)
{
    for (;;) {
        LookupJob job;
        {
            std::lock_guard lock(queue->mu);
            if (queue->jobs.empty()) {
                --queue->workers;
                return;
            }
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
        }
        HostAnswer answer = job.byAddr ? ResolveAddr(job.addr) : ResolveName(job.name, job.query);
        Deliver(*queue, job.id, job.done, std::move(answer));
    }
}

bool Enqueue(LookupJob job)
{
    if (!Context())
        return false;
    std::shared_ptr<LookupQueue> queue = Queue();
    std::lock_guard lock(queue->mu);
    queue->jobs.push_back(std::move(job));
    if (queue->workers >= kMaxWorkers)
        return true;  // the first worker to finish takes it
    try {
        std::thread(Work, queue).detach();
        ++queue->workers;
    } catch (const std::system_error&) {
        if (queue->workers == 0) {
            queue->jobs.pop_back();
            return false;
        }
    }
    return true;
}

}  // namespace

bool QueueHostLookup(uintptr_t id, const std::string& name, HostAnswerFn done)
{
    LookupJob job;
    job.id = id;
    job.done = done;
    job.name = name;
    job.query = name;
    // An international name goes to the resolver in its ASCII form; a name
    // that has none cannot exist.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        QByteArray ascii = QUrl::toAce(ToQString(std::string_view(name)));
        if (ascii.isEmpty()) {
            HostAnswer answer;
            answer.error = WSAHOST_NOT_FOUND;
            return PostHostAnswer(id, std::move(answer), done);
        }
        job.query = ascii.toStdString();
    }
    return Enqueue(std::move(job));
}

bool QueueHostAddrLookup(uintptr_t id, in_addr addr, HostAnswerFn done)
{
    LookupJob job;
    job.id = id;
    job.done = done;
    job.byAddr = true;
    job.addr = addr;
    return Enqueue(std::move(job));
}

bool PostHostAnswer(uintptr_t id, HostAnswer answer, HostAnswerFn done)
{
    QObject* context = Context();
    if (!context)
        return false;
    QMetaObject::invokeMethod(
        context, [id, done, answer = std::move(answer)] { done(id, answer); }, Qt::QueuedConnection);
    return true;
}

void DropHostLookup(uintptr_t id)
{
    std::shared_ptr<LookupQueue> queue = Queue();
    std::lock_guard lock(queue->mu);
    auto it = std::find_if(queue->jobs.begin(), queue->jobs.end(), [id](const LookupJob& j) { return j.id == id; });
    if (it != queue->jobs.end())
        queue->jobs.erase(it);
}

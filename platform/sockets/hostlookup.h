// Host look-ups for the asynchronous look-up calls: the resolver blocks, so it
// runs on a few worker threads, and each answer is handed back on the
// user-interface thread at a later turn of the event loop.
#pragma once
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <vector>

struct HostAnswer {
    int error = 0;  // a WSA error number, 0 on success
    std::string name;
    std::vector<in_addr> addrs;
};
using HostAnswerFn = void (*)(uintptr_t id, const HostAnswer& answer);

// Each returns FALSE when no application runs or no worker can start; then
// nothing is delivered. An answer arrives only while the application lives.
bool QueueHostLookup(uintptr_t id, const std::string& name, HostAnswerFn done);
bool QueueHostAddrLookup(uintptr_t id, in_addr addr, HostAnswerFn done);
// An answer already known, delivered like the others.
bool PostHostAnswer(uintptr_t id, HostAnswer answer, HostAnswerFn done);
// Forgets a look-up that has not started yet (an answer that comes anyway
// must find its request gone).
void DropHostLookup(uintptr_t id);

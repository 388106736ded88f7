/*
 * Holds the one list of slots as a function-local static, so it exists whichever static
 * initializer registers first.
 */
#include "platform/base/registered.h"

namespace {
std::vector<RegisteredSlot>& Slots()
{
    static std::vector<RegisteredSlot> slots;
    return slots;
}
}  // namespace

const std::vector<RegisteredSlot>& RegisteredSlots() { return Slots(); }

bool ListRegisteredSlot(const RegisteredSlot& slot)
{
    Slots().push_back(slot);
    return true;
}

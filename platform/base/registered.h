// The way a layer reaches a higher one: one registered object per interface,
// set at start-up by the higher layer's registration, and the interface's
// own defaults until then.
#pragma once
#include <typeinfo>
#include <vector>

// Every interface slot the program holds, listed as the program starts (one
// per interface that any part of it reaches through Registered), so that a
// check can tell which of them a start left empty.
struct RegisteredSlot {
    const std::type_info* pInterface;  // of a pointer to the interface
    const std::type_info* pTag;        // of a pointer to the tag
    bool (*pfnFilled)();
};
const std::vector<RegisteredSlot>& RegisteredSlots();
bool ListRegisteredSlot(const RegisteredSlot& slot);

template <class T, class Tag> struct RegisteredSlotListing;

// A second interface of one type (the scenes' own trace sink beside the
// program's) takes a tag of its own.
template <class T, class Tag = T> T*& Registered()
{
    static T* s_pRegistered = nullptr;
    (void)RegisteredSlotListing<T, Tag>::s_bListed;
    return s_pRegistered;
}

template <class T, class Tag> struct RegisteredSlotListing {
    static inline const bool s_bListed =
        ListRegisteredSlot({&typeid(T*), &typeid(Tag*), [] { return Registered<T, Tag>() != nullptr; }});
};

template <class T, class Tag = T> T& RegisteredOrDefault()
{
    static T s_defaults;
    return Registered<T, Tag>() ? *Registered<T, Tag>() : s_defaults;
}

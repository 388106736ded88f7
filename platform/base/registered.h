// The way a layer reaches a higher one: one registered object per interface,
// set at start-up by the higher layer's registration, and the interface's
// own defaults until then.
#pragma once

// A second interface of one type (the scenes' own trace sink beside the
// program's) takes a tag of its own.
template <class T, class Tag = T> T*& Registered()
{
    static T* s_pRegistered = nullptr;
    return s_pRegistered;
}

template <class T, class Tag = T> T& RegisteredOrDefault()
{
    static T s_defaults;
    return Registered<T, Tag>() ? *Registered<T, Tag>() : s_defaults;
}

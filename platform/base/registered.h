// The way a layer reaches a higher one: one registered object per interface,
// set at start-up by the higher layer's registration, and the interface's
// own defaults until then.
#pragma once

template <class T> T*& Registered()
{
    static T* s_pRegistered = nullptr;
    return s_pRegistered;
}

template <class T> T& RegisteredOrDefault()
{
    static T s_defaults;
    return Registered<T>() ? *Registered<T>() : s_defaults;
}

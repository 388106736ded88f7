/*
 * Registration and lookup share one slot, kept by the registered.h templates.
 */
#include "net/parser.h"

#include "platform/base/registered.h"

IHeaderDisposer& HeaderDisposer() { return RegisteredOrDefault<IHeaderDisposer>(); }

void RegisterHeaderDisposer(IHeaderDisposer* pDisposer) { Registered<IHeaderDisposer>() = pDisposer; }

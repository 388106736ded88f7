#include "net/parser.h"

namespace {
IHeaderDisposer*& RegisteredDisposer()
{
    static IHeaderDisposer* s_pDisposer = nullptr;
    return s_pDisposer;
}
}  // namespace

IHeaderDisposer& HeaderDisposer()
{
    static IHeaderDisposer s_plain;
    return RegisteredDisposer() ? *RegisteredDisposer() : s_plain;
}

void RegisterHeaderDisposer(IHeaderDisposer* pDisposer) { RegisteredDisposer() = pDisposer; }

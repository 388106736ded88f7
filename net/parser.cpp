#include "net/parser.h"

namespace {
CHeaderDisposer*& RegisteredDisposer()
{
    static CHeaderDisposer* s_pDisposer = nullptr;
    return s_pDisposer;
}
}  // namespace

CHeaderDisposer& HeaderDisposer()
{
    static CHeaderDisposer s_plain;
    return RegisteredDisposer() ? *RegisteredDisposer() : s_plain;
}

void RegisterHeaderDisposer(CHeaderDisposer* pDisposer) { RegisteredDisposer() = pDisposer; }

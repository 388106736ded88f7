// The global atom table. Texts of any length are kept (the hand-off between
// instances carries whole command lines); lookup ignores letter case, as on
// Windows; each add counts a reference.
#pragma once
#include "platform/base/str.h"

ATOM GlobalAddAtom(LPCTSTR lpString);
ATOM GlobalFindAtom(LPCTSTR lpString);
// Copies at most nSize - 1 bytes and a terminator; returns the bytes copied.
UINT GlobalGetAtomName(ATOM nAtom, LPTSTR lpBuffer, int nSize);
// The whole text; empty for an unknown atom.
CString GlobalGetAtomText(ATOM nAtom);
// 0 when the atom is gone (or was unknown), else the atom.
ATOM GlobalDeleteAtom(ATOM nAtom);

// The sign-up commands' entry points and the installation-defaults writer.
#pragma once
#include "html/macrotag.h"

// Writes a key of "velnaro.ini" in the base directory, in section
// "Defaults" when strSection is empty.
BOOL WriteDefaultsKey(const CString& strSection, const CString& strKey, const CString& strValue);

void RunProvider(Element_VELNARO& step);
void RunDialer(Element_VELNARO& step);
void RunUserInfo(Element_VELNARO& step);
void RunProfile(Element_VELNARO& step);

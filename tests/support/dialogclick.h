// A dialog's push button clicked: the dialog hears BN_CLICKED from the
// button's own window, as it does when the user clicks it.
#pragma once
#include "platform/ui/wnd.h"

#include <gtest/gtest.h>

inline void ClickButton(CWnd* pDialog, UINT nID)
{
    CWnd* pButton = pDialog->GetDlgItem(int(nID));
    ASSERT_NE(pButton, nullptr) << nID;
    pDialog->SendMessage(WM_COMMAND, MAKELONG(nID, BN_CLICKED), reinterpret_cast<LPARAM>(pButton->m_hWnd));
}

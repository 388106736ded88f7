/*
 * Finds handlers for messages and commands in static tables that are chained from a class to its
 * base, and runs them. CCmdUI uses the same routing to ask a target how a command's menu item or
 * control should look, and writes the answer to that item. A nesting count shared by the whole
 * program manages the wait cursor.
 */
#include "platform/ui/cmdtarget.h"

#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

#include <QApplication>
#include <QCursor>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root of the chain: an entry without a function ends a table, and the null base ends the
    // walk.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr, 0}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT nCode, UINT nID) const
{
    // The most derived table is searched first, so its entry wins over one of a base class.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            // An entry with pnMessage gets its number at run time. While that is still 0 it must
            // not match message 0.
            UINT msg = e->pnMessage ? *e->pnMessage : e->nMessage;
            if (msg != message || (e->pnMessage && message == 0))
                continue;
            if (message == WM_NOTIFY && (e->nCode != nCode || nID < e->nID || nID > e->nLastID))
                continue;
            return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != WM_COMMAND || e->nCode != UINT(nCode) || nID < e->nID || nID > e->nLastID)
                continue;
            // With pHandlerInfo the call only looks up: the handler is reported and not run.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pEntry = e;
                return TRUE;
            }
            if (nCode == CN_UPDATE_COMMAND_UI) {
                auto* ui = static_cast<CCmdUI*>(pExtra);
                // Cleared before the call, so routing goes on only if the handler sets it again.
                ui->m_bContinueRouting = FALSE;
                e->pfn(this, nID, 0, 0, pExtra);
                return !ui->m_bContinueRouting;
            }
            LRESULT r = e->pfn(this, nID, 0, 0, pExtra);
            if (e->nSig == 1 && !r)
                continue;  // ON_COMMAND_EX declined: keep looking
            return TRUE;
        }
    }
    return FALSE;
}

namespace {
// Qt stacks override cursors, so only the outermost pair pushes and pops one: after two begins,
// the first end changes nothing.
int g_waitCount = 0;
}

void CCmdTarget::BeginWaitCursor()
{
    if (g_waitCount++ == 0)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CCmdTarget::EndWaitCursor()
{
    if (g_waitCount > 0 && --g_waitCount == 0)
        QApplication::restoreOverrideCursor();
}

void CCmdTarget::RestoreWaitCursor()
{
    // Puts the cursor back during a wait if something removed it, without pushing a second one.
    if (g_waitCount > 0 && !QApplication::overrideCursor())
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    // Tells DoUpdate that the handler decided about enabling, whichever way.
    m_bEnableChanged = TRUE;
    if (m_pMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    else if (m_pOther)
        m_pOther->EnableWindow(bOn);
}

void CCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    if (m_pMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    else if (m_pOther)
        m_pOther->SendMessage(0x00F1 /* BM_SETCHECK */, WPARAM(nCheck));
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (m_pMenu) {
        CString old;
        m_pMenu->GetMenuString(m_nIndex, old, MF_BYPOSITION);
        // ModifyMenu sets text and flags together, so the grey and check state are read first and
        // passed on.
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                            m_nID, lpszText);
    } else if (m_pOther) {
        m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    if (!pTarget)
        return FALSE;
    m_bEnableChanged = FALSE;
    BOOL result = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // If the handler left enabling alone, the item is enabled exactly when the target has a
    // handler for the command. The query passes info, so the command itself does not run.
    if (bDisableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        BOOL handler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(handler);
    }
    return result;
}

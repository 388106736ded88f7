/*
 * Carries a click on a page region to its effect. An image link builds its target and passes it
 * through the registered navigator, while an image button hands the point to its form; the base
 * action does nothing.
 */
#include "scene/clickaction.h"
#include "platform/base/registered.h"
#include "platform/base/str.h"
#include <cstring>

namespace {}  // namespace

IPageNavigator& PageNavigator() { return RegisteredOrDefault<IPageNavigator>(); }

void RegisterPageNavigator(IPageNavigator* pNavigator) { Registered<IPageNavigator>() = pNavigator; }

int RetrieveAndShowDocument(LPCTSTR address, int mode, int flag)
{
    return PageNavigator().RetrieveAndShowDocument(address, mode, flag);
}

CClickAction::CClickAction(const RECT& rect, int32_t owner) : m_rect(rect), m_nOwner(owner) {}
CClickAction::~CClickAction() = default;
int CClickAction::Click(POINT) { return 0; }
LPCTSTR CClickAction::GetStatusText() { return nullptr; }

CIsmapClickAction::CIsmapClickAction(const RECT& rect, LPCTSTR address, int32_t owner) : CClickAction(rect, owner)
{
    if (address) {
        const size_t n = std::strlen(address);
        // The action owns this copy, terminator included, so the caller's string may go away after
        // construction.
        m_pszAddress = new char[n + 1];
        std::memcpy(m_pszAddress, address, n + 1);
    }
}

CIsmapClickAction::~CIsmapClickAction() { delete[] m_pszAddress; }

int CIsmapClickAction::Click(POINT point)
{
    CString target = m_pszAddress ? m_pszAddress : "";
    // The flag is read at click time, so it can be set after construction. A click at (12, 34)
    // appends "?12,34"; a null address counts as empty.
    if (m_dwFlags & ServerSideMap)
        target.Format("%s?%d,%d", m_pszAddress ? m_pszAddress : "", int(point.x), int(point.y));
    return RetrieveAndShowDocument(target, 3, 1);
}

CImageSubmitClickAction::CImageSubmitClickAction(const RECT& rect, IClickForm* form, int32_t owner)
    : CClickAction(rect, owner), m_pForm(form)
{}

int CImageSubmitClickAction::Click(POINT point)
{
    if (m_pForm)
        m_pForm->SubmitAt(int(point.x), int(point.y));
    return 0;
}

/*
 * Finds the objects that message windows talk to. The poster and the opener sit in one registered
 * slot per interface, replaced by the next registration, while an owner is looked up from its
 * window handle.
 */
#include "mail/msgowner.h"

#include "platform/base/registered.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wndtable.h"

void RegisterNewsFollowUpPoster(INewsFollowUpPoster* pPoster) { Registered<INewsFollowUpPoster>() = pPoster; }
INewsFollowUpPoster* NewsFollowUpPoster() { return Registered<INewsFollowUpPoster>(); }

IMessageWindowOwner* MessageWindowOwner(HWND hWnd)
{
    if (hWnd == nullptr || !IsWindow(hWnd))
        return nullptr;
    // Gives null as well for a window without a permanent CWnd object or whose class lacks the
    // interface.
    return dynamic_cast<IMessageWindowOwner*>(CWnd::FromHandlePermanent(hWnd));
}

IMessageWindowOpener& MessageWindowOpener() { return RegisteredOrDefault<IMessageWindowOpener>(); }

void RegisterMessageWindowOpener(IMessageWindowOpener* pOpener) { Registered<IMessageWindowOpener>() = pOpener; }

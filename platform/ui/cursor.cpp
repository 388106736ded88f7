/*
 * Turns cursor handles into Qt cursor shapes. A handle is just the number of a standard shape, and
 * the program's cursor resources are a table from their ids to such numbers. SetCursor remembers
 * the handle, sets its shape on the widget that has the mouse and marks that widget, so that
 * ResetWidgetCursor can take the shape off again.
 */
#include "platform/ui/cursor.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>

namespace {

HCURSOR g_hCurrent = nullptr;

std::map<UINT, UINT>& CursorResources()
{
    static std::map<UINT, UINT> table;
    return table;
}

// The number is stored in the pointer itself, so a handle must never be dereferenced.
HCURSOR MakeHandle(UINT nID) { return reinterpret_cast<HCURSOR>(uintptr_t(nID)); }

Qt::CursorShape ShapeOf(HCURSOR h)
{
    switch (UINT(reinterpret_cast<uintptr_t>(h))) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_DRAGCOPY: return Qt::DragCopyCursor;
    // The null handle is number 0 and gets the arrow too.
    default: return Qt::ArrowCursor;
    }
}

// The widget the mouse event being handled is for (wndevents.cpp sets it).
QPointer<QWidget>& MouseWidget()
{
    static QPointer<QWidget> w;
    return w;
}

}  // namespace

void SetCursorWidget(QWidget* w) { MouseWidget() = w; }

void SetWidgetCursorShape(QWidget* w, HCURSOR hCursor)
{
    if (w)
        w->setCursor(QCursor(ShapeOf(hCursor)));
}

void ResetWidgetCursor(QWidget* w)
{
    // A shape set by SetWidgetCursorShape alone carries no mark and stays.
    if (w && w->property("velnaroCursor").toBool()) {
        w->unsetCursor();
        w->setProperty("velnaroCursor", false);
    }
}

HCURSOR LoadStandardCursor(UINT nIDCursor) { return MakeHandle(nIDCursor); }

HCURSOR LoadCursorResource(UINT nIDResource)
{
    const auto it = CursorResources().find(nIDResource);
    return it == CursorResources().end() ? nullptr : MakeHandle(it->second);
}

void RegisterCursorResource(UINT nIDResource, UINT nIDStandard) { CursorResources()[nIDResource] = nIDStandard; }

HCURSOR SetCursor(HCURSOR hCursor)
{
    const HCURSOR hOld = g_hCurrent;
    g_hCurrent = hCursor;
    QWidget* w = QWidget::mouseGrabber();
    if (!w)
        w = MouseWidget();
    // With no widget under the mouse the handle is only remembered.
    if (w) {
        w->setCursor(QCursor(ShapeOf(hCursor)));
        w->setProperty("velnaroCursor", true);
    }
    return hOld;
}

HCURSOR GetCursor() { return g_hCurrent; }

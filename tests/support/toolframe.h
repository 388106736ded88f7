// A tool window made as the application makes it: the frame of its
// resource with a view of the given class, on a document the test keeps
// (the window's last view does not delete it).
#pragma once
#include "platform/ui/doc.h"
#include "platform/ui/frame.h"

inline BOOL LoadToolFrame(CFrameWnd* pFrame, CDocument* pDoc, CRuntimeClass* pViewClass, UINT nIDResource)
{
    pDoc->m_bAutoDelete = FALSE;
    CCreateContext ctx;
    ctx.m_pNewViewClass = pViewClass;
    ctx.m_pCurrentDoc = pDoc;
    if (!pFrame->LoadFrame(nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx))
        return FALSE;
    pFrame->InitialUpdateFrame(pDoc, TRUE);
    return TRUE;
}

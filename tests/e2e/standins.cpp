/*
 * Builds runtime classes for a plain document, a plain view and one frame per tool slot, and
 * registers them under a template number. FrameClassOf turns the number into the slot, and the
 * frame made for it empties that same slot when its window is destroyed.
 */
#include "e2e/standins.h"

#include "core/appservices.h"
#include "platform/ui/doc.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"

namespace {

class CToolTestDoc : public CDocument {
    DECLARE_DYNCREATE(CToolTestDoc)
};
IMPLEMENT_DYNCREATE(CToolTestDoc, CDocument)

class CToolTestView : public CView {
    DECLARE_DYNCREATE(CToolTestView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CToolTestView, CView)

template <CVelnaroApp::ToolSlot slot> class CToolTestFrame : public CFrameWnd {
public:
    static CObject* Create() { return new CToolTestFrame; }
    void PostNcDestroy() override
    {
        // Cleared only while this frame still holds the slot, so its end cannot drop a successor,
        // and before the base call, which in MFC deletes the frame.
        if (g_pApp->GetToolFrame(slot) == this)
            g_pApp->SetToolWindow(slot, nullptr, nullptr);
        CFrameWnd::PostNcDestroy();
    }
};

template <CVelnaroApp::ToolSlot slot> CRuntimeClass* FrameClass(const char* name)
{
    // One static for each slot's instantiation, so the returned pointer stays valid.
    static CRuntimeClass s_class{
        name, sizeof(CFrameWnd), 0xFFFF, &CToolTestFrame<slot>::Create, RUNTIME_CLASS(CFrameWnd), nullptr};
    return &s_class;
}

CRuntimeClass* FrameClassOf(UINT nTemplate)
{
    switch (nTemplate) {
    case 119: return FrameClass<CVelnaroApp::toolBrowser>("CBrowserTestFrame");
    case 221: return FrameClass<CVelnaroApp::toolMail>("CMailTestFrame");
    case 175: return FrameClass<CVelnaroApp::toolFTP>("CFTPTestFrame");
    case 289: return FrameClass<CVelnaroApp::toolTelnet>("CTelnetTestFrame");
    }
    return nullptr;
}

}  // namespace

void RegisterToolStandIn(UINT nTemplate)
{
    RegisterToolTemplateClasses(nTemplate, RUNTIME_CLASS(CToolTestDoc), FrameClassOf(nTemplate),
                                RUNTIME_CLASS(CToolTestView));
}

void ForgetToolStandIn(UINT nTemplate) { RegisterToolTemplateClasses(nTemplate, nullptr, nullptr, nullptr); }

#include "core/appservices.h"

#include <map>

namespace {
struct Classes {
    CRuntimeClass* doc;
    CRuntimeClass* frame;
    CRuntimeClass* view;
};
std::map<UINT, Classes>& ToolClasses()
{
    static std::map<UINT, Classes> table;
    return table;
}
}

CAppServices& AppServices()
{
    static CAppServices services;
    return services;
}

void RegisterToolTemplateClasses(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                 CRuntimeClass* pViewClass)
{
    ToolClasses()[nIDResource] = {pDocClass, pFrameClass, pViewClass};
}

BOOL GetToolTemplateClasses(UINT nIDResource, CRuntimeClass** ppDocClass, CRuntimeClass** ppFrameClass,
                            CRuntimeClass** ppViewClass)
{
    auto it = ToolClasses().find(nIDResource);
    if (it == ToolClasses().end())
        return FALSE;
    *ppDocClass = it->second.doc;
    *ppFrameClass = it->second.frame;
    *ppViewClass = it->second.view;
    return TRUE;
}

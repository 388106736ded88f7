/*
 * Lets dialog templates create column lists by class name, through a registered factory, and works
 * out the width their columns share.
 */
#include "core/listcontrol.h"

#include "platform/base/geometry.h"
#include "platform/ui/columnlist.h"
#include "platform/ui/dialog.h"

#include <algorithm>

namespace {
// A list made from a template goes with its window.
class CTemplateColumnList : public CColumnList {
protected:
    // The object deletes itself here, so it must come from new and nobody else may delete it.
    void PostNcDestroy() override { delete this; }
};

CWnd* NewColumnList() { return new CTemplateColumnList; }
}  // namespace

int ListWidth(const CColumnList& list)
{
    CRect rc;
    list.GetWindowRect(&rc);
    // Before layout, a client width of 0 and a window 204 wide give 200.
    return std::max(list.GetClientWidth(), rc.Width() - 4);
}

BOOL RegisterColumnListClass()
{
    // A name already taken is left alone; the answer is FALSE if another factory holds it.
    if (CONTROLFACTORY pfnExisting = GetControlClass(kColumnListClass))
        return pfnExisting == &NewColumnList;
    return RegisterControlClass(kColumnListClass, &NewColumnList);
}

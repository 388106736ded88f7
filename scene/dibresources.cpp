/*
 * Keeps the palette-display switch and sends picture lookups to the registered source, or to the
 * default one when none is registered.
 */
#include "scene/dibresources.h"

#include "platform/base/registered.h"
#include "platform/ui/resource.h"

namespace {
bool g_paletteDisplay = false;
}  // namespace

bool IsPaletteDisplay() { return g_paletteDisplay; }
void SetPaletteDisplay(bool palette) { g_paletteDisplay = palette; }

std::string IDibResources::ReadDib(UINT id)
{
    std::string data;
    // Cleared so that a failed load gives an empty string.
    if (!LoadResourceData("dib", id, data))
        data.clear();
    return data;
}

IDibResources& DibResources() { return RegisteredOrDefault<IDibResources>(); }

void RegisterDibResources(IDibResources* pResources) { Registered<IDibResources>() = pResources; }

std::string FindDibResource(UINT id) { return DibResources().ReadDib(id); }

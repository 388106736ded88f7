/*
 * Holds two borrowed pointers, null until SetSettingsSources stores them; the objects must outlive
 * their use through the getters.
 */
#include "core/settingsources.h"

namespace {
const COemDefaults* g_pOem = nullptr;
const CStandardUrls* g_pUrls = nullptr;
}

void SetSettingsSources(const COemDefaults* pOem, const CStandardUrls* pUrls)
{
    g_pOem = pOem;
    g_pUrls = pUrls;
}

const COemDefaults* GetSettingsOemDefaults() { return g_pOem; }

const CStandardUrls* GetSettingsStandardUrls() { return g_pUrls; }

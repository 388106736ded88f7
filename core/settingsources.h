// The installation-wide objects that some settings defaults come from (the
// mail server, the home page). The application registers its own at start-up;
// without them the defaults are those of an installation with no
// "Velnaro.ini" and an empty standard-address table.
#pragma once

class COemDefaults;
class CStandardUrls;

void SetSettingsSources(const COemDefaults* pOem, const CStandardUrls* pUrls);
const COemDefaults* GetSettingsOemDefaults();
const CStandardUrls* GetSettingsStandardUrls();

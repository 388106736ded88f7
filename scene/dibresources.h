// Where pictures come from and how they are shown: the "DIB" resources and
// the display kind, below every picture and palette unit.
#pragma once
#include "platform/base/wintypes.h"
#include <string>

// The display here is true colour; tests switch to a palette display to run
// the 256-colour paths.
bool IsPaletteDisplay();
void SetPaletteDisplay(bool palette);

// "DIB" resources: a whole BMP file by numeric id, or empty when there is none.
// The default looks in the program's embedded "dib" resources; the scene
// layer registers the installation's pictures, tests and tools their own.
class IDibResources {
public:
    virtual ~IDibResources() = default;
    virtual std::string ReadDib(UINT id);
};
IDibResources& DibResources();
// Null puts the default back.
void RegisterDibResources(IDibResources* pResources);
// DibResources().ReadDib(id).
std::string FindDibResource(UINT id);

// The application palette, its nearest-colour table and the display kind.
#pragma once
#include "scene/dibresources.h"

#include "platform/base/wintypes.h"
#include <string>

class CDIBPalette;

extern CDIBPalette ApplicationPalette;
extern BYTE NearestColorTable[32768];

constexpr int ColorTableIndex(int r, int g, int b) { return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); }

// The standard 256 colours used when no palette resource exists: the static
// system colours in 0-9 and 246-255, a 6-level colour cube, a grey ramp.
void GetStandardPaletteEntries(struct PALETTEENTRY* entries256);

// Makes ApplicationPalette from "DIB" resource 386, or from the standard
// colours when that resource is missing.
void CreateApplicationPalette();

// Fills NearestColorTable from "colordat.tbl" in the given directory (which
// ends in "/"), rebuilding and rewriting the file when it is missing, short
// or was made for another palette.
void BuildNearestColorTable(const std::string& directory);
void ComputeNearestColorTable(const CDIBPalette& palette, BYTE* table);

// The application's current palette (made from the current scene's
// background); the decoders receive it. Not owned here.
CDIBPalette* GetCurrentPalette();
void SetCurrentPalette(CDIBPalette* palette);

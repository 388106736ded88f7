// An item of the scene for a test: a sprite of the size given, filled with
// one colour but for its top left pixel, at its place and depth, with the
// command it sends and the frames it is cut into.
#pragma once
#include "scene/orvixsprite.h"

#include <cstring>

inline COrvixSprite* MakeSceneItem(int w, int h, int x, int y, int z, int command, int rows = 1, int columns = 1)
{
    auto* s = new COrvixSprite;
    s->Create(w, h);
    std::memset(s->GetBits(), 1, s->GetImageSize());
    *s->PixelAt(0, 0) = 9;
    s->Initialize();
    s->SetRowCount(rows);
    s->SetColumnCount(columns);
    s->SetPosition(x, y);
    s->SetZ(z);
    s->m_nCommand = command;
    return s;
}

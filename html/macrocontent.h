// The library and standard-address commands' entry points.
#pragma once
#include "html/macrotag.h"

void RunLibrary(Element_VELNARO& step);
void RunSetUrl(Element_VELNARO& step);

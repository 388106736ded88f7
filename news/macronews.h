// The newsroom macro command: a news monitor opened and a source added to
// the news window.
#pragma once

class Element_VELNARO;

void RunMacroNewsroom(Element_VELNARO& step);

// One step of the live-object queue, for the idle handler and the main
// frame's timers. The queue lives in net/, above this folder, and registers
// its step here.
#pragma once

void SetLiveObjectStep(int (*pfnStep)());
int StepLiveObjects();

// The live-object queue as the idle handler and the main frame's timers step
// it. The queue lives in net/, above this folder, and registers itself when
// its first object is made; until then there is nothing to step.
#pragma once

class CLiveObjectQueue {
public:
    virtual ~CLiveObjectQueue() = default;
    // Runs one queued object.
    virtual int StepNext() { return 0; }
};
CLiveObjectQueue& LiveObjectQueue();
// Null puts the default back.
void RegisterLiveObjectQueue(CLiveObjectQueue* pQueue);
// LiveObjectQueue().StepNext().
int StepLiveObjects();

// The live-object queue as the idle handler and the main frame's timers step
// it. The queue lives in net/, above this folder, and registers itself when
// its first object is made; until then there is nothing to step.
#pragma once

class ILiveObjectQueue {
public:
    virtual ~ILiveObjectQueue() = default;
    // Runs one queued object.
    virtual int StepNext() { return 0; }
};
ILiveObjectQueue& LiveObjectQueue();
// Null puts the default back.
void RegisterLiveObjectQueue(ILiveObjectQueue* pQueue);
// LiveObjectQueue().StepNext().
int StepLiveObjects();

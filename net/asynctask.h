// The live-object queue: every pending asynchronous job is a TAsyncTask that
// the user-interface thread advances one step at a time, and the client-sink
// interface through which protocol clients report to their owners.
#pragma once
#include "platform/base/wintypes.h"
#include <cstdint>

// What a task needs of the document it works for (the browser document).
class ITaskDocument {
public:
    virtual ~ITaskDocument() = default;
    // The load number, which changes whenever the document takes another page.
    virtual LONG GetLoadNumber() const = 0;
    // Hidden documents are deleted by the last of their tasks.
    virtual BOOL DeletesWithLastTask() const = 0;
};

// An object a task owns and deletes with itself (a retrieval's parser sink).
class ITaskConsumer {
public:
    virtual ~ITaskConsumer() = default;
};

class TAsyncTask {
public:
    // Joins the queue at the tail. It is stepped only once it is fully built:
    // a message loop that runs inside a constructor never steps the object.
    TAsyncTask();
    // Leaves the queue; an object taken out for a step or a walk is let go.
    virtual ~TAsyncTask();
    TAsyncTask(const TAsyncTask&) = delete;
    TAsyncTask& operator=(const TAsyncTask&) = delete;

    // One bounded step; TRUE when finished (the queue then deletes it).
    virtual BOOL Execute() = 0;
    // Asked before a forced removal: TRUE deletes it now, FALSE keeps it.
    virtual BOOL Cancel();

    LONG m_nThreadID = 0;  // the owner document's load number when bound

protected:
    // For frames and views that sit in the queue for their whole life: their
    // window owns them, so the queue never deletes them; cancelling
    // everything only takes them out.
    void MarkOwnedByWindow() { m_bWindowOwned = true; }

private:
    friend struct TaskQueue;
    friend class TDocumentTask;
    friend int PollNextTask();
    friend int CountDocumentSinks(class ITaskDocument*);
    friend int CancelThreadTasks(int);
    friend BOOL CancelAllTasks();
    bool m_bWindowOwned = false;
    bool m_bQueued = false;
    bool m_bBuilt = false;
    uint64_t m_nBirthLoop = 0;
    uint64_t m_nBirthStamp = 0;
    TAsyncTask** m_ppHeld = nullptr;  // the slot of a step or walk holding it
    TAsyncTask* m_pPrev = nullptr;    // neighbours while queued
    TAsyncTask* m_pNext = nullptr;
};

class TDocumentTask : public TAsyncTask {
public:
    explicit TDocumentTask(ITaskDocument* pDocument = nullptr);
    // Deletes the consumer; then, for a document that goes with its last
    // task, deletes the document when no task of its thread ID is left.
    ~TDocumentTask() override;
    void SetDocument(ITaskDocument* pDocument);

    ITaskDocument* m_pDocument = nullptr;  // not owned
    ITaskConsumer* m_pConsumer = nullptr;  // owned
    LONG m_nState = 0;
};

class TClientSink : public TDocumentTask {
public:
    using TDocumentTask::TDocumentTask;
    virtual void OnStatus(int nStep);
    virtual void OnServerReply(int nOperation, const char* pszReply);
    virtual void StateEnd(int nOperation, int nError);
    virtual void OnError(int nOperation, int nCode);
    virtual void OnStatusText(const char* pszText);
};

// One step: the first queued object (that is fully built) runs Execute and
// is deleted when finished, else goes back to the tail. Returns 0.
int PollNextTask();
int CountThreadTasks(int nThreadID);
int CountDocumentSinks(ITaskDocument* pDocument);
int GetTaskCount();
// Asks every queued object of the thread ID to cancel, the last first;
// returns how many it asked.
int CancelThreadTasks(int nThreadID);
// Asks every object to cancel, then steps those that refused until they
// finish, serving events between turns; after the drain limit whatever is
// left is deleted. Returns TRUE.
BOOL CancelAllTasks();
// The loops that wait for a document's tasks: step and serve events until
// none is left or the drain limit passes, then delete what is left.
void PollDocumentSinksToEnd(ITaskDocument* pDocument);
// How long those drains go on (milliseconds; 10 seconds unless set).
void SetTaskDrainLimit(int nMilliseconds);

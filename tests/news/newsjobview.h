// A news view for the job's tests: the outline, and a record of what the
// job told the frame. A group update goes on into the header retrieval on a
// second connection, as the news window starts it.
#pragma once
#include "news/newssource.h"
#include "news/nntpretrieval.h"
#include "news/nntpsock.h"
#include "platform/base/collections.h"

#include <algorithm>
#include <string>
#include <vector>

class CTestJobView : public INewsJobOwner {
public:
    CNewsOutline outline{this};
    std::vector<std::string> status;
    std::vector<int> ranges;
    int steps = 0;
    int busy = 0;
    int modified = 0;
    int closed = 0;
    CStringArray neverDownload;
    std::vector<TAsyncNntpSocket*> connections;

    CNewsOutline& GetOutline() override { return outline; }
    void SetStatusText(const char* pszText) override { status.emplace_back(pszText ? pszText : ""); }
    void SetProgressRange(int n) override { ranges.push_back(n); }
    void StepProgress(int n) override { steps += n; }
    void SetBusy(int bOn) override { busy += bOn ? 1 : -1; }
    void SetModified() override { ++modified; }
    const CStringArray* GetNeverDownloadList() override { return &neverDownload; }
    int RemoveConnection(TAsyncNntpSocket* pSocket, int) override
    {
        ++closed;
        auto it = std::find(connections.begin(), connections.end(), pSocket);
        if (it == connections.end())
            return 0;
        connections.erase(it);
        return 1;
    }
    // A job on its own self-deleting connection.
    TAsyncNntpSocket* StartJob(std::vector<CObject*> items)
    {
        auto* pSocket = new TAsyncNntpSocket(nullptr, new TNntpRetrieval(this, std::move(items)), 1);
        connections.push_back(pSocket);
        return pSocket;
    }
    void RetrieveNewHeaders(CNNTPNewsSource* pSource) override
    {
        TAsyncNntpSocket* pSocket = StartJob({pSource});
        SetBusy(1);
        pSocket->RetrieveOverview(pSource->GetLocation(), pSource->m_nLastRetrieved ? pSource->m_nLastRetrieved + 1 : 0,
                                  0, pSource);
    }
};

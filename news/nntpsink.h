// What an NNTP connection reports to its owner: the steps, the server's
// refusals, the end of each operation and each reply's payload.
#pragma once
#include "net/asynctask.h"

class TAsyncNntpSocket;
class CNNTPNewsSource;

class TNntpSink : public TClientSink {
public:
    using TClientSink::TClientSink;
    virtual void OnSocketClosed(TAsyncNntpSocket* pSocket) { (void)pSocket; }
    virtual void OnListProgress(int nLines) { (void)nLines; }
    virtual void OnArticleBody(const char* pszBody) { (void)pszBody; }
    virtual void OnArticleText(const char* pszText) { (void)pszText; }
    virtual void OnGroupList(const char* pszReply) { (void)pszReply; }
    virtual void OnGroupInfo(CNNTPNewsSource* pGroup) { (void)pGroup; }
    virtual void OnNewGroups(const char* pszReply) { (void)pszReply; }
    virtual void OnPostResult(int nCode, const char* pszReply)
    {
        (void)nCode;
        (void)pszReply;
    }
    virtual int OnOverviewLine(const char* pszLine)
    {
        (void)pszLine;
        return 0;
    }
};

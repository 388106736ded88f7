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
    // The article's body in its stored form (StoredBodyOf, mail/msgbody.h).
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
    // Nonzero when the line is refused (it does not parse).
    virtual int OnOverviewLine(const char* pszLine)
    {
        (void)pszLine;
        return 0;
    }
    // Before the operation's end: how many lines of its reply were left out
    // because they could not be read (too long, NUL bytes, refused above).
    virtual void OnRefusedLines(int nOperation, int nLines)
    {
        (void)nOperation;
        (void)nLines;
    }
};

// A notify interface for the FTP connection tests that writes down every
// report in order (runs of data reports as one line), keeps the listing text
// and the downloaded bytes, and lets a test start the next command from a
// report, as the FTP window does.
#pragma once
#include "ftp/ftpsock.h"
#include <functional>
#include <string>
#include <vector>

// Turns each report from the FTP client into a short text line through Note, which appends it to
// the trace and then calls the test's hook. Handlers that keep data store it before calling Note,
// so the hook already sees the new state. Listing bytes arrive through the recorder's own buffer,
// downloaded bytes through the pointer passed in.
class CFtpRecorder : public TFtpClientSink {
public:
    BOOL Execute() override { return FALSE; }
    void OnStatus(int n) override { Note("Status " + std::to_string(n)); }
    void OnServerReply(int n, const char* psz) override
    {
        lastReply = psz;
        Note("Reply " + std::to_string(n));
    }
    void StateEnd(int n, int r) override { Note("End " + std::to_string(n) + " " + std::to_string(r)); }
    void OnError(int n, const char* psz) override
    {
        std::string text = psz;
        // Trailing line ends go, so "no file\r\n" with number 5 is traced as "Error 5 no file".
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        Note("Error " + std::to_string(n) + " " + text);
    }
    void OnListData(int n) override
    {
        listing.append(buffer, size_t(n));
        Note("ListData");
    }
    void OnReceiveData(const char* p, long, long, int n) override
    {
        received.append(p, size_t(n));
        Note("ReceiveData");
    }
    void OnSendProgress(const char*, long, long nSent) override
    {
        // Holds the latest figure reported, not a sum over reports.
        sent = nSent;
        Note("SendProgress");
    }
    void OnTransferAborted() override { Note("Aborted"); }
    void OnSiteRefused(const char* psz) override { Note(std::string("Refused ") + psz); }
    void OnConnectionEnded(const char* psz, const char* pszWhy) override
    {
        Note(std::string("Ended ") + psz + (pszWhy && *pszWhy ? std::string(": ") + pszWhy : std::string()));
    }
    void SetStatusText(const char* psz) override { Note(std::string("Text ") + psz); }
    void OnClosed() override
    {
        // Cleared before the note, so a hook run for "Closed" finds no socket to use.
        socket = nullptr;
        Note("Closed");
    }
    int IsFileOpen() override { return fileOpen; }
    char* GetListBuffer() override { return buffer; }
    // One less than the buffer's size, so its last byte is never offered.
    int GetListBufferSpace() override { return 4095; }

    void Note(const std::string& s)
    {
        // Only a repeat directly after its like is dropped: ListData, ListData, Aborted, ListData
        // leaves three lines.
        if (!(s == "ListData" || s == "ReceiveData" || s == "SendProgress") || trace.empty() || trace.back() != s)
            trace.push_back(s);
        // Runs for merged data reports too, so it can fire more often than the trace grows.
        if (onNote)
            onNote(s);
    }
    bool Saw(const std::string& s) const
    {
        // Matches whole lines: "Reply 226" is not found by "Reply".
        for (const std::string& t : trace)
            if (t == s)
                return true;
        return false;
    }
    std::string Trace() const
    {
        std::string all;
        for (const std::string& t : trace)
            all += t + "\n";
        return all;
    }

    TFtpClientSocket* socket = nullptr;
    std::vector<std::string> trace;
    std::function<void(const std::string&)> onNote;
    std::string listing, received, lastReply;
    long sent = 0;
    int fileOpen = 1;
    char buffer[4096] = {};
};

// What the mail window's panes and dialogs ask of the window that owns them.
#pragma once
#include "platform/base/str.h"

class CDMFolderEntry;
class CMsgHeader;
class CWnd;

// What the panes ask of the mail window that owns them.
class IMailWindow {
public:
    virtual ~IMailWindow() = default;
    // The "Create Mail Folder" dialog over pParent: FALSE when cancelled,
    // else the name typed and the parent chosen (null: none).
    virtual BOOL AskNewFolder(CWnd* /*pParent*/, CDMFolderEntry*& /*pParentFolder*/, CString& /*strName*/)
    {
        return FALSE;
    }
    // Private message 0x3400: makes the folder under the parent (null: the
    // first folder), saves the store, and answers the new folder or null.
    virtual CDMFolderEntry* CreateFolder(CDMFolderEntry* /*pParent*/, const CString& /*strName*/) { return nullptr; }
    // WM_MAIL_NEWS_REFRESH to the news window, which shows the folders as news sources.
    virtual void NotifyFoldersChanged() {}
    // The message list shows its folder again, with the unread count.
    virtual void RefreshMessageList() {}
    // A reading window shows the message.
    virtual void ShowMessage(CMsgHeader* /*pHeader*/) {}
    // A compose window on the message (modes: 1 new, 2 reply, 3 reply to
    // all, 4 forward, 5 as it is).
    virtual void ComposeMessage(CMsgHeader* /*pHeader*/, int /*nMode*/) {}
    // The status bar's text and the window's title.
    virtual void SetStatusText(const CString& /*strText*/) {}
    virtual void SetWindowTitle(const CString& /*strTitle*/) {}
    // A message was selected; the folder tree's row stays current.
    virtual void OnMessageSelected() {}
    // The pane that took the keyboard focus becomes the active one.
    virtual void OnPaneFocus(CWnd* /*pPane*/) {}
};

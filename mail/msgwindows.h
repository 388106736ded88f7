// The message windows: one reading and one compose window for mail and for
// news, each a CMailBodyFrame over a CMailMsgDoc, kept in the application's
// window slots. The mail window and the news window open them through these
// functions and answer them through IMessageWindowOwner (mail/msgowner.h).
#pragma once
#include "mail/msgowner.h"

#include "platform/base/str.h"

class CFrameWnd;
class CMailBodyFrame;
class CMsgHeader;
class CWnd;

// The reading window of the kind, made (hidden) when absent; null when it
// cannot be made.
CMailBodyFrame* GetMailReaderFrame();
CMailBodyFrame* GetNewsReaderFrame();
// The compose window of the kind, emptied, made when absent. The mail one
// asks before emptying only when its text changed, the news one always;
// null when the user keeps the text or the window cannot be made.
CMailBodyFrame* GetMailComposerFrame();
CMailBodyFrame* GetNewsComposeFrame();
// The open window of the slot, or null; never makes one.
CMailBodyFrame* FindMessageFrame(BOOL bCompose, int nKind);

// A compose window of the kind for pHeader in nMode, owned by pOwner (which
// must derive from IMessageWindowOwner); 1 when a compose window is shown,
// 0 when none is (a reply or forward of a message the content filter
// refuses opens none).
int OpenMessageComposer(CWnd* pOwner, CMsgHeader* pHeader, int nMode, int nKind);
// pHeader in the reading window of the kind, owned by pOwner; 1 when shown.
int OpenMessageReader(CWnd* pOwner, CMsgHeader* pHeader, int nKind);
// Empties the view of a message frame.
void ResetMessageWindow(CFrameWnd* pFrame);
// Closes the mail reading and compose windows; 0 when the user cancels.
int CloseMailMessageWindows();

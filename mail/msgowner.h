// What a message window (reading or compose) asks of the window that opened
// it: the mail window or the news window. The owner derives from this
// interface beside its frame class; a view keeps its owner's window and
// reaches it through MessageWindowOwner (mail/msgwindows.h), so a message
// for an owner that has closed is dropped. The values in the comments are
// the private window messages these calls stand for (resources/messages.h). An owner overrides
// what it handles; everything else answers 0.
#pragma once
#include "platform/base/str.h"

class CFrameWnd;
class CHtmlView;
class CMsgHeader;
class CView;
class CWnd;

// Compose modes.
enum { composeNew = 1, composeReply = 2, composeReplyAll = 3, composeForward = 4, composeAsIs = 5 };
// Message window kinds: 1 news, anything else mail.
enum { messageKindMail = 0, messageKindNews = 1 };

class IMessageWindowOwner {
public:
    virtual ~IMessageWindowOwner() = default;

    // Whether the owner carries out the request (one of the messages named
    // below): a message window shows a command whose request its owner
    // does not carry out disabled.
    virtual BOOL CarriesOut(UINT /*nRequest*/) { return FALSE; }

    // WM_MAIL_DELETE, reading window's Delete: delete pHeader; bStay 1 keeps the
    // list where it is, 0 then shows the next message in the reading window.
    // Answers 0 not deleted, 1 deleted and the next message shown, 2 deleted
    // and nothing left to show (the reading window closes only on 2).
    virtual LRESULT OnDeleteMessages(BOOL /*bStay*/, CMsgHeader* /*pHeader*/) { return 0; }
    // WM_MAIL_MOVE_ONE, Save to Folder: move pHeader to a folder the user chooses.
    virtual LRESULT OnMoveMessage(CMsgHeader* /*pHeader*/) { return 0; }

    // WM_MAIL_HAS_PREVIOUS(_REPLY), enabling Previous Message / Previous Reply:
    // non-zero when there is one before pHeader.
    virtual LRESULT HasPreviousMessage(CMsgHeader* /*pHeader*/) { return 0; }
    virtual LRESULT HasPreviousReply(CMsgHeader* /*pHeader*/) { return 0; }
    // WM_MAIL_OPEN_PREVIOUS, Previous Message: show the one before pHeader; 0 when none.
    virtual LRESULT OnOpenPrevious(CMsgHeader* /*pHeader*/) { return 0; }
    // WM_MAIL_OPEN_PREVIOUS_REPLY, Previous Reply: show the reply before pHeader.
    virtual LRESULT OnOpenPreviousReply(CMsgHeader* /*pHeader*/) { return 0; }

    // WM_MAIL_HAS_NEXT(_REPLY), enabling Next Message / Next Reply: non-zero when
    // there is one after pHeader.
    virtual LRESULT HasNextMessage(CMsgHeader* /*pHeader*/) { return 0; }
    virtual LRESULT HasNextReply(CMsgHeader* /*pHeader*/) { return 0; }
    // WM_MAIL_OPEN_NEXT, Next Message: show the one after pHeader; 0 when none.
    virtual LRESULT OnOpenNext(CMsgHeader* /*pHeader*/) { return 0; }
    // WM_MAIL_OPEN_NEXT_REPLY, Next Reply: show the reply after pHeader.
    virtual LRESULT OnOpenNextReply(CMsgHeader* /*pHeader*/) { return 0; }

    // WM_MAIL_REPLY, Reply to Sender (news: Private E-mail Reply): a compose window
    // answering pHeader (mode 2).
    virtual LRESULT OnComposeReply(CMsgHeader* /*pHeader*/) { return 0; }
    // WM_MAIL_REPLY_ALL, Reply to All: a compose window in mode 3.
    virtual LRESULT OnComposeReplyAll(CMsgHeader* /*pHeader*/) { return 0; }
    // WM_MAIL_FORWARD, Forward: a compose window in mode 4.
    virtual LRESULT OnComposeForward(CMsgHeader* /*pHeader*/) { return 0; }
    // WM_MAIL_FILE_COMPOSED, from a compose window. bSend 1: pMessage (prepared for
    // sending) goes into the Outbox and is sent, at once or after the send
    // that runs; the owner takes it. bSend 0: pMessage is a new header
    // holding the draft (header text and body), to be stored as a draft; the
    // owner stores a copy and does not take it. pSource is the stored
    // message the compose window was opened on as it is (null: none, or a
    // reply or forward), which what was written in it replaces when it is a
    // draft or a message of the Outbox that has not gone. Either way the
    // store is saved afterwards, so a reply mark set on the answered message
    // before this call is kept. 0 when nothing was done (the user was told).
    virtual LRESULT OnFileComposed(BOOL /*bSend*/, CMsgHeader* /*pMessage*/, CMsgHeader* /*pSource*/) { return 0; }
    // WM_MAIL_PUBLIC_REPLY, Public Posting Reply: a news compose window answering pHeader.
    virtual LRESULT OnComposePublicReply(CMsgHeader* /*pHeader*/) { return 0; }
    // WM_MAIL_COMPOSE_OPEN, Compose Mail: a mail compose window on pHeader as it is
    // (mode 5). The owner takes pHeader (a new, empty one from the browser).
    virtual LRESULT OnComposeOpen(CMsgHeader* /*pHeader*/) { return 0; }

    // WM_MAIL_SAVE_TO_FILE, Save As: write pHeader to the mail file whose path it carries.
    virtual LRESULT OnSaveMessageToFile(CMsgHeader* /*pHeader*/) { return 0; }
    // WM_MAIL_OPEN_FILE, Open: read the mail file at strPath into a compose window.
    virtual LRESULT OnOpenMailFile(CString /*strPath*/) { return 0; }

    // The file that the bodies of the owner's stored messages lie in; empty
    // when they are in memory (news articles).
    virtual CString GetMessageBodyPath() { return CString(); }

    // The reading window showing pHeader closes: a retrieval of its text
    // still under way stops, and a placeholder text goes.
    virtual void OnReaderClosing(CMsgHeader* /*pHeader*/) {}

    // WM_NEWS_COMPOSE, Compose or Delete in a message window the news window opened:
    // pView is that window's view, pHeader its message.
    virtual LRESULT OnNewsCompose(CView* /*pView*/, CMsgHeader* /*pHeader*/) { return 0; }
};

// The news side's posting of a follow-up composed in a news compose window;
// the news layer registers one at start-up.
class INewsFollowUpPoster {
public:
    virtual ~INewsFollowUpPoster() = default;
    // Posts pArticle (its header text and body made by Send) as a follow-up
    // to the server of the news source the answered article came from.
    // Takes pArticle and deletes it. The compose window stays open until the
    // posting ended: its view then hears whether the article was posted.
    virtual void PostNewsFollowUp(CMsgHeader* pArticle, HWND hComposeFrame) = 0;
};

// Null puts back "none" (tests). With none registered a news follow-up is
// dropped with an error box.
void RegisterNewsFollowUpPoster(INewsFollowUpPoster* pPoster);
INewsFollowUpPoster* NewsFollowUpPoster();

// The owner interface of the window hWnd; null when that window is gone
// or is no owner.
IMessageWindowOwner* MessageWindowOwner(HWND hWnd);

// How a message window opens another (the mail reading window's Compose
// New). The message windows' registration (RegisterMessageWindows) registers
// their factory (mail/msgwindows.h), which stands above the windows.
class IMessageWindowOpener {
public:
    virtual ~IMessageWindowOpener() = default;
    // A compose window of the kind for pHeader in nMode, owned by pOwner; 1
    // when one is shown.
    virtual int OpenComposer(CWnd* /*pOwner*/, CMsgHeader* /*pHeader*/, int /*nMode*/, int /*nKind*/) { return 0; }
};
IMessageWindowOpener& MessageWindowOpener();
// Null puts the default (nothing opens) back.
void RegisterMessageWindowOpener(IMessageWindowOpener* pOpener);

// What a message window's view asks of the frame around it (the message
// frame of mail/msgframe.h, which stands above the views).
class IMessageViewFrame {
public:
    virtual ~IMessageViewFrame() = default;
    virtual CFrameWnd* GetFrameWindow() { return nullptr; }
    // Keeps the frame's placement for the next window of its kind.
    virtual void SavePlacement() {}
    // The news reading window's HTML pane; null in the others.
    virtual CHtmlView* GetArticlePane() { return nullptr; }
};

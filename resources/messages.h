// The program's one table of private window messages and timer numbers.
// Each folder has a range of each kind (the "// <folder> messages:" and
// "// <folder> timers:" lines); a number is given here once and nowhere else,
// and a new one takes the next free number of its folder's range. The build
// checks all three (cmake/messagetable.cmake).
//
// Messages: the core's range holds the main window's address hand-off, whose
// number the program has always used; every other folder's lies in the
// application range (from WM_APP, 0x8000), clear of the controls' own
// messages (from WM_USER, 0x0400) and of registered ones (from 0xC000).
// Timers: a window's timer numbers and those of the core's timer table. A
// timer number is its window's own, so two folders' timer ranges may
// overlap (the main frame's and the scene view's timers are 1 and 2, as
// they always were); inside a folder's range a number is given once. The
// other folders' timers stand far above the sockets' watchdog numbers (1,
// 2, ... counted up as sockets are made, net/asyncsock.cpp), so a socket's
// own timer is never taken for its watchdog.
#pragma once
#include "platform/base/wintypes.h"

enum : UINT {
    // core messages: 0x7100-0x71FF
    // To the main window: open the address whose atom is the first parameter
    // (the second is 1 when another instance or the provider dialog hands it on).
    WM_OPENCOMMANDLINE = 0x71B8,
    // To the main window, posted by the restart: close, and once closed start
    // the program the window keeps for it (core/mainfrm.h).
    WM_CLOSEANDSTART = 0x71B9,

    // net messages: 0x8100-0x81FF
    // The host-look-up completion message of every socket window (net/asyncsock.h).
    WM_SOCKET_HOSTRESOLVED = 0x8100,

    // scene messages: 0x8200-0x82FF
    // html messages: 0x8300-0x83FF

    // browser messages: 0x8400-0x84FF
    // Readiness of the retrieval socket (connect, read, close) and of the FTP
    // retrieval's data connection (accept, read, close): browser/httpcatch.h,
    // browser/ftpcatch.h.
    WM_URLSOCKET_EVENT = 0x8400,
    WM_FTPDATA_EVENT = 0x8401,
    // The page view's next turn of layout (browser/htmlview.cpp).
    WM_LAYOUT_TURN = 0x8410,
    // A download's virus check has ended (browser/virusscan.cpp).
    WM_VIRUSCHECK_DONE = 0x8420,

    // mail messages: 0x8500-0x85FF
    // Between the mail and news windows and the reading and compose windows
    // they own, so the mail frame, the news frame and the news view name each
    // message alike.
    WM_MAIL_DELETE = 0x8500,
    WM_MAIL_MOVE_ONE = 0x8510,
    WM_MAIL_HAS_PREVIOUS = 0x8520,
    WM_MAIL_HAS_PREVIOUS_REPLY = 0x8521,
    WM_MAIL_OPEN_PREVIOUS = 0x8522,
    WM_MAIL_OPEN_PREVIOUS_REPLY = 0x8523,
    WM_MAIL_HAS_NEXT = 0x8530,
    WM_MAIL_HAS_NEXT_REPLY = 0x8531,
    WM_MAIL_OPEN_NEXT = 0x8532,
    WM_MAIL_OPEN_NEXT_REPLY = 0x8533,
    WM_MAIL_REPLY = 0x8540,  // news: Private E-mail Reply
    WM_MAIL_REPLY_ALL = 0x8541,
    WM_MAIL_FORWARD = 0x8542,
    WM_MAIL_FILE_COMPOSED = 0x8543,
    WM_MAIL_PUBLIC_REPLY = 0x8544,  // news: Public Posting Reply
    WM_MAIL_COMPOSE_OPEN = 0x8545,
    WM_MAIL_SAVE_TO_FILE = 0x8552,
    WM_MAIL_OPEN_FILE = 0x8553,
    WM_MAIL_NEWS_REFRESH = 0x8561,  // to the news window
    // To the compose view of a news article: its posting ended; wParam 1 when
    // the server took the article (mail/composeview.h).
    WM_ARTICLE_POST_ENDED = 0x8570,
    // The mail window's transfers (mail/mailtransfers.h).
    WM_MAIL_SENT = 0x8580,
    WM_MAIL_STARTRECEIVE = 0x8581,
    // A connection that ended (wParam: its session) is deleted here, posted
    // as a release: after the handler that ended it has returned.
    WM_MAIL_RELEASE = 0x8582,
    // The next slice of a restore of the backup.
    WM_MAIL_RESTORESTEP = 0x8583,
    // Step messages of the POP3 socket window (mail/popsock.h).
    WM_POP_CANCEL = 0x85A0,
    WM_POP_GREETING = 0x85A1,
    WM_POP_USERREPLY = 0x85A2,
    WM_POP_PASSREPLY = 0x85A3,
    WM_POP_STATREPLY = 0x85A4,
    WM_POP_RETRDATA = 0x85A5,
    WM_POP_XMITREPLY = 0x85A6,
    WM_POP_DELEREPLY = 0x85A7,
    WM_POP_RETRREPLY = 0x85A8,
    WM_POP_SENDREADY = 0x85A9,
    // The server's answer once the whole message has been transmitted.
    WM_POP_XMITDONE = 0x85AA,
    // The sizes of the messages (LIST), asked before the first RETR.
    WM_POP_LISTREPLY = 0x85AB,
    // QUIT's reply, which only closes the connection.
    WM_POP_QUITREPLY = 0x85AC,
    // The address book's Personal Information page selects a filled-in
    // nickname once a click in its box is over (mail/addrbookwnd.h).
    WM_PI_SELECT_NICKNAME = 0x85B0,

    // news messages: 0x8600-0x86FF
    // Step messages of the NNTP socket window (news/nntpsock.h).
    WM_NNTP_GREETING = 0x8600,
    WM_NNTP_BODYREPLY = 0x8601,
    WM_NNTP_GROUPREPLY = 0x8602,
    WM_NNTP_LISTREPLY = 0x8603,
    WM_NNTP_NEWGROUPSREPLY = 0x8604,
    WM_NNTP_POSTREPLY = 0x8605,
    WM_NNTP_QUITREPLY = 0x8606,
    WM_NNTP_XOVERREPLY = 0x8607,
    // Posted by the overview reader to itself between batches of lines.
    WM_NNTP_XOVERMORE = 0x8608,
    // To the news frame: status text (lParam a text), progress range (0
    // resets) and progress step.
    WM_NEWS_STATUSTEXT = 0x8610,
    WM_NEWS_PROGRESSRANGE = 0x8611,
    WM_NEWS_PROGRESSSTEP = 0x8612,
    // To the news view: open a compose window (news/newsview.h).
    WM_NEWS_COMPOSE = 0x8620,

    // ftp messages: 0x8700-0x87FF
    // The FTP sockets' events (ftp/ftpsock.h).
    WM_FTP_DATAEVENT = 0x8700,
    WM_FTP_CONTROLEVENT = 0x8701,
    WM_FTP_ACCEPTEVENT = 0x8702,
    // The transfer engine closes its connection (ftp/ftptransfer.cpp).
    WM_FTP_CLOSECONNECTION = 0x8710,
    // A received file's virus check has ended (ftp/ftpview.h).
    WM_FTP_VIRUSCHECKED = 0x8711,
    // The remote list's next turn of rows (wParam: the fill it belongs to).
    WM_FTP_FILLMORE = 0x8712,
    // A copy is over: the files it received are checked (ftp/ftpview.h).
    WM_FTP_CHECKRECEIVED = 0x8713,

    // telnet messages: 0x8800-0x88FF
    // The Telnet session's readiness message; every socket event of a Telnet
    // socket arrives with it (telnet/telnetsock.h).
    WM_TELNET_SOCKETEVENT = 0x8800,
};

enum : UINT {
    // core timers: 0x0001-0x00FF
    // The main frame's two system timers: the first ticks the timer table,
    // every timer message runs one step of the live-object queue
    // (core/timertable.h).
    kFrameTickTimer = 1,
    kFrameQueueTimer = 2,

    // net timers: 0x7F000200-0x7F0002FF

    // scene timers: 0x0001-0x03FF
    // The scene view's animation and clock (scene/animview.cpp) and the item
    // tip's delay (scene/scenetipwnd.cpp), through the timer table.
    kSceneAnimationTimer = 1,
    kSceneClockTimer = 2,
    kSceneTipTimer = 1000,

    // html timers: 0x7F000400-0x7F0004FF

    // browser timers: 0x7F000500-0x7F0005FF
    // The frame's animation (browser/htmlframe.cpp) and the view's scrolling
    // while a selection is dragged (browser/viewselect.cpp), through the
    // timer table.
    kBrowserAnimationTimer = 0x7F000501,
    kBrowserAutoScrollTimer = 0x7F000502,
    // A retrieval socket's idle check (browser/httpcatch.h) and the FTP
    // retrieval's wait for its data connection (browser/ftpcatch.cpp).
    kHttpIdleTimer = 0x7F000510,
    kFtpCatchDataWaitTimer = 0x7F000511,

    // mail timers: 0x7F000600-0x7F0006FF
    // The mail window's check for new mail and its Outbox, through the timer
    // table (mail/mailtransfers.h).
    kMailCheckTimer = 0x7F000601,
    kMailOutboxTimer = 0x7F000602,
    // The POP3 socket's check of how long the server has sent nothing
    // (mail/popsock.h).
    kPopIdleTimer = 0x7F000603,

    // news timers: 0x7F000700-0x7F0007FF
    // The news view's busy cursor (news/newsview.h).
    kNewsBusyTimer = 0x7F000701,

    // ftp timers: 0x7F000800-0x7F0008FF
    // The FTP socket's wait for its data connection and for the server's
    // greeting (ftp/ftpsock.cpp).
    kFtpDataWaitTimer = 0x7F000801,
    kFtpGreetingTimer = 0x7F000802,

    // telnet timers: 0x7F000900-0x7F0009FF
    // The terminal's frame of drawing (telnet/telnetview.cpp).
    kTelnetFrameTimer = 0x7F000901,
};

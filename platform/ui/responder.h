// The scripted responder: in tests it answers message boxes and modal
// dialogs instead of a person, and records what was asked. While one is
// installed no modal window waits for input.
#pragma once
#include "platform/base/wintypes.h"
#include <deque>
#include <functional>
#include <string>
#include <vector>

class CWnd;

struct ModalQuestion {
    // A pop-up menu is answered with the command to choose (0: none); its
    // text lists the enabled commands, one "id text" a line.
    enum Kind { MessageBox, Dialog, PopupMenu };
    Kind kind = MessageBox;
    // As the user reads them (UTF-8).
    std::string text;     // message text, or the dialog's caption
    std::string caption;  // message box caption
    UINT type = 0;        // message box type (MB_...)
    UINT id = 0;          // dialog template id; message box help id
    // The window a message box is shown over.
    HWND owner = nullptr;
};

class CModalResponder {
public:
    // Runs while the dialog is up (after its initialisation). It may set
    // controls and press buttons; when the dialog ended itself, its own
    // result is taken, else the script's return value ends it.
    using DialogScript = std::function<int(CWnd* dialog)>;

    CModalResponder();  // installs itself; responders nest
    ~CModalResponder();
    CModalResponder(const CModalResponder&) = delete;
    CModalResponder& operator=(const CModalResponder&) = delete;

    static CModalResponder* Current();

    void Answer(int result);  // next question answered with this result
    void AnswerDialog(DialogScript script);
    // With a delay, every box and dialog is shown and runs its real modal
    // loop, and the answer is given through the window itself once that
    // long has passed (a box's button is clicked, a dialog's script runs):
    // posted messages, timers and sockets are served meanwhile, as they are
    // while a user reads the box. 0 (the default) answers at once, before
    // any loop runs.
    void SetAnswerDelay(int nMilliseconds) { m_nAnswerDelay = nMilliseconds; }
    int AnswerDelay() const { return m_nAnswerDelay; }
    // Runs when a delayed answer is about to be given to a box, while the box
    // is up and its loop runs: a test looks at the program as the user sees it
    // then, whatever the machine's load made of the delay.
    void SetBeforeAnswer(std::function<void()> hook) { m_beforeAnswer = std::move(hook); }
    void BeforeAnswer() const
    {
        if (m_beforeAnswer)
            m_beforeAnswer();
    }
    // What answers a dialog nothing was scripted for (else Cancel).
    void SetDefaultDialogScript(DialogScript script) { m_defaultScript = std::move(script); }
    const std::vector<ModalQuestion>& Asked() const { return m_asked; }
    int Unanswered() const { return m_unanswered; }

    // Used by the platform's modal windows. An unscripted question is answered
    // with the default button (message box) or Cancel (dialog) and counted.
    int TakeMessageBoxAnswer(const ModalQuestion& q, int defaultResult);
    DialogScript TakeDialogScript(const ModalQuestion& q);

private:
    struct Entry {
        int result = 0;
        DialogScript script;
    };
    std::deque<Entry> m_answers;
    std::vector<ModalQuestion> m_asked;
    DialogScript m_defaultScript;
    std::function<void()> m_beforeAnswer;
    CModalResponder* m_outer = nullptr;
    int m_unanswered = 0;
    int m_nAnswerDelay = 0;
};

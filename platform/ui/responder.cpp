/*
 * Plays the user's part from a queue of prepared answers and keeps a log of the questions. Each
 * Take call logs its question first, then uses up the front answer or, with the queue empty,
 * counts the question and falls back to a default.
 */
#include "platform/ui/responder.h"

namespace {
CModalResponder* g_current = nullptr;
}

CModalResponder::CModalResponder() : m_outer(g_current) { g_current = this; }

// The one installed before becomes current again, so nested responders must go in reverse order of
// their creation.
CModalResponder::~CModalResponder() { g_current = m_outer; }

CModalResponder* CModalResponder::Current() { return g_current; }

void CModalResponder::Answer(int result) { m_answers.push_back({result, {}}); }

void CModalResponder::AnswerDialog(DialogScript script) { m_answers.push_back({0, std::move(script)}); }

int CModalResponder::TakeMessageBoxAnswer(const ModalQuestion& q, int defaultResult)
{
    m_asked.push_back(q);
    if (m_answers.empty()) {
        ++m_unanswered;
        return defaultResult;
    }
    Entry e = std::move(m_answers.front());
    m_answers.pop_front();
    return e.result;
}

CModalResponder::DialogScript CModalResponder::TakeDialogScript(const ModalQuestion& q)
{
    m_asked.push_back(q);
    if (m_answers.empty()) {
        ++m_unanswered;
        if (m_defaultScript)
            return m_defaultScript;
        return [](CWnd*) { return 2; };  // IDCANCEL
    }
    Entry e = std::move(m_answers.front());
    m_answers.pop_front();
    if (e.script)
        return e.script;
    // A plain number queued by Answer becomes a script that returns it without touching the
    // dialog.
    int result = e.result;
    return [result](CWnd*) { return result; };
}

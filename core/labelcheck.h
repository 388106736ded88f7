// SafeSurf page labels: "ss~~", three category characters and a caution
// digit, looked for in the first 512 bytes of a page.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"

class URL;

enum { LABEL_NONE = 0, LABEL_ALLOWED = 1, LABEL_REFUSED = 2 };

constexpr int kRatingCheckBytes = 512;

// First label verdict in the text (up to nLength bytes or a zero byte), or
// LABEL_NONE. A label lies wholly inside the text examined.
int FindRatingLabel(const char* pszText, int nLength);
// The label starting at pszText, nAvail bytes being examinable there. Only
// a digit counts as a caution level: anything else is no label.
int MatchRatingLabel(const char* pszText, int nAvail);
// Verdict of a label: allowed while the filter is off or the digit is
// within the logged-in user's label threshold.
int CheckRatingLabel(const char* pszLabel);

// The page decision: TRUE to show the page. A page without an allowing
// label is judged by its rating in the supplied list, when it has one.
// *pbUnrated, when given, tells a refused page that has no rating at all
// (no label, unknown to the list) from one whose rating is too high.
BOOL DecidePageRating(const char* pText, int nLength, const URL& url, BOOL* pbUnrated = nullptr);

// The HTML sink's side of the check. Armed when a page's header arrives
// with the filter on; while pending, the sink keeps every byte it gets and
// parses nothing until 512 bytes are there, or the page ends shorter.
class CPageRatingCheck {
public:
    enum Result { kWait, kShow, kRefuse };

    void Arm() { m_state = kPending; }
    BOOL IsPending() const { return m_state == kPending; }
    // The refused page had no rating at all.
    BOOL IsUnrated() const { return m_bUnrated; }
    // What the user is told of the refusal: which rule refused the page.
    CString GetRefusalText() const;
    int GetDecisionCount() const { return m_nDecisions; }

    // nValid: bytes in the buffer, those held from earlier blocks included.
    Result OnProcess(const char* pBuffer, int nValid, const URL& url);
    // End of data: a page still pending is decided on what there is.
    Result OnEnd(const char* pBuffer, int nValid, const URL& url);

private:
    enum State { kIdle, kPending, kRefusedState };
    Result Decide(const char* pBuffer, int nValid, const URL& url);

    State m_state = kIdle;
    int m_nDecisions = 0;
    BOOL m_bUnrated = FALSE;
};

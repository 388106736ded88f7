// SafeSurf caution levels: nine categories, 1 (not objectionable) .. 9
// (highly objectionable), and the data side of the SafeSurf dialog.
#pragma once
#include "platform/base/str.h"
#include "platform/base/wintypes.h"
#include "resources/bitmaps.h"
#include "resources/controls.h"
#include "resources/templates.h"

// 0 or 1 gives 1, 2 gives 4, 3 gives 7, anything else 9.
int CautionLevelForRating(LONG nRating);

constexpr int kSafeSurfCategoryCount = 9;

struct SafeSurfCategory {
    const char* pszCaption;  // printf form with the level
    UINT nBoxId;             // category box showing the caption
    UINT nSliderId;
};

// In the order the nine levels are stored, in the dialog and the user record.
extern const SafeSurfCategory g_safeSurfCategories[kSafeSurfCategoryCount];
extern const char* const kSafeSurfPrompt;

// The SafeSurf dialog's values: the caller sets them before the dialog runs
// and reads them back after OK; Cancel leaves them as they were.
class CSafeSurfLevels {
public:
    LONG m_nCaution[kSafeSurfCategoryCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    BOOL m_bSetByHand = FALSE;

    // What the User Properties dialog hands over: its values, with all nine
    // levels following the screening level shown there while the levels
    // were never set by hand.
    void PrepareFromUser(const LONG nCaution[kSafeSurfCategoryCount], BOOL bSetByHand, LONG nScreening);
    // After OK, back into the User Properties dialog's values.
    void CopyTo(LONG nCaution[kSafeSurfCategoryCount], BOOL& bSetByHand) const;

    static CString FormatCaption(int nCategory, LONG nLevel);
    // Slider range 1..9.
    static int SliderPosition(LONG nLevel);
};

// One run of the dialog's logic, for the widget to drive.
class CSafeSurfSession {
public:
    explicit CSafeSurfSession(CSafeSurfLevels& levels);

    int GetPosition(int nCategory) const { return m_nPos[nCategory]; }
    const CString& GetCaption(int nCategory) const { return m_strCaption[nCategory]; }
    BOOL IsSetByHand() const { return m_bSetByHand; }

    // A slider moved: caption and selection follow, the set-by-hand flag is
    // raised; the stored level changes only on OK.
    void OnSliderMoved(int nCategory, int nPosition);
    // OK: the positions become the levels.
    void OnOK();

private:
    CSafeSurfLevels& m_levels;
    int m_nPos[kSafeSurfCategoryCount];
    CString m_strCaption[kSafeSurfCategoryCount];
    BOOL m_bSetByHand;
};

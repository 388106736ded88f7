// Click actions: a clickable region of a laid-out page and what a click in
// it does. These are the base and the two actions of images: an image link
// (optionally a server-side image map) and a form's image button.
#pragma once
#include "platform/base/wintypes.h"

// The form an image button submits (the HTML engine's Element_FORM).
class IClickForm {
public:
    virtual ~IClickForm() = default;
    // Submits the form with the click point as the button's coordinates.
    virtual void SubmitAt(int x, int y) = 0;
};

// The application's navigation entry, which the browser registers. Until it
// does, a click opens nothing.
class IPageNavigator {
public:
    virtual ~IPageNavigator() = default;
    virtual int RetrieveAndShowDocument(LPCTSTR /*address*/, int /*mode*/, int /*flag*/) { return 0; }
};
IPageNavigator& PageNavigator();
// Null puts the default back.
void RegisterPageNavigator(IPageNavigator* pNavigator);
// PageNavigator().RetrieveAndShowDocument.
int RetrieveAndShowDocument(LPCTSTR address, int mode, int flag);

class CClickAction {
public:
    CClickAction(const RECT& rect, int32_t owner);
    virtual ~CClickAction();
    CClickAction(const CClickAction&) = delete;
    CClickAction& operator=(const CClickAction&) = delete;

    virtual int Click(POINT point);
    // The text for the status line; null for none.
    virtual LPCTSTR GetStatusText();

    enum : int32_t { ServerSideMap = 1 };

    RECT m_rect;
    int32_t m_nOwner;
    int32_t m_dwFlags = 0;
};

class CIsmapClickAction : public CClickAction {
public:
    CIsmapClickAction(const RECT& rect, LPCTSTR address, int32_t owner);
    ~CIsmapClickAction() override;

    // Opens the address, with "?x,y" of the point for a server-side map.
    int Click(POINT point) override;
    LPCTSTR GetStatusText() override { return m_pszAddress; }

private:
    char* m_pszAddress = nullptr;
};

class CImageSubmitClickAction : public CClickAction {
public:
    CImageSubmitClickAction(const RECT& rect, IClickForm* form, int32_t owner);

    int Click(POINT point) override;
    LPCTSTR GetStatusText() override { return "Submit Form"; }

private:
    IClickForm* m_pForm;  // not owned
};

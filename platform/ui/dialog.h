// Dialogs from templates with data exchange and validation by control id,
// the controls the program uses, and property sheets with wizard mode.
#pragma once
#include "platform/ui/wnd.h"
#include <vector>

// A name is enough here, since CStatic::SetBitmap takes just a pointer; code that passes one needs
// the class's own header.
class CBitmap;

struct DLGDEF;

// Control styles.
constexpr DWORD BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
                BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5, BS_AUTO3STATE = 0x6, BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9,
                BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF;
// These are single bits that can be combined, except ES_LEFT: it is zero, so it means that neither
// ES_CENTER nor ES_RIGHT is set and cannot be tested with &.
constexpr DWORD ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_UPPERCASE = 0x8,
                ES_LOWERCASE = 0x10, ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80,
                ES_READONLY = 0x800, ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;
// The first four are values, not bits: SS_ICON (0x3) equals SS_CENTER | SS_RIGHT, so compare the
// low bits as a number. SS_NOPREFIX is a separate flag.
constexpr DWORD SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3, SS_NOPREFIX = 0x80;
// The combo kind is a value in the low two bits: CBS_DROPDOWNLIST (0x3) contains both CBS_SIMPLE
// and CBS_DROPDOWN, so a test with & alone mistakes it for either of them.
constexpr DWORD LBS_NOTIFY = 0x1, LBS_SORT = 0x2, CBS_SIMPLE = 0x1, CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3,
                CBS_SORT = 0x100, CBS_AUTOHSCROLL = 0x40;
constexpr DWORD TBS_HORZ = 0x0, TBS_VERT = 0x2, TBS_AUTOTICKS = 0x1;
constexpr DWORD DS_CENTER = 0x0800;

// Control messages.
constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
               BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5;
constexpr UINT BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;
constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_SCROLLCARET = 0x00B7, EM_GETMODIFY = 0x00B8,
               EM_SETMODIFY = 0x00B9, EM_GETLINECOUNT = 0x00BA, EM_REPLACESEL = 0x00C2, EM_CANUNDO = 0x00C6,
               EM_UNDO = 0x00C7, EM_LIMITTEXT = 0x00C5, EM_SETREADONLY = 0x00CF, EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182, LB_RESETCONTENT = 0x0184,
               LB_SETCURSEL = 0x0186, LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A,
               LB_GETCOUNT = 0x018B, LB_SELECTSTRING = 0x018C, LB_FINDSTRING = 0x018F, LB_GETITEMDATA = 0x0199,
               LB_SETITEMDATA = 0x019A, LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT CB_LIMITTEXT = 0x0141, CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146,
               CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148, CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A,
               CB_RESETCONTENT = 0x014B, CB_FINDSTRING = 0x014C, CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E,
               CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151, CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT TBM_GETPOS = 0x0400, TBM_GETRANGEMIN = 0x0401, TBM_GETRANGEMAX = 0x0402, TBM_SETPOS = 0x0405,
               TBM_SETRANGE = 0x0406, TBM_SETRANGEMIN = 0x0407, TBM_SETRANGEMAX = 0x0408, TBM_SETSEL = 0x040A,
               TBM_SETSELSTART = 0x040B, TBM_SETSELEND = 0x040C, TBM_GETSELSTART = 0x0411, TBM_GETSELEND = 0x0412,
               TBM_CLEARSEL = 0x0413;
// Numbers from 0x0400 up belong to the receiving control's class and overlap: 0x0405 is PBM_STEPIT
// for a progress bar but TBM_SETPOS for a slider. A message sent to the wrong kind of control is
// thus misread, not rejected by its number.
constexpr UINT PBM_SETRANGE = 0x0401, PBM_SETPOS = 0x0402, PBM_STEPIT = 0x0405, PBM_SETSTEP = 0x0404;
// Up-down ("spin") controls.
constexpr DWORD UDS_WRAP = 0x0001, UDS_SETBUDDYINT = 0x0002, UDS_ALIGNRIGHT = 0x0004, UDS_ALIGNLEFT = 0x0008,
                UDS_AUTOBUDDY = 0x0010, UDS_ARROWKEYS = 0x0020, UDS_NOTHOUSANDS = 0x0080;
constexpr UINT UDM_SETRANGE = 0x0465, UDM_GETRANGE = 0x0466, UDM_SETPOS = 0x0467, UDM_GETPOS = 0x0468,
               UDM_SETBUDDY = 0x0469, UDM_GETBUDDY = 0x046A;
// As both are -1, an index returned by a find or selection call must be checked before it is used
// as a row number.
constexpr int LB_ERR = -1, CB_ERR = -1;

// Makes the controls of a dialog template inside a window (dialogs, pages,
// form views).
void CreateDialogControls(CWnd* pParent, const DLGDEF* def);

// The program's own control classes: a template's custom control (its text
// names the class) of a registered class is made as a new object of that
// class, which deletes itself once its window is gone. Registering a name
// twice fails; the factory registered first stays.
using CONTROLFACTORY = CWnd* (*)();
// The factory is a plain function pointer without arguments, so a lambda fits only if it captures
// nothing. What it returns must come from new, because the object later deletes itself.
BOOL RegisterControlClass(LPCTSTR lpszClassName, CONTROLFACTORY pfnNew);
// Null when no class of that name is registered.
CONTROLFACTORY GetControlClass(LPCTSTR lpszClassName);

// The record of an owner-drawn control's painting (WM_DRAWITEM). The parent
// hands it back to the control's own DrawItem unless it draws the item itself.
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x1, ODA_SELECT = 0x2, ODA_FOCUS = 0x4;
// Bits that may be set together: a pressed button that has the focus shows ODS_SELECTED |
// ODS_FOCUS, 0x11. Test each with &, never the whole state with ==.
constexpr UINT ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8, ODS_FOCUS = 0x10;
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    // ODA_ bits: why the item is being painted.
    UINT itemAction;
    // ODS_ bits: how the item should look now.
    UINT itemState;
    HWND hwndItem;
    // Being a CDC already, it is drawn on directly, with no CDC::FromHandle step as Windows code
    // needs for its hDC.
    CDC* pDC;  // the paint context (a device context handle on Windows)
    RECT rcItem;
    DWORD_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // SendMessage is not const, so the const getters in these classes cast the const away to send
    // a query. The result is one of the BST_ values; with the 3-state styles it can be
    // BST_INDETERMINATE (2), so do not treat it as a plain yes or no.
    int GetCheck() const { return int(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck)); }
    // Paints a BS_OWNERDRAW button; nothing by default.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Positions count the CR LF of a line end as two characters.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    // Both arguments are overwritten. Equal values mean that nothing is selected and give the
    // caret position.
    void GetSel(int& nStartChar, int& nEndChar) const;
    BOOL CanUndo() const { return BOOL(const_cast<CEdit*>(this)->SendMessage(EM_CANUNDO)); }
    BOOL Undo() { return BOOL(SendMessage(EM_UNDO)); }
    // Cut, Copy and Paste go through the clipboard; Clear deletes the selection and leaves the
    // clipboard alone.
    void Cut() { SendMessage(WM_CUT); }
    void Copy() { SendMessage(WM_COPY); }
    void Paste() { SendMessage(WM_PASTE); }
    void Clear() { SendMessage(WM_CLEAR); }
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // Labels that are never looked up can share the default id. Give a real one to a control that
    // must be found by id, for example by data exchange.
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    // Shows a copy of the picture from the control's top-left corner; null
    // clears it.
    void SetBitmap(CBitmap* pBitmap);
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Use the returned index for SetItemData instead of assuming the last row: with LBS_SORT the
    // string lands at its sorted place.
    int AddString(LPCTSTR s) { return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    // Places the string at row i even in a sorted list; -1 appends it.
    int InsertString(int i, LPCTSTR s)
    {
        return int(SendMessage(LB_INSERTSTRING, WPARAM(i), reinterpret_cast<LPARAM>(s)));
    }
    // Later rows move up by one, so delete several rows from the highest index down, or the
    // remaining indexes point at the wrong rows.
    int DeleteString(UINT i) { return int(SendMessage(LB_DELETESTRING, i)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return int(const_cast<CListBox*>(this)->SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return int(const_cast<CListBox*>(this)->SendMessage(LB_GETCURSEL)); }
    // Passing -1 removes the selection; LB_ERR is then the normal result, not a failure.
    int SetCurSel(int i) { return int(SendMessage(LB_SETCURSEL, WPARAM(i))); }
    void GetText(int i, CString& r) const;
    int GetTextLen(int i) const { return int(const_cast<CListBox*>(this)->SendMessage(LB_GETTEXTLEN, WPARAM(i))); }
    // Matches by beginning, ignoring case. The search starts after row start and wraps round to
    // the top; pass -1 to begin with row 0. So "Art" also finds "Arthur"; FindStringExact wants
    // the whole string.
    int FindString(int start, LPCTSTR s) const
    {
        return int(const_cast<CListBox*>(this)->SendMessage(LB_FINDSTRING, WPARAM(start), reinterpret_cast<LPARAM>(s)));
    }
    int FindStringExact(int start, LPCTSTR s) const
    {
        return int(
            const_cast<CListBox*>(this)->SendMessage(LB_FINDSTRINGEXACT, WPARAM(start), reinterpret_cast<LPARAM>(s)));
    }
    // Searches as FindString does, by beginning, and also selects the row found. To select an
    // exact text, pass the result of FindStringExact to SetCurSel.
    int SelectString(int start, LPCTSTR s)
    {
        return int(SendMessage(LB_SELECTSTRING, WPARAM(start), reinterpret_cast<LPARAM>(s)));
    }
    // A failure gives LB_ERR converted to DWORD_PTR, which looks the same as a stored value of -1.
    DWORD_PTR GetItemData(int i) const
    {
        return DWORD_PTR(const_cast<CListBox*>(this)->SendMessage(LB_GETITEMDATA, WPARAM(i)));
    }
    // The value is kept as a bare number. If it is a pointer, the caller still owns the object and
    // must free it when the row goes.
    int SetItemData(int i, DWORD_PTR d) { return int(SendMessage(LB_SETITEMDATA, WPARAM(i), LPARAM(d))); }
};

// Mirrors CListBox, but with the CB_ message numbers: adding is 0x0143 here and 0x0180 there.
// Hence neither class can stand in for the other on the same window.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int AddString(LPCTSTR s) { return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int InsertString(int i, LPCTSTR s)
    {
        return int(SendMessage(CB_INSERTSTRING, WPARAM(i), reinterpret_cast<LPARAM>(s)));
    }
    int DeleteString(UINT i) { return int(SendMessage(CB_DELETESTRING, i)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETCOUNT)); }
    // CB_ERR when no row is selected, which also happens when the user has typed text of their own
    // into an editable combo.
    int GetCurSel() const { return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int i) { return int(SendMessage(CB_SETCURSEL, WPARAM(i))); }
    // Reads the text of a list row, not what stands in the edit part; that is the window's own
    // text.
    void GetLBText(int i, CString& r) const;
    int FindString(int start, LPCTSTR s) const
    {
        return int(
            const_cast<CComboBox*>(this)->SendMessage(CB_FINDSTRING, WPARAM(start), reinterpret_cast<LPARAM>(s)));
    }
    int FindStringExact(int start, LPCTSTR s) const
    {
        return int(
            const_cast<CComboBox*>(this)->SendMessage(CB_FINDSTRINGEXACT, WPARAM(start), reinterpret_cast<LPARAM>(s)));
    }
    int SelectString(int start, LPCTSTR s)
    {
        return int(SendMessage(CB_SELECTSTRING, WPARAM(start), reinterpret_cast<LPARAM>(s)));
    }
    DWORD_PTR GetItemData(int i) const
    {
        return DWORD_PTR(const_cast<CComboBox*>(this)->SendMessage(CB_GETITEMDATA, WPARAM(i)));
    }
    int SetItemData(int i, DWORD_PTR d) { return int(SendMessage(CB_SETITEMDATA, WPARAM(i), LPARAM(d))); }
};

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Both ends travel as 16-bit words in one LPARAM, minimum in the low word. Larger values lose
    // their upper bits: 70000 would arrive as 4464.
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE)
    {
        SendMessage(TBM_SETRANGE, WPARAM(bRedraw), MAKELPARAM(WORD(nMin), WORD(nMax)));
    }
    int GetPos() const { return int(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETPOS)); }
    // Unlike the range, the position takes up the whole LPARAM and is not cut to 16 bits. TRUE
    // asks for a redraw.
    void SetPos(int n) { SendMessage(TBM_SETPOS, TRUE, n); }
    int GetRangeMin() const { return int(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return int(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETRANGEMAX)); }
    // The selection range, drawn as a band in the channel; -1 and -1 when
    // there is none.
    void SetSelection(int nMin, int nMax) { SendMessage(TBM_SETSEL, TRUE, MAKELPARAM(WORD(nMin), WORD(nMax))); }
    void ClearSel(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARSEL, WPARAM(bRedraw)); }
    void GetSelection(int& nMin, int& nMax) const
    {
        nMin = int(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETSELSTART));
        nMax = int(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETSELEND));
    }
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The conversion to WORD keeps the bits of a negative bound: -5 is sent as 0xFFFB.
    void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(WORD(nLower), WORD(nUpper))); }
    int SetPos(int n) { return int(SendMessage(PBM_SETPOS, WPARAM(n))); }
};

// An up-down control: two arrows that step a number, shown in its buddy
// window (the control before it in the template, with UDS_AUTOBUDDY) when
// it has UDS_SETBUDDYINT. Steps are told to the parent as WM_VSCROLL with
// SB_THUMBPOSITION and the new position.
class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The upper bound goes into the low word, the reverse of the slider and the progress bar:
    // SetRange(0, 100) sends 0x00000064. GetRange unpacks in the same order, so the two must be
    // changed together.
    void SetRange(short nLower, short nUpper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(WORD(nUpper), WORD(nLower))); }
    // The casts to short bring back the sign: a lower bound of -10 comes as 0xFFF6 in the high
    // word and would read as 65526 without them.
    void GetRange(int& lower, int& upper) const
    {
        const DWORD r = DWORD(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETRANGE));
        lower = short(HIWORD(r));
        upper = short(LOWORD(r));
    }
    // Returns the previous position, with its sign restored by the cast to short. The new one is
    // cut to 16 bits, as the bounds are.
    int SetPos(int nPos) { return short(LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(WORD(nPos), 0)))); }
    // The position in the low word; the high word is not 0 when the buddy's
    // text is not a number.
    int GetPos() const { return int(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETPOS)); }
};

// Data exchange between a dialog's members and its controls.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    // The direction: TRUE copies from the controls into the members and validates, FALSE fills the
    // controls from the members.
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // An exchange routine calls this before touching its control, so that the control is on record
    // if Fail has to put the focus somewhere.
    HWND PrepareCtrl(int nIDC);
    // As PrepareCtrl, but also marks the control as an edit, whose text can be selected on
    // failure.
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the control last prepared and ends the exchange.
    [[noreturn]] void Fail();
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// The member's type picks the overload. The reference is written when saving and read otherwise.
// As Fail does not return, a bad number ends the exchange there: members handled earlier keep
// their new values and later ones their old.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The id is that of the first button in the group, and value is the zero-based place of the
// checked one, -1 for none. With the third button checked, value is 2.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// Ties the C++ object to the template's control, so the object must live as long as the dialog
// window.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The DDV_ checks take no control id; a failure falls on the control prepared last. Call each one
// directly after the DDX_ call for the same member, or the focus goes to the wrong control.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    // Only names the template; the window comes with DoModal or Create.
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    // Commands the dialog does not handle go to the application last, as a
    // Help button reaches the application's help.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Modeless: the window from the template, its controls, WM_INITDIALOG.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Return TRUE to let the focus go to the default control, FALSE if the override has set the
    // focus itself.
    virtual BOOL OnInitDialog();
    // The default ends a modal dialog. A modeless one made with Create should override this and
    // OnCancel to destroy its window instead.
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);
    BOOL IsEnded() const { return m_bEnded; }

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    HWIDGET CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs) override;
    // Makes the window and the template's controls inside pParentWidget's window.
    BOOL CreateFromTemplate(CWnd* pParentWnd, DWORD dwStyle);
    afx_msg LRESULT OnInitDialogMsg(WPARAM, LPARAM);
    afx_msg void OnClose();
    // Not declared virtual here, unlike OnOK, so a derived dialog changes the OK button's effect
    // by overriding OnOK.
    afx_msg void OnOKCommand();
    afx_msg void OnCancelCommand();
    BOOL m_bEnded = FALSE;
    // The initial -1 differs from both IDOK (1) and IDCANCEL (2).
    int m_nModalResult = -1;
    DECLARE_MESSAGE_MAP()
};

// Property sheets and pages.
constexpr DWORD PSWIZB_BACK = 0x1, PSWIZB_NEXT = 0x2, PSWIZB_FINISH = 0x4, PSWIZB_DISABLEDFINISH = 0x8;
// Plain numbers for PressButton, not to be mixed with the PSWIZB_ bits: Finish is 2 here but 0x4
// there.
constexpr int PSBTN_BACK = 0, PSBTN_NEXT = 1, PSBTN_FINISH = 2, PSBTN_OK = 3, PSBTN_APPLYNOW = 4, PSBTN_CANCEL = 5;

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    // Runs each time the page is about to show, which makes it the usual place to call the sheet's
    // SetWizardButtons. Returning FALSE refuses the activation.
    virtual BOOL OnSetActive();
    // Returning FALSE keeps the user on this page, for instance when its data does not validate.
    virtual BOOL OnKillActive();
    void OnOK() override;
    void OnCancel() override;
    virtual BOOL OnQueryCancel();
    // The result steers the wizard: 0 moves on, -1 stays on this page, and another value names the
    // template id of the page to show. OnWizardNext follows the same rule.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    // TRUE lets the sheet close; FALSE keeps it open.
    virtual BOOL OnWizardFinish();
    CPropertySheet* GetSheet() const { return m_pSheet; }
    CString m_strCaption;

protected:
    BOOL m_bModified = FALSE;
    // Null at first, so GetSheet can return null for a page that belongs to no sheet.
    CPropertySheet* m_pSheet = nullptr;
    // Lets the sheet reach the protected members, such as m_pSheet and the handlers inherited from
    // CDialog.
    friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    // A literal 0 as the sole argument fits this constructor and the next equally well and does
    // not compile; use nullptr for no caption.
    explicit CPropertySheet(LPCTSTR pszCaption = nullptr, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    // The order of the calls sets the page indexes. The pages are held by pointer, so they must
    // outlive their use by the sheet.
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    int GetPageIndex(CPropertyPage* pPage) const;
    BOOL SetActivePage(int nPage);
    // A literal 0 selects the int overload, hence the first page, not a null page.
    BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
    // Just sets a flag, so call it before DoModal builds the window.
    void SetWizardMode() { m_bWizard = TRUE; }
    void SetWizardButtons(DWORD dwFlags);
    DWORD GetWizardButtons() const { return m_dwWizButtons; }
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
    // Acts as if the user pressed the button.
    void PressButton(int nButton);
    void EndDialog(int nEndID);
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    BOOL IsEnded() const { return m_bEnded; }

protected:
    HWIDGET CreateWidget(HWIDGET hParent, const CREATESTRUCT& cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL Activate(int nPage);
    void UpdateButtons();
    void GoTo(LRESULT target, int step);
    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
    UINT m_nStartPage = 0;
    BOOL m_bWizard = FALSE;
    // Finish is not among the defaults; the last page of a wizard has to ask for it with
    // SetWizardButtons.
    DWORD m_dwWizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    CString m_strCaption;
    CString m_strFinishText;
    CWnd* m_pParentWnd = nullptr;
    BOOL m_bEnded = FALSE;
    // Starts as 2, the value of IDCANCEL.
    int m_nResult = 2;
    // Defined out of this header, so its contents can change without rebuilding the sheet's users.
    // Code that deletes a Parts must see the full definition.
    struct Parts;
    Parts* m_parts = nullptr;
};

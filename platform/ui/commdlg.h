// The common dialogs: file open/save, font, colour, print and the modeless
// find/replace dialog, with the class library's classes and the records the
// system fills. They are Qt dialogs underneath. While a test responder is
// installed, a modal common dialog is one question to it (kind Dialog, id the
// dialog's template id below, text its title); the script gets the dialog
// object and answers through the record (or CFileDialog::Choose), as the
// user's choices would.
#pragma once
#include "platform/ui/dialog.h"
#include "platform/draw/dc.h"
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Template ids of the common dialogs (what the responder is told).
constexpr UINT FILEOPENORD = 1536, PRINTDLGORD = 1538, FINDDLGORD = 1540, REPLACEDLGORD = 1541, FONTDLGORD = 1543,
               COLORDLG = 10;

// Errors of the last common dialog (CommDlgExtendedError).
constexpr DWORD CDERR_GENERALCODES = 0x0000, PDERR_NODEFAULTPRN = 0x1008, FNERR_SUBCLASSFAILURE = 0x3001,
                FNERR_INVALIDFILENAME = 0x3002, FNERR_BUFFERTOOSMALL = 0x3003;
DWORD CommDlgExtendedError();

class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd);

protected:
    // Asks the responder (or shows the Qt dialog through show) and returns
    // the answer: IDOK or IDCANCEL.
    using ShowFn = int (*)(CCommonDialog* self);
    int AskOnce(UINT nTemplate, const CString& title, ShowFn show);
};

// Open/save file dialogs.
constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_NOCHANGEDIR = 0x8,
                OFN_SHOWHELP = 0x10, OFN_NOVALIDATE = 0x100, OFN_ALLOWMULTISELECT = 0x200,
                OFN_EXTENSIONDIFFERENT = 0x400, OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000,
                OFN_CREATEPROMPT = 0x2000, OFN_NOREADONLYRETURN = 0x8000, OFN_NOTESTFILECREATE = 0x10000,
                OFN_NONETWORKBUTTON = 0x20000, OFN_EXPLORER = 0x80000, OFN_NODEREFERENCELINKS = 0x100000,
                OFN_LONGNAMES = 0x200000;

struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = nullptr;
    // Pairs of display text and patterns, each ending in a zero byte, then
    // one more zero byte.
    LPCTSTR lpstrFilter = nullptr;
    DWORD nFilterIndex = 0;      // 1-based; 0 = the first
    LPTSTR lpstrFile = nullptr;  // in: initial name; out: the full path
    DWORD nMaxFile = 0;
    LPTSTR lpstrFileTitle = nullptr;  // out: the name without directory
    DWORD nMaxFileTitle = 0;
    LPCTSTR lpstrInitialDir = nullptr;
    LPCTSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;     // of the name in lpstrFile
    WORD nFileExtension = 0;  // of the extension in lpstrFile (0: none)
    LPCTSTR lpstrDefExt = nullptr;
};

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // The filter is in the class library's form: "Text|*.txt|All|*.*||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);

    // IDOK with the chosen path in m_ofn, or IDCANCEL (CommDlgExtendedError
    // tells a failure from the user's cancel: an invalid initial name gives
    // FNERR_INVALIDFILENAME without showing anything).
    INT_PTR DoModal() override;

    CString GetPathName() const;   // the full path
    CString GetFileName() const;   // name and extension
    CString GetFileExt() const;    // extension without the dot
    CString GetFileTitle() const;  // name without the extension

    // The user's choice inside the dialog: a path (relative to the dialog's
    // directory when not absolute) and, when not 0, the filter chosen.
    // Used by the Qt dialog and by test scripts.
    void Choose(const CString& path, DWORD nFilterIndex = 0);

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;

    // The record's filter (zero-separated pairs) as display text/patterns.
    static std::vector<std::pair<CString, CString>> FilterPairs(LPCTSTR lpstrFilter);
    // Whether a name (without directory) may be offered or chosen.
    static BOOL IsValidFileName(const CString& name);
    CString StartDirectory() const;

private:
    // Checks the choice against the flags, asking the questions the dialog
    // asks: 1 accepted, 0 the dialog stays open, -1 it fails.
    int ValidateChoice();
    std::string m_strFilter;  // the filter in the record's zero-separated form
    CString m_strDefExt;
    CString m_strChosen;  // the choice made in the dialog
    DWORD m_nChosenFilter = 0;
    CString m_strTitleBuf;
    char m_szFileName[4096] = {};
    char m_szFileTitle[1024] = {};
    friend int ShowFileDialog(CCommonDialog*);
};

// Font dialog.
constexpr DWORD CF_SCREENFONTS = 0x1, CF_PRINTERFONTS = 0x2, CF_BOTH = 0x3, CF_SHOWHELP = 0x4,
                CF_INITTOLOGFONTSTRUCT = 0x40, CF_USESTYLE = 0x80, CF_EFFECTS = 0x100, CF_APPLY = 0x200,
                CF_ANSIONLY = 0x400, CF_SCRIPTSONLY = CF_ANSIONLY, CF_NOVECTORFONTS = 0x800, CF_NOSIMULATIONS = 0x1000,
                CF_LIMITSIZE = 0x2000, CF_FIXEDPITCHONLY = 0x4000, CF_WYSIWYG = 0x8000, CF_FORCEFONTEXIST = 0x10000,
                CF_SCALABLEONLY = 0x20000, CF_TTONLY = 0x40000, CF_NOFACESEL = 0x80000, CF_NOSTYLESEL = 0x100000,
                CF_NOSIZESEL = 0x200000;
constexpr WORD SIMULATED_FONTTYPE = 0x8000, PRINTER_FONTTYPE = 0x4000, SCREEN_FONTTYPE = 0x2000, BOLD_FONTTYPE = 0x0100,
               ITALIC_FONTTYPE = 0x0200, REGULAR_FONTTYPE = 0x0400;

struct CHOOSEFONT {
    DWORD lStructSize = sizeof(CHOOSEFONT);
    HWND hwndOwner = nullptr;
    void* hDC = nullptr;
    LOGFONT* lpLogFont = nullptr;  // in (with CF_INITTOLOGFONTSTRUCT) and out
    INT iPointSize = 0;            // out: tenths of a point
    DWORD Flags = 0;
    COLORREF rgbColors = 0;  // in and out, with CF_EFFECTS
    WORD nFontType = 0;
    INT nSizeMin = 0, nSizeMax = 0;  // with CF_LIMITSIZE
};

// Runs the font dialog on the record; TRUE on OK.
BOOL ChooseFont(CHOOSEFONT* lpcf);

class CFontDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFontDialog)
public:
    explicit CFontDialog(LPLOGFONT lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         void* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    void GetCurrentFont(LPLOGFONT lplf) const { *lplf = m_lf; }
    CString GetFaceName() const { return m_lf.lfFaceName; }
    int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    // The user's choice: the font, its size in tenths of a point, the colour.
    void Choose(const LOGFONT& lf, int nPointSizeTenths, COLORREF clr);

    CHOOSEFONT m_cf;
    LOGFONT m_lf{};
};

// Colour dialog.
constexpr DWORD CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2, CC_PREVENTFULLOPEN = 0x4, CC_SHOWHELP = 0x8, CC_SOLIDCOLOR = 0x80,
                CC_ANYCOLOR = 0x100;

struct CHOOSECOLOR {
    DWORD lStructSize = sizeof(CHOOSECOLOR);
    HWND hwndOwner = nullptr;
    COLORREF rgbResult = 0;            // in (with CC_RGBINIT) and out
    COLORREF* lpCustColors = nullptr;  // 16 custom colours, kept by the caller
    DWORD Flags = 0;
};

class CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    // The user's choice.
    void Choose(COLORREF clr) { m_cc.rgbResult = clr; }

    CHOOSECOLOR m_cc;
    // The custom colours the dialog offers unless the caller gives its own.
    static COLORREF clrSavedCustom[16];
};

// Print dialog.
constexpr DWORD PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4, PD_NOPAGENUMS = 0x8,
                PD_COLLATE = 0x10, PD_PRINTTOFILE = 0x20, PD_PRINTSETUP = 0x40, PD_NOWARNING = 0x80,
                PD_RETURNDC = 0x100, PD_RETURNIC = 0x200, PD_RETURNDEFAULT = 0x400, PD_SHOWHELP = 0x800,
                PD_USEDEVMODECOPIES = 0x40000, PD_DISABLEPRINTTOFILE = 0x80000, PD_HIDEPRINTTOFILE = 0x100000;

struct PRINTDLG {
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = nullptr;
    DWORD Flags = 0;
    WORD nFromPage = 0, nToPage = 0, nMinPage = 0, nMaxPage = 0, nCopies = 1;
};

class CPrintDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog() override;
    INT_PTR DoModal() override;
    int GetFromPage() const;
    int GetToPage() const;
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }

    // Starts drawing on the chosen printer; FALSE when it cannot start (no
    // printer, a file that cannot be written).
    BOOL CreatePrinterDC(CDC& dc);
    // Ends the job CreatePrinterDC started, once the device context has
    // ended it (bDone: EndDoc, every page printed) or given it up (AbortDoc).
    // A file the job printed to takes the chosen name only when the job was
    // done whole: a cancelled or failed job leaves no file behind, and a
    // file that had the name before stays as it was. FALSE when a done job's
    // file could not be put in place.
    BOOL EndPrinting(BOOL bDone);
    // The printer's printable area at the given resolution.
    CRect GetPrintableRect(int nDpiX, int nDpiY);
    // The dialog's print-to-file choice: a PDF file at the path.
    void PrintToFile(const CString& strPath);
    // The chosen printer's name ("PDF" for a file) and where its output
    // goes (the file's path; empty for a printer).
    CString GetDeviceName();
    CString GetPortName();

    PRINTDLG m_pd;

private:
    // The printer the dialog set up (made on first use); the printing loop
    // draws on it.
    struct Printer;
    Printer& GetPrinter();
    BOOL m_bPrintSetupOnly;
    std::unique_ptr<Printer> m_pPrinter;
    friend int ShowPrintDialog(CCommonDialog*);
};

// Find/replace dialog: modeless. Its events go to the owner as the
// registered message FINDMSGSTRING with the record as second parameter.
#define FINDMSGSTRING "commdlg_FindReplace"
constexpr DWORD FR_DOWN = 0x1, FR_WHOLEWORD = 0x2, FR_MATCHCASE = 0x4, FR_FINDNEXT = 0x8, FR_REPLACE = 0x10,
                FR_REPLACEALL = 0x20, FR_DIALOGTERM = 0x40, FR_SHOWHELP = 0x80, FR_NOUPDOWN = 0x400,
                FR_NOMATCHCASE = 0x800, FR_NOWHOLEWORD = 0x1000, FR_HIDEUPDOWN = 0x4000, FR_HIDEMATCHCASE = 0x8000,
                FR_HIDEWHOLEWORD = 0x10000;
// Control ids of the find/replace template.
constexpr UINT IDC_FIND_WHAT = 0x480, IDC_REPLACE_WITH = 0x481, IDC_FIND_WHOLEWORD = 0x410, IDC_FIND_MATCHCASE = 0x411,
               IDC_FIND_UP = 0x420, IDC_FIND_DOWN = 0x421, IDC_REPLACE = 0x400, IDC_REPLACE_ALL = 0x401;

struct FINDREPLACE {
    DWORD lStructSize = sizeof(FINDREPLACE);
    HWND hwndOwner = nullptr;
    DWORD Flags = 0;
    LPTSTR lpstrFindWhat = nullptr;
    LPTSTR lpstrReplaceWith = nullptr;
    WORD wFindWhatLen = 0;
    WORD wReplaceWithLen = 0;
    LPARAM lCustData = 0;
};

class CFindReplaceDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFindReplaceDialog)
public:
    // Made with new; the dialog deletes itself when its window is gone.
    CFindReplaceDialog();
    ~CFindReplaceDialog() override;
    BOOL Create(BOOL bFindDialogOnly, LPCTSTR lpszFindWhat, LPCTSTR lpszReplaceWith = nullptr, DWORD dwFlags = FR_DOWN,
                CWnd* pParentWnd = nullptr);
    static CFindReplaceDialog* GetNotifier(LPARAM lParam);

    CString GetFindString() const { return m_fr.lpstrFindWhat; }
    CString GetReplaceString() const { return m_fr.lpstrReplaceWith; }
    BOOL FindNext() const { return (m_fr.Flags & FR_FINDNEXT) != 0; }

    FINDREPLACE m_fr;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ReadControls();
    void Notify(DWORD dwEvent);
    char m_szFindWhat[128] = {};
    char m_szReplaceWith[128] = {};
    BOOL m_bFindOnly = TRUE;
    BOOL m_bTerminated = FALSE;
};

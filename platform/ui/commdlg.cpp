/*
 * Puts the file, font, colour and print dialogs of the Windows common dialogs on Qt dialogs, and
 * builds the find/replace box from dialog templates. The modal ones clear a shared error code,
 * then give AskOnce a show function; a current responder answers in its place, otherwise the
 * function fills a Qt dialog from the record and runs it. The answer goes back into the record,
 * for files only after a check that may ask again. Printing to a file goes on after the dialog:
 * CreatePrinterDC opens the job and EndPrinting must close it. The find/replace box is modeless:
 * it reports by messages to its owner and deletes itself.
 */
#include "platform/ui/commdlg.h"
#include "platform/base/file.h"
#include "platform/base/filesystem.h"
#include "platform/base/ownfiles.h"
#include "platform/ui/wnd_p.h"

#include "platform/base/filesystem.h"
#include "platform/base/safefile.h"

#include "platform/draw/dc_p.h"
#include "platform/ui/frame.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox_p.h"
#include "platform/draw/qtstr_p.h"
#include "platform/ui/regmsg.h"
#include "platform/ui/resource.h"
#include "platform/ui/responder.h"
#include "platform/ui/wndtable.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFindReplaceDialog, CCommonDialog)

namespace {
// Cleared at the start of every DoModal here, so after IDCANCEL a zero means the user cancelled
// and another value that the dialog failed.
DWORD g_lastError = 0;
// The find/replace objects now alive: the constructor adds each, the destructor takes it out, and
// GetNotifier searches here.
std::vector<CFindReplaceDialog*> g_findDialogs;

// Copies at most size - 1 bytes and ends them with a zero: with size 4, "abcdef" becomes "abc". A
// null source gives an empty text.
void CopyText(char* dst, size_t size, const char* src)
{
    // Must come first: size is unsigned, so size - 1 would wrap to a huge length, and there is no
    // room even for the final zero.
    if (!size)
        return;
    size_t n = src ? std::min(std::strlen(src), size - 1) : 0;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = 0;
}

// The widget of the top-level window over the given parent, or over the main window when none is
// given; with neither the Qt dialog gets no parent.
QWidget* OwnerWidget(CWnd* pParent)
{
    CWnd* w = pParent ? pParent : AfxGetMainWnd();
    if (w && w->GetTopLevelParent())
        w = w->GetTopLevelParent();
    return w ? GetWidget(w) : nullptr;
}

// Shows a Qt dialog modally through the platform's modal loop, so posted
// messages, timers and sockets go on being served.
bool RunQtDialog(QDialog& d)
{
    d.setWindowModality(Qt::ApplicationModal);
    bool done = false;
    // Connected before show() so that no ending is missed. Accepting and rejecting both emit
    // finished; which of them it was is read from result() after the loop.
    QObject::connect(&d, &QDialog::finished, &d, [&done] { done = true; });
    d.show();
    CWnd* pOwner = d.parentWidget() ? WndFromWidget(d.parentWidget()->window()) : nullptr;
    // The loop runs while the first callback returns true. The last one lets the loop end the
    // dialog from outside: reject() emits finished, which sets done.
    RunModalLoop([&done] { return !done; }, pOwner ? pOwner->m_hWnd : nullptr, FALSE, [&d] { d.reject(); });
    return d.result() == QDialog::Accepted;
}

// The initial name as directory and name. A Windows-form path ("e:\\setup.exe")
// keeps its name only: its directory cannot exist here.
void SplitInitial(LPCTSTR lpstrFile, CString& dir, CString& name)
{
    // "/home/a/b.txt" gives "/home/a" and "b.txt", "/b.txt" gives "/" and "b.txt", and a bare
    // "b.txt" leaves the directory empty. A null file counts as an empty name.
    CString initial = lpstrFile ? lpstrFile : "";
    int slash = initial.ReverseFind('/'), back = initial.ReverseFind('\\');
    dir.Empty();
    // The last separator is a backslash, so this is the Windows form; the directory stays empty
    // and StartDirectory falls back to the current one.
    if (back > slash) {
        name = initial.Mid(back + 1);
        return;
    }
    name = initial.Mid(slash + 1);
    if (slash >= 0)
        dir = slash == 0 ? CString("/") : initial.Left(slash);
    // A drive letter without any separator: "c:b.txt" becomes "b.txt". Without this the colon
    // would make IsValidFileName refuse the name. The BYTE cast keeps the argument of isalpha in
    // its allowed range.
    if (name.GetLength() >= 2 && name[1] == ':' && std::isalpha(BYTE(name[0])) && slash < 0)
        name = name.Mid(2);
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

int Ask(const CString& text, const CString& caption, UINT type)
{
    return ShowMessageBox(nullptr, ToQString(text), ToQString(caption), type);
}
}

DWORD CommDlgExtendedError() { return g_lastError; }

CCommonDialog::CCommonDialog(CWnd* pParentWnd) { m_pParentWnd = pParentWnd; }

// With a responder no window appears: it is given the question's title and template number, and
// the script it returns runs on this object, where it can set the answer as a show function would.
// Any result of the script but IDOK counts as IDCANCEL.
int CCommonDialog::AskOnce(UINT nTemplate, const CString& title, ShowFn show)
{
    if (CModalResponder* r = CModalResponder::Current()) {
        ModalQuestion q;
        q.kind = ModalQuestion::Dialog;
        q.text = ToQString(title).toStdString();
        q.id = nTemplate;
        // Taken anew on each call, so every round of the loop in CFileDialog::DoModal uses up a
        // script of its own.
        auto script = r->TakeDialogScript(q);
        return script(this) == IDOK ? IDOK : IDCANCEL;
    }
    return show(this);
}

// File dialogs.

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    // The record points into this object's own buffers, so it holds only while the object stays
    // where it is. The other methods go through the record rather than the members, so a caller
    // may put a larger buffer in lpstrFile and nMaxFile.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    CopyText(m_szFileName, sizeof m_szFileName, lpszFileName);
    if (lpszDefExt) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFilter && *lpszFilter) {
        // The class library's "|" separators become the record's zero bytes.
        m_strFilter = lpszFilter;
        std::replace(m_strFilter.begin(), m_strFilter.end(), '|', '\0');
        // FilterPairs stops at an empty string, so two zeros must end the list. "Text|*.txt" has
        // no separator at its end: this adds one zero and c_str() supplies the other.
        m_strFilter.push_back('\0');
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

// Reads text and patterns in turn up to an empty string: "Text\0*.txt\0All\0*.*\0\0" gives two
// pairs. A last text without patterns is dropped, and a null list gives no pairs.
std::vector<std::pair<CString, CString>> CFileDialog::FilterPairs(LPCTSTR p)
{
    std::vector<std::pair<CString, CString>> pairs;
    while (p && *p) {
        CString text = p;
        p += std::strlen(p) + 1;
        if (!*p)
            break;
        CString patterns = p;
        p += std::strlen(p) + 1;
        pairs.emplace_back(text, patterns);
    }
    return pairs;
}

// Takes a bare name, not a path, since both slashes are refused. An empty name passes: DoModal
// needs that to open without a suggestion, and ValidateChoice tests for it separately.
BOOL CFileDialog::IsValidFileName(const CString& name)
{
    for (int i = 0; i < name.GetLength(); ++i) {
        // Unsigned, because as a signed char a byte from 128 up would be negative, count as below
        // 32 and make names with such letters invalid.
        unsigned char c = BYTE(name[i]);
        if (c < 32 || std::strchr("\\/:*?\"<>|", c))
            return FALSE;
    }
    return TRUE;
}

// The record's initial directory comes first, taken without a test that it exists; then the
// directory of the initial file if it is there; then the current directory. For a save, the test
// is made on a name "x" inside the directory, as it is files in it that matter. If no home folder
// is known, the directory stays.
CString CFileDialog::StartDirectory() const
{
    CString dir, name;
    if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir)
        dir = m_ofn.lpstrInitialDir;
    else if (SplitInitial(m_ofn.lpstrFile, dir, name); dir.IsEmpty() || !QFileInfo(ToQString(dir)).isDir())
        dir = FromQString(QDir::currentPath());
    // Nothing the user saves may go among the program's own files (the
    // current directory is its base folder): a save starts in the home
    // folder instead.
    if (!m_bOpenFileDialog && IsOwnNativePath(NativePath(dir) + "/x"))
        if (const CString strHome = GetHomeDirectory(); !strHome.IsEmpty())
            return strHome;
    return dir;
}

// Only notes the answer; the record changes once ValidateChoice accepts it. The filter index
// counts from 1, and 0 means that none is known.
void CFileDialog::Choose(const CString& path, DWORD nFilterIndex)
{
    m_strChosen = path;
    m_nChosenFilter = nFilterIndex;
}

int ShowFileDialog(CCommonDialog* base)
{
    auto* self = static_cast<CFileDialog*>(base);
    const OPENFILENAME& ofn = self->m_ofn;
    QFileDialog d(OwnerWidget(self->m_pParentWnd));
    d.setWindowTitle(
        ToQString(ofn.lpstrTitle && *ofn.lpstrTitle ? ofn.lpstrTitle : (self->m_bOpenFileDialog ? "Open" : "Save As")));
    // Our own checks follow the choice, with the texts and answers of the flags.
    d.setOption(QFileDialog::DontUseNativeDialog);
    // ValidateChoice asks about replacing when OFN_OVERWRITEPROMPT is set; without this option the
    // user would be asked twice.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    d.setAcceptMode(self->m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Names of files that do not exist must get through even when opening, or ValidateChoice could
    // never show its "not found" text or offer to create the file.
    d.setFileMode(QFileDialog::AnyFile);
    d.setDirectory(ToQString(self->StartDirectory()));
    QStringList filters;
    for (auto& [text, patterns] : CFileDialog::FilterPairs(ofn.lpstrFilter)) {
        // Qt wants the patterns in brackets with spaces between them: "C files" with "*.c;*.h"
        // becomes "C files (*.c *.h)".
        QString pats = ToQString(patterns);
        pats.replace(';', ' ');
        filters << QStringLiteral("%1 (%2)").arg(ToQString(text), pats);
    }
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        // The record counts filters from 1, so 2 selects filters[1]; 0 selects the first. An index
        // past the end selects nothing and leaves Qt's own default.
        int i = ofn.nFilterIndex > 0 ? int(ofn.nFilterIndex) - 1 : 0;
        if (i < filters.size())
            d.selectNameFilter(filters[i]);
    }
    CString dir, name;
    SplitInitial(ofn.lpstrFile, dir, name);
    if (!name.IsEmpty())
        d.selectFile(ToQString(name));
    if (!RunQtDialog(d))
        return IDCANCEL;
    QStringList files = d.selectedFiles();
    if (files.isEmpty())
        return IDCANCEL;
    // indexOf gives -1 when the filter is not in the list, so the sum is 0 and ValidateChoice
    // leaves nFilterIndex as it was.
    self->Choose(FromQString(files.first()), DWORD(filters.indexOf(d.selectedNameFilter()) + 1));
    return IDOK;
}

INT_PTR CFileDialog::DoModal()
{
    g_lastError = 0;
    CString dir, name;
    SplitInitial(m_ofn.lpstrFile, dir, name);
    if (!IsValidFileName(name)) {
        // The dialog does not come up with a name it could not show.
        g_lastError = FNERR_INVALIDFILENAME;
        return IDCANCEL;
    }
    CString title = m_ofn.lpstrTitle && *m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle)
                                                          : CString(m_bOpenFileDialog ? "Open" : "Save As");
    // Each round shows a new dialog filled from the record. A refused choice is never written
    // there, so the next round starts from the first suggestion again.
    for (;;) {
        // Emptied each round, so that an IDOK given without a call of Choose is seen as no name
        // and not as the refused choice of the round before.
        m_strChosen.Empty();
        m_nChosenFilter = 0;
        if (AskOnce(FILEOPENORD, title, &ShowFileDialog) != IDOK)
            return IDCANCEL;
        if (m_strChosen.IsEmpty())
            continue;  // OK with no name does nothing
        int ok = ValidateChoice();
        if (ok > 0)
            return IDOK;
        if (ok < 0)
            return IDCANCEL;
    }
}

// Returns 1 when the choice is accepted and written to the record, 0 when the dialog should ask
// again, and -1 to give up with g_lastError set.
int CFileDialog::ValidateChoice()
{
    CString caption = m_ofn.lpstrTitle && *m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle)
                                                            : CString(m_bOpenFileDialog ? "Open" : "Save As");
    QString chosen = ToQString(m_strChosen);
    if (QDir::isRelativePath(chosen))
        chosen = ToQString(StartDirectory()) + '/' + chosen;
    // Takes out "." and ".." parts and doubled slashes before the name is split off:
    // "/a/b/../c.txt" becomes "/a/c.txt".
    chosen = QDir::cleanPath(chosen);
    QFileInfo info(chosen);
    CString path = FromQString(chosen);
    CString name = FromQString(info.fileName());
    if (info.isDir())
        return 0;  // the dialog opens the folder instead
    if (!IsValidFileName(name) || name.IsEmpty()) {
        Ask(name + "\nThe file name is not valid.", caption, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // Only a name without any dot gets the default extension: "notes" becomes "notes.txt", while
    // "notes.old" stays. Path and name grow alike, since the offsets below need the name to be the
    // path's end, and info is renewed so that the checks look at the final file.
    if (name.Find('.') < 0 && !m_strDefExt.IsEmpty()) {
        path += "." + m_strDefExt;
        name += "." + m_strDefExt;
        info = QFileInfo(ToQString(path));
    }
    // OFN_NOVALIDATE skips the checks of folder and file and both questions, but not the check of
    // the name above.
    if (!(m_ofn.Flags & OFN_NOVALIDATE)) {
        if (!info.dir().exists()) {
            Ask(path + "\nPath does not exist.\nPlease verify the correct path was given.", caption,
                MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        const bool exists = info.exists();
        if ((m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
            Ask(name + "\nFile not found.\nPlease verify the correct file name was given.", caption,
                MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists &&
            Ask(path + " already exists.\nDo you want to replace it?", caption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return 0;
        if ((m_ofn.Flags & OFN_CREATEPROMPT) && !exists &&
            Ask(path + "\nThis file does not exist.\nDo you want to create it?", caption, MB_YESNO | MB_ICONQUESTION) !=
                IDYES)
            return 0;
    }
    // The extra byte is for the final zero. Nothing has been written to the record yet, so when
    // the buffer is too small its old contents stay.
    if (!m_ofn.lpstrFile || DWORD(path.GetLength()) + 1 > m_ofn.nMaxFile) {
        g_lastError = FNERR_BUFFERTOOSMALL;
        return -1;
    }
    std::memcpy(m_ofn.lpstrFile, static_cast<LPCTSTR>(path), size_t(path.GetLength()) + 1);
    // For "/tmp/a.txt" the path has 10 characters and the name 5, so the name starts at 5; its dot
    // is at 1, so the extension starts at 5 + 1 + 1 = 7. Without a dot the extension offset points
    // at the final zero.
    const int nameAt = path.GetLength() - name.GetLength();
    const int dot = name.ReverseFind('.');
    m_ofn.nFileOffset = WORD(nameAt);
    m_ofn.nFileExtension = WORD(dot >= 0 ? nameAt + dot + 1 : path.GetLength());
    if (m_ofn.lpstrFileTitle)
        CopyText(m_ofn.lpstrFileTitle, m_ofn.nMaxFileTitle, name);
    if (m_nChosenFilter)
        m_ofn.nFilterIndex = m_nChosenFilter;
    CString ext = dot >= 0 ? name.Mid(dot + 1) : CString();
    // Case is ignored, so "A.TXT" does not differ from a default "txt". The flag is also cleared
    // here, because it may be left from an earlier run with the same record.
    if (!m_strDefExt.IsEmpty() && ext.CompareNoCase(m_strDefExt) != 0)
        m_ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    else
        m_ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
    return 1;
}

CString CFileDialog::GetPathName() const { return m_ofn.lpstrFile ? CString(m_ofn.lpstrFile) : CString(); }

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    return path.Mid(path.ReverseFind('/') + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

// Cuts at the last dot only: "a.tar.gz" has the title "a.tar" and the extension "gz". A name
// without a dot is all title.
CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

// Font dialog.

namespace {
// Pixels per inch for turning font heights into points and back: 12 points are 12 * 96 / 72 = 16
// pixels.
constexpr int kLogPixels = 96;

// A positive size in tenths of a point wins over lfHeight, whose sign is ignored: -16 and 16 both
// give 12 points. With neither, the size GetQFont gave stays. A weight of 0 counts as normal.
QFont FontFromLogFont(const LOGFONT& lf, int pointTenths)
{
    CFont f;
    f.CreateFontIndirect(&lf);
    QFont q = GetQFont(f);
    if (pointTenths > 0)
        q.setPointSizeF(pointTenths / 10.0);
    else if (lf.lfHeight)
        q.setPointSizeF(std::abs(double(lf.lfHeight)) * 72.0 / kLogPixels);
    q.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight ? lf.lfWeight : FW_NORMAL), 100, 900)));
    return q;
}
}

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, void* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd)
{
    m_cf.Flags = dwFlags;
    m_cf.hDC = pdcPrinter;
    m_cf.lpLogFont = &m_lf;
    // The caller's font is copied, so the choice is found in m_lf and the caller's record is not
    // written. Only with this flag does the dialog open on a given font.
    if (lplfInitial) {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

void CFontDialog::Choose(const LOGFONT& lf, int nPointSizeTenths, COLORREF clr)
{
    m_lf = lf;
    m_cf.iPointSize = nPointSizeTenths;
    if (m_cf.Flags & CF_EFFECTS)
        m_cf.rgbColors = clr;
}

namespace {
int ShowFontDialog(CCommonDialog* base)
{
    auto* self = static_cast<CFontDialog*>(base);
    CHOOSEFONT& cf = self->m_cf;
    QFontDialog d(OwnerWidget(self->m_pParentWnd));
    d.setOption(QFontDialog::DontUseNativeDialog);
    // setOptions replaces the whole set, so the option set just above has to be in this one too.
    QFontDialog::FontDialogOptions opts = QFontDialog::DontUseNativeDialog;
    if (cf.Flags & CF_FIXEDPITCHONLY)
        opts |= QFontDialog::MonospacedFonts;
    if (cf.Flags & CF_SCALABLEONLY)
        opts |= QFontDialog::ScalableFonts;
    d.setOptions(opts);
    if (cf.Flags & CF_INITTOLOGFONTSTRUCT)
        d.setCurrentFont(FontFromLogFont(self->m_lf, 0));
    if (!RunQtDialog(d))
        return IDCANCEL;
    QFont q = d.selectedFont();
    // Starts from the font held now, so fields that are not set below keep their values.
    LOGFONT lf = self->m_lf;
    // pointSizeF is not positive for a font sized in pixels; 16 pixels then give 12 points. The
    // height is stored negative, the sign that stands for character height: 12 points become -16.
    double points = q.pointSizeF() > 0 ? q.pointSizeF() : q.pixelSize() * 72.0 / kLogPixels;
    lf.lfHeight = -LONG(std::lround(points * kLogPixels / 72.0));
    lf.lfWidth = 0;
    lf.lfWeight = q.weight();
    lf.lfItalic = q.italic() ? 1 : 0;
    lf.lfUnderline = q.underline() ? 1 : 0;
    lf.lfStrikeOut = q.strikeOut() ? 1 : 0;
    lf.lfPitchAndFamily = q.fixedPitch() ? 1 : 2;  // FIXED_PITCH, VARIABLE_PITCH
    CopyText(lf.lfFaceName, sizeof lf.lfFaceName, FromQString(q.family()));
    // The colour is not a choice of this dialog; the given one stays.
    self->Choose(lf, int(std::lround(points * 10)), cf.rgbColors);
    return IDOK;
}
}

INT_PTR CFontDialog::DoModal()
{
    g_lastError = 0;
    m_cf.lpLogFont = &m_lf;
    if (AskOnce(FONTDLGORD, "Font", &ShowFontDialog) != IDOK)
        return IDCANCEL;
    // Works out the size when none was set: a height of -16 gives 16 * 720 / 96 = 120 tenths, 12
    // points.
    if (m_cf.iPointSize <= 0 && m_lf.lfHeight)
        m_cf.iPointSize = int(std::lround(std::abs(double(m_lf.lfHeight)) * 720.0 / kLogPixels));
    m_cf.nFontType = WORD(SCREEN_FONTTYPE | (m_lf.lfWeight >= 600 ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                          (m_lf.lfItalic ? ITALIC_FONTTYPE : 0));
    return IDOK;
}

// Runs the dialog class on a plain record. The caller's record is written only after IDOK, so
// cancelling leaves it as it was.
BOOL ChooseFont(CHOOSEFONT* lpcf)
{
    if (!lpcf)
        return FALSE;
    // No font is passed here, since that would set CF_INITTOLOGFONTSTRUCT; whether the dialog
    // starts from the font is left to the caller's flags.
    CFontDialog dlg(nullptr, lpcf->Flags, lpcf->hDC, CWnd::FromHandlePermanent(lpcf->hwndOwner));
    if (lpcf->lpLogFont)
        dlg.m_lf = *lpcf->lpLogFont;
    // With a font to start from, its height decides the size: 0 makes DoModal work it out unless
    // the choice brings one.
    dlg.m_cf.iPointSize = (lpcf->Flags & CF_INITTOLOGFONTSTRUCT) ? 0 : lpcf->iPointSize;
    dlg.m_cf.rgbColors = lpcf->rgbColors;
    dlg.m_cf.nSizeMin = lpcf->nSizeMin;
    dlg.m_cf.nSizeMax = lpcf->nSizeMax;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    if (lpcf->lpLogFont)
        *lpcf->lpLogFont = dlg.m_lf;
    lpcf->iPointSize = dlg.m_cf.iPointSize;
    lpcf->rgbColors = dlg.m_cf.rgbColors;
    lpcf->nFontType = dlg.m_cf.nFontType;
    return TRUE;
}

// Colour dialog.

COLORREF CColorDialog::clrSavedCustom[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    m_cc.Flags = dwFlags;
    // All colour dialogs share this array unless the caller puts another in the record, so custom
    // colours carry over from one dialog to the next.
    m_cc.lpCustColors = clrSavedCustom;
    // Black is 0 and does not set the flag; ShowColorDialog then starts from 0, which is black as
    // well.
    if ((m_cc.rgbResult = clrInit) != 0)
        m_cc.Flags |= CC_RGBINIT;
}

namespace {
int ShowColorDialog(CCommonDialog* base)
{
    auto* self = static_cast<CColorDialog*>(base);
    CHOOSECOLOR& cc = self->m_cc;
    // Qt keeps one set of custom colours for the whole program, so the record's array is copied in
    // before the dialog and back only after OK. Both loops stop at 16, the size of the array, or
    // at Qt's count if that is smaller.
    if (cc.lpCustColors)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ToQColor(cc.lpCustColors[i]));
    QColorDialog d(OwnerWidget(self->m_pParentWnd));
    d.setOption(QColorDialog::DontUseNativeDialog);
    d.setCurrentColor(ToQColor((cc.Flags & CC_RGBINIT) ? cc.rgbResult : 0));
    if (!RunQtDialog(d))
        return IDCANCEL;
    if (cc.lpCustColors)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            cc.lpCustColors[i] = FromQColor(QColorDialog::customColor(i));
    self->Choose(FromQColor(d.selectedColor()));
    return IDOK;
}
}

INT_PTR CColorDialog::DoModal()
{
    g_lastError = 0;
    return AskOnce(COLORDLG, "Color", &ShowColorDialog);
}

// Print dialog.

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bPrintSetupOnly(bPrintSetupOnly)
{
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
}

// A strPartial that is not empty marks a job to a file as running; CreatePrinterDC sets it
// together with strTarget, and EndPrinting empties both.
struct CPrintDialog::Printer {
    QPrinter printer{QPrinter::HighResolution};
    // While a job prints to a file: the file chosen, and the file of the
    // job's own beside it that the printer writes.
    QString strTarget;
    CString strPartial;
};

CPrintDialog::~CPrintDialog() = default;

CPrintDialog::Printer& CPrintDialog::GetPrinter()
{
    // Made at the first use, so a print dialog that is never shown or asked about its printer
    // creates none.
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<Printer>();
    return *m_pPrinter;
}

BOOL CPrintDialog::CreatePrinterDC(CDC& dc)
{
    Printer& p = GetPrinter();
    // Skipped while a job is running, so a second call goes on with the same file and does not
    // take the job's own file for the chosen one.
    if (p.strPartial.IsEmpty() && !p.printer.outputFileName().isEmpty()) {
        // The job prints into a file of its own beside the one chosen, which
        // takes its place only once every page is in it.
        p.strTarget = p.printer.outputFileName();
        p.strPartial = CreateUniqueFile(FromQString(p.strTarget) + ".", ".part");
        if (p.strPartial.IsEmpty()) {
            p.strTarget.clear();
            return FALSE;
        }
        p.printer.setOutputFileName(ToQString(p.strPartial));
    }
    // EndPrinting(FALSE) puts the chosen name back and removes the job's file, so a failed start
    // leaves the printer as it was.
    if (!AttachDevice(dc, &p.printer)) {
        dc.Detach();
        EndPrinting(FALSE);
        return FALSE;
    }
    dc.m_bPrinting = TRUE;
    return TRUE;
}

// Ends the job; bDone says whether every page was printed. Without a file job there is nothing to
// do and it returns TRUE.
BOOL CPrintDialog::EndPrinting(BOOL bDone)
{
    Printer& p = GetPrinter();
    if (p.strPartial.IsEmpty())
        return TRUE;
    const CString strPartial = p.strPartial, strTarget = FromQString(p.strTarget);
    // The chosen name goes back before anything can fail, so that GetPortName and the next job see
    // it and not the job's own file.
    p.printer.setOutputFileName(p.strTarget);
    p.strPartial.Empty();
    p.strTarget.clear();
    // The contents are synced to disk before the file takes the target's place; in the other order
    // a crash could leave an incomplete file where the old one was.
    if (bDone && SyncFile(strPartial) && ReplaceFileWith(strPartial, strTarget))
        return TRUE;
    // Reached when the job was given up or could not be put in place; the target is not replaced.
    // Giving up as asked counts as success, a finished job that failed here does not.
    RemoveFile(strPartial);
    return !bDone;
}

// The size of the printable area at the given resolution, with its corner at 0,0 and not at the
// margins. Adding 0.5 rounds to the nearest: 7.5 inches at 300 dots give 2250.
CRect CPrintDialog::GetPrintableRect(int nDpiX, int nDpiY)
{
    const QRectF inches = GetPrinter().printer.pageLayout().paintRect(QPageLayout::Inch);
    return CRect(0, 0, LONG(inches.width() * nDpiX + 0.5), LONG(inches.height() * nDpiY + 0.5));
}

// Only sets the printer up; the file is not written before CreatePrinterDC starts a job.
void CPrintDialog::PrintToFile(const CString& strPath)
{
    QPrinter& printer = GetPrinter().printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQString(strPath));
    m_pd.Flags |= PD_PRINTTOFILE;
}

CString CPrintDialog::GetDeviceName()
{
    const QPrinter& printer = GetPrinter().printer;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return "PDF";
    return FromQString(printer.printerName());
}

// While a job runs, the printer's own file name is that of the partial file, so the chosen one is
// given instead.
CString CPrintDialog::GetPortName()
{
    const Printer& p = GetPrinter();
    return FromQString(p.strPartial.IsEmpty() ? p.printer.outputFileName() : p.strTarget);
}

int CPrintDialog::GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }

int CPrintDialog::GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }

int ShowPrintDialog(CCommonDialog* base)
{
    auto* self = static_cast<CPrintDialog*>(base);
    PRINTDLG& pd = self->m_pd;
    QPrinter* printer = &self->GetPrinter().printer;
    // Page setup changes the QPrinter directly, so nothing is copied back to the record.
    if (self->m_bPrintSetupOnly) {
        QPageSetupDialog d(printer, OwnerWidget(self->m_pParentWnd));
        return RunQtDialog(d) ? IDOK : IDCANCEL;
    }
    QPrintDialog d(printer, OwnerWidget(self->m_pParentWnd));
    QAbstractPrintDialog::PrintDialogOptions opts = QAbstractPrintDialog::PrintShowPageSize;
    if (!(pd.Flags & PD_NOPAGENUMS))
        opts |= QAbstractPrintDialog::PrintPageRange;
    if (!(pd.Flags & PD_NOSELECTION))
        opts |= QAbstractPrintDialog::PrintSelection;
    if (!(pd.Flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)))
        opts |= QAbstractPrintDialog::PrintToFile;
    opts |= QAbstractPrintDialog::PrintCollateCopies;
    d.setOptions(opts);
    if (pd.nMinPage || pd.nMaxPage)
        d.setMinMax(pd.nMinPage, pd.nMaxPage);
    if (pd.Flags & PD_PAGENUMS) {
        d.setPrintRange(QAbstractPrintDialog::PageRange);
        d.setFromTo(pd.nFromPage, pd.nToPage);
    } else if (pd.Flags & PD_SELECTION) {
        d.setPrintRange(QAbstractPrintDialog::Selection);
    }
    if (!RunQtDialog(d))
        return IDCANCEL;
    // These flags also carried the starting values, so they are cleared before the user's answers
    // are set; a range given at the start would otherwise remain after "all pages" was chosen.
    pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE | PD_COLLATE);
    switch (d.printRange()) {
    case QAbstractPrintDialog::PageRange:
        pd.Flags |= PD_PAGENUMS;
        pd.nFromPage = WORD(d.fromPage());
        pd.nToPage = WORD(d.toPage());
        break;
    case QAbstractPrintDialog::Selection: pd.Flags |= PD_SELECTION; break;
    default: break;
    }
    if (!printer->outputFileName().isEmpty())
        pd.Flags |= PD_PRINTTOFILE;
    if (printer->collateCopies())
        pd.Flags |= PD_COLLATE;
    pd.nCopies = WORD(std::max(1, printer->copyCount()));
    return IDOK;
}

INT_PTR CPrintDialog::DoModal()
{
    g_lastError = 0;
    // Skips AskOnce altogether, so a responder is not asked either.
    if (m_pd.Flags & PD_RETURNDEFAULT) {
        GetPrinter();  // the default printer, without asking
        return IDOK;
    }
    const INT_PTR nResult = AskOnce(m_bPrintSetupOnly ? PRINTDLGORD + 1 : PRINTDLGORD,
                                    m_bPrintSetupOnly ? "Print Setup" : "Print", &ShowPrintDialog);
    // The file printed to is a path the user chose: one of the program's own
    // is refused, and nothing is printed.
    if (nResult == IDOK && PrintToFile() && !CheckUserChosenPath(NativePath(GetPortName()), GetPortName()))
        return IDCANCEL;
    return nResult;
}

// Find/replace dialog.

namespace {
void RegisterFindTemplates()
{
    // Both templates are registered together, so finding the first means that the second is there
    // too, and later calls do nothing.
    if (FindDialogResource(FINDDLGORD))
        return;
    RegisterDialogResource(
        {FINDDLGORD,
         "Find",
         236,
         62,
         {
             {DlgCtl::Static, 0xFFFF, "Fi&nd what:", 4, 8, 42, 8, 0},
             {DlgCtl::Edit, IDC_FIND_WHAT, "", 47, 7, 128, 12, WS_GROUP},
             {DlgCtl::AutoCheckBox, IDC_FIND_WHOLEWORD, "Match &whole word only", 4, 26, 100, 12, WS_GROUP},
             {DlgCtl::AutoCheckBox, IDC_FIND_MATCHCASE, "Match &case", 4, 42, 64, 12, 0},
             {DlgCtl::GroupBox, 0x431, "Direction", 107, 26, 68, 28, WS_GROUP},
             {DlgCtl::AutoRadioButton, IDC_FIND_UP, "&Up", 111, 38, 25, 12, WS_GROUP},
             {DlgCtl::AutoRadioButton, IDC_FIND_DOWN, "&Down", 138, 38, 35, 12, 0},
             {DlgCtl::DefPushButton, IDOK, "&Find Next", 182, 5, 50, 14, WS_GROUP},
             {DlgCtl::PushButton, IDCANCEL, "Cancel", 182, 23, 50, 14, 0},
         }});
    // This box has no direction buttons, which is why FR_DOWN is shown and read only when
    // m_bFindOnly is set.
    RegisterDialogResource(
        {REPLACEDLGORD,
         "Replace",
         230,
         94,
         {
             {DlgCtl::Static, 0xFFFF, "Fi&nd what:", 4, 9, 48, 8, 0},
             {DlgCtl::Edit, IDC_FIND_WHAT, "", 54, 7, 114, 12, WS_GROUP},
             {DlgCtl::Static, 0xFFFF, "Re&place with:", 4, 26, 48, 8, 0},
             {DlgCtl::Edit, IDC_REPLACE_WITH, "", 54, 24, 114, 12, WS_GROUP},
             {DlgCtl::AutoCheckBox, IDC_FIND_WHOLEWORD, "Match &whole word only", 5, 46, 104, 12, WS_GROUP},
             {DlgCtl::AutoCheckBox, IDC_FIND_MATCHCASE, "Match &case", 5, 62, 59, 12, 0},
             {DlgCtl::DefPushButton, IDOK, "&Find Next", 174, 4, 50, 14, WS_GROUP},
             {DlgCtl::PushButton, IDC_REPLACE, "&Replace", 174, 21, 50, 14, 0},
             {DlgCtl::PushButton, IDC_REPLACE_ALL, "Replace &All", 174, 38, 50, 14, 0},
             {DlgCtl::PushButton, IDCANCEL, "Cancel", 174, 55, 50, 14, 0},
         }});
}
}

CFindReplaceDialog::CFindReplaceDialog() : CCommonDialog(nullptr)
{
    m_fr.lpstrFindWhat = m_szFindWhat;
    m_fr.wFindWhatLen = sizeof m_szFindWhat;
    m_fr.lpstrReplaceWith = m_szReplaceWith;
    m_fr.wReplaceWithLen = sizeof m_szReplaceWith;
    g_findDialogs.push_back(this);
}

// Compares addresses only and never reads through lParam, so a value that belongs to no living
// dialog just gives null.
CFindReplaceDialog* CFindReplaceDialog::GetNotifier(LPARAM lParam)
{
    for (CFindReplaceDialog* d : g_findDialogs)
        if (reinterpret_cast<LPARAM>(&d->m_fr) == lParam)
            return d;
    return nullptr;
}

BOOL CFindReplaceDialog::Create(BOOL bFindDialogOnly, LPCTSTR lpszFindWhat, LPCTSTR lpszReplaceWith, DWORD dwFlags,
                                CWnd* pParentWnd)
{
    m_bFindOnly = bFindDialogOnly;
    m_fr.Flags = dwFlags;
    // The texts must be in the buffers before the dialog is created, because OnInitDialog fills
    // the controls from them.
    CopyText(m_szFindWhat, sizeof m_szFindWhat, lpszFindWhat);
    CopyText(m_szReplaceWith, sizeof m_szReplaceWith, lpszReplaceWith);
    CWnd* owner = pParentWnd ? pParentWnd : AfxGetMainWnd();
    m_fr.hwndOwner = owner ? owner->m_hWnd : nullptr;
    RegisterFindTemplates();
    return CDialog::Create(bFindDialogOnly ? FINDDLGORD : REPLACEDLGORD, owner);
}

BOOL CFindReplaceDialog::OnInitDialog()
{
    SetDlgItemText(IDC_FIND_WHAT, m_szFindWhat);
    if (!m_bFindOnly)
        SetDlgItemText(IDC_REPLACE_WITH, m_szReplaceWith);
    CheckDlgButton(IDC_FIND_WHOLEWORD, (m_fr.Flags & FR_WHOLEWORD) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FIND_MATCHCASE, (m_fr.Flags & FR_MATCHCASE) ? BST_CHECKED : BST_UNCHECKED);
    if (m_bFindOnly)
        CheckRadioButton(IDC_FIND_UP, IDC_FIND_DOWN, (m_fr.Flags & FR_DOWN) ? IDC_FIND_DOWN : IDC_FIND_UP);
    // Hiding wins over disabling when both flags are set. The "Direction" frame, 0x431, goes along
    // with its two buttons.
    struct Option {
        DWORD hide, disable;
        std::vector<UINT> ids;
    };
    const Option options[] = {
        {FR_HIDEUPDOWN, FR_NOUPDOWN, {0x431, IDC_FIND_UP, IDC_FIND_DOWN}},
        {FR_HIDEMATCHCASE, FR_NOMATCHCASE, {IDC_FIND_MATCHCASE}},
        {FR_HIDEWHOLEWORD, FR_NOWHOLEWORD, {IDC_FIND_WHOLEWORD}},
    };
    for (const Option& o : options)
        for (UINT id : o.ids)
            if (CWnd* w = GetDlgItem(int(id))) {
                if (m_fr.Flags & o.hide)
                    w->ShowWindow(SW_HIDE);
                else if (m_fr.Flags & o.disable)
                    w->EnableWindow(FALSE);
            }
    // Nothing to look for until there is a text.
    const BOOL any = m_szFindWhat[0] != 0;
    // The find box has no replace buttons; GetDlgItem gives null for them and they are passed
    // over.
    for (UINT id : {UINT(IDOK), IDC_REPLACE, IDC_REPLACE_ALL})
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(any);
    if (CWnd* edit = GetDlgItem(IDC_FIND_WHAT)) {
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
    }
    // FALSE keeps the focus set above; TRUE would let the dialog choose the control itself.
    return FALSE;
}

// Brings the record up to date before the owner is told. Texts longer than the buffers are cut,
// and FR_DOWN stays as given in the replace box.
void CFindReplaceDialog::ReadControls()
{
    CString s;
    GetDlgItemText(IDC_FIND_WHAT, s);
    CopyText(m_szFindWhat, sizeof m_szFindWhat, s);
    if (!m_bFindOnly) {
        GetDlgItemText(IDC_REPLACE_WITH, s);
        CopyText(m_szReplaceWith, sizeof m_szReplaceWith, s);
    }
    auto set = [this](DWORD flag, bool on) { m_fr.Flags = on ? (m_fr.Flags | flag) : (m_fr.Flags & ~flag); };
    set(FR_WHOLEWORD, IsDlgButtonChecked(IDC_FIND_WHOLEWORD) == BST_CHECKED);
    set(FR_MATCHCASE, IsDlgButtonChecked(IDC_FIND_MATCHCASE) == BST_CHECKED);
    if (m_bFindOnly)
        set(FR_DOWN, IsDlgButtonChecked(IDC_FIND_DOWN) == BST_CHECKED);
}

void CFindReplaceDialog::Notify(DWORD dwEvent)
{
    // Earlier event bits are cleared, so the owner finds only the present event beside the search
    // options.
    m_fr.Flags = (m_fr.Flags & ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM)) | dwEvent;
    if (m_fr.hwndOwner)
        ::SendMessage(m_fr.hwndOwner, RegisterWindowMessage(FINDMSGSTRING), 0, reinterpret_cast<LPARAM>(&m_fr));
}

// Does not call the base class, which would end the dialog; the box stays open for the next
// search.
void CFindReplaceDialog::OnOK()
{
    ReadControls();
    Notify(FR_FINDNEXT);
}

BOOL CFindReplaceDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_FIND_WHAT && code == EN_CHANGE) {
        CString s;
        GetDlgItemText(IDC_FIND_WHAT, s);
        // Follows each change of the search text, keeping the rule OnInitDialog set up: no
        // searching or replacing with an empty text.
        for (UINT b : {UINT(IDOK), IDC_REPLACE, IDC_REPLACE_ALL})
            if (CWnd* w = GetDlgItem(int(b)))
                w->EnableWindow(!s.IsEmpty());
        return TRUE;
    }
    if (!m_bFindOnly && code == BN_CLICKED && (id == IDC_REPLACE || id == IDC_REPLACE_ALL)) {
        ReadControls();
        Notify(id == IDC_REPLACE ? FR_REPLACE : FR_REPLACEALL);
        return TRUE;
    }
    return CCommonDialog::OnCommand(wParam, lParam);
}

void CFindReplaceDialog::OnCancel()
{
    // The owner may close the box again while it handles FR_DIALOGTERM; this keeps the notice from
    // being sent twice.
    if (m_bTerminated)
        return;
    m_bTerminated = TRUE;
    // Copied because the owner may destroy the window during Notify, which deletes this object;
    // after that only the local handle can be tested.
    HWND h = m_hWnd;
    Notify(FR_DIALOGTERM);
    if (IsWindow(h))
        DestroyWindow();  // deletes this
}

CFindReplaceDialog::~CFindReplaceDialog()
{
    g_findDialogs.erase(std::remove(g_findDialogs.begin(), g_findDialogs.end(), this), g_findDialogs.end());
}

// The object owns itself once its window exists, so it must be created with new and not deleted by
// its owner after the window is destroyed.
void CFindReplaceDialog::PostNcDestroy() { delete this; }

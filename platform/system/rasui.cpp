// The service's own phone-book editors: a small form for the entry's name,
// area code and number. Tests answer them through SetPhonebookEditorScript.
#include "platform/system/ras_p.h"

#include "platform/draw/qtstr_p.h"
#include "platform/ui/messages.h"
#include "platform/ui/resource.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include <cstring>

namespace {

// While this is set, RunEditor calls it in place of the dialog and returns its answer; null brings
// the dialog back.
PhonebookEditorScript g_pfnScript = nullptr;

// Cuts the text at N - 1 bytes so the terminator always fits: "12345" into a char[4] is stored as
// "123". Bytes after the terminator keep their old contents.
template <size_t N> void SetField(char (&dst)[N], const CString& src)
{
    const size_t n = std::min<size_t>(size_t(src.GetLength()), N - 1);
    std::memcpy(dst, src.c_str(), n);
    dst[n] = 0;
}

// On OK only the name, area code and number are written back, so the other fields of entry are
// saved as they were loaded. When the dialog is cancelled, both arguments stay untouched and the
// result is false.
bool RunEditor(const QString& strCaption, std::string& strName, RASENTRY& entry)
{
    if (g_pfnScript)
        return g_pfnScript(strName, entry);
    // Over the window that asked, and wide enough for its caption.
    QDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(strCaption);
    dlg.setMinimumWidth(DluToPixelsX(200));
    auto* pLayout = new QFormLayout(&dlg);
    auto* pName = new QLineEdit(ToQString(CString(strName.c_str())), &dlg);
    auto* pArea = new QLineEdit(ToQString(entry.szAreaCode), &dlg);
    auto* pNumber = new QLineEdit(ToQString(entry.szLocalPhoneNumber), &dlg);
    // These limits also shorten text already in the fields. They count QString characters, while
    // SetField later cuts by bytes of the converted text.
    pName->setMaxLength(RAS_MaxEntryName);
    pArea->setMaxLength(RAS_MaxAreaCode);
    pNumber->setMaxLength(RAS_MaxPhoneNumber);
    pLayout->addRow(QStringLiteral("&Name:"), pName);
    pLayout->addRow(QStringLiteral("&Area code:"), pArea);
    pLayout->addRow(QStringLiteral("&Telephone number:"), pNumber);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    pLayout->addRow(pButtons);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    int nAnswer = QDialog::Rejected;
    {
        CNestedWait loop;  // releases and closes asked meanwhile wait for its end
        nAnswer = dlg.exec();
    }
    if (nAnswer != QDialog::Accepted)
        return false;
    // An empty name is not refused here; it goes on to RasValidateEntryName in SaveEdited.
    strName = FromQString(pName->text().trimmed()).str();
    SetField(entry.szAreaCode, FromQString(pArea->text().trimmed()));
    SetField(entry.szLocalPhoneNumber, FromQString(pNumber->text().trimmed()));
    return true;
}

// Returns 0 on success, so callers can chain lookups with || and stop at the first failure. The
// library is not freed here, because the pointers handed out point into it.
DWORD GetFn(LPCSTR pszName, FARPROC* ppfn)
{
    HMODULE h = GetModuleHandle("RASAPI32.DLL");
    if (!h)
        h = LoadLibrary("RASAPI32.DLL");
    *ppfn = h ? GetProcAddress(h, pszName) : nullptr;
    return *ppfn ? 0 : ERROR_UNKNOWN;
}

// The editors go through the service's own functions, as a separate
// program of the service would.
DWORD SaveEdited(LPCSTR lpszPhonebook, const std::string& strOldName, const std::string& strNewName, RASENTRY& entry)
{
    // All five functions are looked up before anything is written, so a missing one leaves the
    // phone book unchanged.
    FARPROC pValidate, pSet, pDelete, pGetParams, pSetParams;
    if (GetFn("RasValidateEntryName", &pValidate) || GetFn("RasSetEntryProperties", &pSet) ||
        GetFn("RasDeleteEntry", &pDelete) || GetFn("RasGetEntryDialParams", &pGetParams) ||
        GetFn("RasSetEntryDialParams", &pSetParams))
        return ERROR_UNKNOWN;
    const bool bRename = !strOldName.empty() && strOldName != strNewName;
    const DWORD rcValid = ProcAs<PFN_RasValidateEntryName>(pValidate)(lpszPhonebook, strNewName.c_str());
    // Code 183 is let through only when the old and new names match without regard to case: "Home"
    // saved again as "Home" goes on to be written. A new entry has an empty old name, so 183 is
    // returned to the caller.
    if (rcValid != 0 && !(rcValid == 183 && !strOldName.empty() && EqualNoCase1252(strOldName, strNewName)))
        return rcValid;
    RASDIALPARAMS params{};
    BOOL bPassword = FALSE;
    params.dwSize = sizeof params;
    SetField(params.szEntryName, CString(strOldName.c_str()));
    // Read before the old entry is deleted, since the parameters are looked up by its name.
    // Without a rename the call is skipped.
    const bool bHadParams =
        bRename && ProcAs<PFN_RasGetEntryDialParams>(pGetParams)(lpszPhonebook, &params, &bPassword) == 0;
    // The new entry is written before the old one is deleted, so a failure here leaves the old one
    // in place.
    if (DWORD rc = ProcAs<PFN_RasSetEntryProperties>(pSet)(lpszPhonebook, strNewName.c_str(), &entry, sizeof entry,
                                                           nullptr, 0))
        return rc;
    if (bRename) {
        ProcAs<PFN_RasDeleteEntry>(pDelete)(lpszPhonebook, strOldName.c_str());
        if (bHadParams) {
            // Only the name changes; the rest of params still holds what was read under the old
            // name.
            SetField(params.szEntryName, CString(strNewName.c_str()));
            // The last argument asks for the password to be removed, hence the inverse of whether
            // one was retrieved.
            ProcAs<PFN_RasSetEntryDialParams>(pSetParams)(lpszPhonebook, &params, !bPassword);
        }
    }
    return 0;
}

}  // namespace

// Set by tests (their support header rasstandin.h declares the stand-in's settings).
void SetPhonebookEditorScript(PhonebookEditorScript pfnScript) { g_pfnScript = pfnScript; }

// Cancelling returns 0, just as a successful save does. The window handle is unused, as RunEditor
// takes the active window for its parent.
DWORD RasEditPhonebookEntryImpl(HWND, LPCSTR lpszPhonebook, LPCSTR lpszEntry)
{
    FARPROC pGet;
    if (DWORD rc = GetFn("RasGetEntryProperties", &pGet))
        return rc;
    RASENTRY entry{};
    // The service checks dwSize, so it must be set before the call.
    entry.dwSize = sizeof entry;
    DWORD cb = sizeof entry;
    if (DWORD rc = ProcAs<PFN_RasGetEntryProperties>(pGet)(lpszPhonebook, lpszEntry, &entry, &cb, nullptr, nullptr))
        return rc;
    const std::string strOld = lpszEntry ? lpszEntry : "";
    std::string strName = strOld;
    if (!RunEditor(ToQString(strOld.c_str()), strName, entry))
        return 0;
    return SaveEdited(lpszPhonebook, strOld, strName, entry);
}

DWORD RasCreatePhonebookEntryImpl(HWND, LPCSTR lpszPhonebook)
{
    FARPROC pGet;
    if (DWORD rc = GetFn("RasGetEntryProperties", &pGet))
        return rc;
    RASENTRY entry{};
    entry.dwSize = sizeof entry;
    DWORD cb = sizeof entry;
    // An empty entry name asks the service for default properties, which become the starting
    // values of the form.
    if (DWORD rc = ProcAs<PFN_RasGetEntryProperties>(pGet)(lpszPhonebook, "", &entry, &cb, nullptr, nullptr))
        return rc;
    std::string strName = "My Connection";
    if (!RunEditor(QStringLiteral("Make New Connection"), strName, entry))
        return 0;
    // The empty old name marks a new entry, so SaveEdited neither renames nor deletes anything.
    return SaveEdited(lpszPhonebook, std::string(), strName, entry);
}

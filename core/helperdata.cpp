/*
 * Keeps a list of document types, each with extensions, an action and a handler code, and answers
 * look-ups by content type or by extension. The list owns its entries: resetting, loading and
 * destroying it all go through DeleteAll, so a pointer got from a look-up is dead after the next
 * reset or load. A look-up that finds nothing returns one shared object instead of null, and
 * GetHandlerCode tells a miss by comparing that address.
 */
#include "core/helperdata.h"

#include "platform/base/archive.h"
#include "platform/base/exceptions.h"

#include <memory>

IMPLEMENT_SERIAL(CMimeTypeInfo, CObject, 1)
IMPLEMENT_SERIAL(CHelperData, CBaseData, 1)

CString CMimeTypeInfo::GetActionText(LONG nAction)
{
    switch (nAction) {
    case actionAsk: return "Ask User";
    case actionBrowser: return "Browser";
    case actionSave: return "Save";
    default: return CString();
    }
}

// The action and handler come from the initialisers in the class, so the text set here has to stay
// in step with actionAsk there.
CMimeTypeInfo::CMimeTypeInfo()
    : m_strType("text"), m_strSubtype("plain text"), m_strActionText(GetActionText(actionAsk))
{}

CMimeTypeInfo::CMimeTypeInfo(LPCTSTR pszType, LPCTSTR pszSubtype, const LPCTSTR* ppszExtensions, int nExtensions,
                             LONG nAction, LPCTSTR pszProgram, LONG bUserAdded, LONG nHandler)
    : m_strType(pszType), m_strSubtype(pszSubtype), m_nAction(nAction), m_nHandler(nHandler), m_bUserAdded(bUserAdded)
{
    for (int i = 0; i < nExtensions; ++i)
        m_extensions.AddTail(ppszExtensions[i]);
    // The text is worked out once and stored. Setting m_nAction later does not change it, so
    // whoever changes the action must change the text too.
    m_strActionText = pszProgram ? CString(pszProgram) : GetActionText(nAction);
}

void CMimeTypeInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strType << m_strSubtype;
        // The extensions sit between the two strings and the action, here and in the loading half.
        // Moving them in one half alone would make stored lists unreadable.
        m_extensions.Serialize(ar);
        ar << m_nAction << m_strActionText << m_nHandler << m_bUserAdded;
    } else {
        ar >> m_strType >> m_strSubtype;
        m_extensions.Serialize(ar);
        ar >> m_nAction >> m_strActionText >> m_nHandler >> m_bUserAdded;
    }
}

CString CMimeTypeInfo::GetTypeText() const { return m_strType + "/" + m_strSubtype; }

CString CMimeTypeInfo::GetExtensionList() const
{
    CString strList;
    for (POSITION pos = m_extensions.GetHeadPosition(); pos;) {
        // The comma goes in only once there is text before it, so jpeg, jpg and jpe give
        // "jpeg,jpg,jpe", one extension stands alone and no extensions give an empty string.
        if (!strList.IsEmpty())
            strList += ",";
        strList += m_extensions.GetNext(pos);
    }
    return strList;
}

BOOL CMimeTypeInfo::HasExtension(LPCTSTR pszExtension) const
{
    for (POSITION pos = m_extensions.GetHeadPosition(); pos;) {
        // Case is ignored, but the rest must match in full: "GIF" finds "gif", while ".gif" with
        // its dot does not.
        if (m_extensions.GetNext(pos).CompareNoCase(pszExtension) == 0)
            return TRUE;
    }
    return FALSE;
}

void CMimeTypeInfo::CopyFrom(const CMimeTypeInfo& other)
{
    m_strType = other.m_strType;
    m_strSubtype = other.m_strSubtype;
    // The old extensions go first, as the loop below only appends.
    m_extensions.RemoveAll();
    for (POSITION pos = other.m_extensions.GetHeadPosition(); pos;)
        m_extensions.AddTail(other.m_extensions.GetNext(pos));
    m_nAction = other.m_nAction;
    m_strActionText = other.m_strActionText;
    m_nHandler = other.m_nHandler;
    m_bUserAdded = other.m_bUserAdded;
}

namespace {

// Made at the first miss and owned by the static pointer. It must not be deleted or put into a
// list, where DeleteAll would delete it, and a change made through the pointer shows in every
// later miss.
CMimeTypeInfo* SharedDefaultType()
{
    static const std::unique_ptr<CMimeTypeInfo> s_default(new CMimeTypeInfo);
    return s_default.get();
}

struct DefaultType {
    LPCTSTR type;
    LPCTSTR subtype;
    // Slots a row leaves out are null, which is how SetDefaults finds the end of a shorter row.
    LPCTSTR ext[3];
    LONG action;
    LONG handler;
};

// Rows with action 0 (actionBrowser) carry a handler code; rows with action 1 (actionSave) have
// handler 0.
const DefaultType kDefaultTypes[] = {
    {"text", "plain", {"txt", "text"}, 0, CMimeTypeInfo::handlerText},
    {"text", "html", {"html", "mdl", "htm"}, 0, CMimeTypeInfo::handlerHtml},
    {"image", "x-xbitmap", {"xbm"}, 0, CMimeTypeInfo::handlerXbm},
    {"image", "jpeg", {"jpeg", "jpg", "jpe"}, 0, CMimeTypeInfo::handlerJpeg},
    {"image", "gif", {"gif"}, 0, CMimeTypeInfo::handlerGif},
    {"image", "x - art", {"art", "arx"}, 0, CMimeTypeInfo::handlerArt},
    {"image", "x - bmp", {"bmp"}, 0, CMimeTypeInfo::handlerBmp},
    {"audio", "x-wav", {"wav"}, 0, CMimeTypeInfo::handlerWav},
    {"application", "x-tar", {"tar"}, 1, 0},
    {"application", "x-troff-man", {"man"}, 1, 0},
    {"application", "x-sh", {"sh"}, 1, 0},
    {"application", "x-latex", {"latex"}, 1, 0},
    {"application", "x-csh", {"csh"}, 1, 0},
    {"application", "rtf", {"rtf"}, 1, 0},
    {"application", "postscript", {"ai", "eps", "ps"}, 1, 0},
    {"application", "octet-stream", {"exe", "bin"}, 1, 0},
    {"application", "x-stuffit", {"sit"}, 1, 0},
    {"application", "mac-binhex40", {"hgx"}, 1, 0},
    {"application", "fractals", {"fif"}, 1, 0},
    {"application", "x-zip-compressed", {"zip"}, 1, 0},
    {"application", "x-gzip", {"gz"}, 1, 0},
    {"application", "x-compress", {"Z"}, 1, 0},
};

}  // namespace

CHelperData::CHelperData() : m_types(10) {}

CHelperData::~CHelperData() { DeleteAll(); }

void CHelperData::DeleteAll()
{
    // GetNext moves pos on before the object is deleted, so the walk does not depend on the
    // object. RemoveAll then drops the pointers, which are dangling by that time.
    for (POSITION pos = m_types.GetHeadPosition(); pos;)
        delete m_types.GetNext(pos);
    m_types.RemoveAll();
}

BOOL CHelperData::SetDefaults()
{
    // Appending to a list that already holds types would double them at every
    // reset, so the list is emptied first.
    DeleteAll();
    for (const DefaultType& d : kDefaultTypes) {
        int n = 0;
        // The row for gif stops at n = 1 on the null slot; the row for html fills all three, and
        // the test n < 3 ends the count before a fourth slot is read.
        while (n < 3 && d.ext[n])
            ++n;
        m_types.AddTail(new CMimeTypeInfo(d.type, d.subtype, d.ext, n, d.action, nullptr, 0, d.handler));
    }
    return TRUE;
}

void CHelperData::Serialize(CArchive& ar)
{
    CBaseData::Serialize(ar);
    if (!ar.IsStoring()) {
        // Returns before DeleteAll, so data of version 0 leaves the present list as it is.
        if (m_nVersion == 0)
            return;
        DeleteAll();
        // Each object read is appended to m_types, and from then on DeleteAll is responsible for
        // it.
        ReadOwnedList(ar, RUNTIME_CLASS(CMimeTypeInfo), [this](CObject* pObject) { m_types.AddTail(pObject); });
        return;
    }
    ar.WriteCount(DWORD(m_types.GetCount()));
    for (POSITION pos = m_types.GetHeadPosition(); pos;)
        ar.WriteObject(m_types.GetNext(pos));
}

CMimeTypeInfo* CHelperData::FindByType(const CString& strContentType) const
{
    CMimeTypeInfo* pFound = nullptr;
    for (POSITION pos = m_types.GetHeadPosition(); pos;) {
        auto* pType = static_cast<CMimeTypeInfo*>(m_types.GetNext(pos));
        // The search runs to the end, so of two entries with the same type the later one wins.
        // FindByExtension does the opposite and stops at the first match.
        if (pType->GetTypeText().CompareNoCase(strContentType) == 0)
            pFound = pType;
    }
    return pFound ? pFound : SharedDefaultType();
}

CMimeTypeInfo* CHelperData::FindByExtension(const CString& strExtension) const
{
    for (POSITION pos = m_types.GetHeadPosition(); pos;) {
        auto* pType = static_cast<CMimeTypeInfo*>(m_types.GetNext(pos));
        if (pType->HasExtension(strExtension))
            return pType;
    }
    return SharedDefaultType();
}

LONG CHelperData::GetHandlerCode(const CString& strContentType) const
{
    CMimeTypeInfo* pType = FindByType(strContentType);
    // With the default list "image/gif" gives 3 (handlerGif). A result of 0 can mean an unknown
    // type or a known one without a handler, such as "application/rtf".
    return pType == SharedDefaultType() ? 0 : pType->m_nHandler;
}

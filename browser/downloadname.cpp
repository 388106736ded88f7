/*
 * Builds a file name from a remote name by cutting and filtering its characters, then probes the
 * directory and numbers the name while it is taken. CBinaryParser's constructor chains the steps:
 * LastSegment strips the path, then MakeLongDownloadName filters and numbers what is left. No
 * state is kept and no file is created here.
 */
#include "browser/downloadname.h"

#include "platform/base/filesystem.h"

#include <algorithm>

namespace {
bool IsBreak(char c) { return c == ' ' || c == '.'; }
}  // namespace

CDownloadName MakeDownloadName(const CString& strName, const CString& strDirectory)
{
    const CString strGiven = strName.Left(255);
    int i = 0;
    const int n = strGiven.GetLength();
    while (i < n && strGiven[i] == '.')
        ++i;
    const int nBaseStart = i;
    while (i < n && !IsBreak(strGiven[i]))
        ++i;
    // "my file.txt" gives base "my" and extension "txt": the base ends at the blank, the extension
    // starts after the dot. "a.tar.gz" gives "tar".
    const CString strBase = strGiven.Mid(nBaseStart, std::min(i - nBaseStart, 140));
    // The extension: the word after the first dot, or in a name without one
    // the word after the blanks that end the base.
    const int nDot = strGiven.Find('.', nBaseStart);
    int j = nDot >= 0 ? nDot : i;
    while (j < n && IsBreak(strGiven[j]))
        ++j;
    const int nExtStart = j;
    while (j < n && !IsBreak(strGiven[j]))
        ++j;
    const CString strExtension = strGiven.Mid(nExtStart, std::min(j - nExtStart, 80));

    const CString strShortBase = strBase.Left(8);
    const CString strShortExt = strExtension.Left(3);
    CDownloadName result;
    result.m_strShort = strShortExt.IsEmpty() ? strShortBase : strShortBase + "." + strShortExt;
    if (result.m_strShort.IsEmpty())
        result.m_strShort = "aaremote";
    // Each try starts again from the short base, so numbers never pile up. The base gives way to
    // keep eight characters: "download.zip" becomes "downl000.zip", "abc.zip" becomes
    // "abc000.zip".
    for (int k = 0; k < 99 && PathExists(strDirectory + result.m_strShort); ++k) {
        CString strNumber;
        strNumber.Format("%03d", k);
        if (strShortExt.IsEmpty())
            result.m_strShort = strShortBase + "." + strNumber;
        else if (strShortBase.GetLength() < 6)
            result.m_strShort = strShortBase + strNumber + "." + strShortExt;
        else
            result.m_strShort = strShortBase.Left(5) + strNumber + "." + strShortExt;
    }
    result.m_strLong = strGiven;
    if (const int nSemicolon = result.m_strLong.Find(';'); nSemicolon >= 0)
        result.m_strLong = result.m_strLong.Left(nSemicolon);
    return result;
}

CString MakeLongDownloadName(const CString& strName, const CString& strDirectory)
{
    CString strGiven = strName.Left(255);
    if (const int nSemicolon = strGiven.Find(';'); nSemicolon >= 0)
        strGiven = strGiven.Left(nSemicolon);
    CString strClean;
    for (int i = 0; i < strGiven.GetLength(); ++i) {
        // Unsigned, so that bytes from 0x80 up are not taken for control characters and dropped.
        const unsigned char c = static_cast<unsigned char>(strGiven[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            continue;
        // Tests what was kept, not the position, so dots after a dropped separator go too:
        // "../../etc" becomes "etc".
        if (c == '.' && strClean.IsEmpty())
            continue;
        strClean += char(c);
    }
    if (strClean.IsEmpty())
        strClean = "aaremote";
    // The clean name never starts with a dot, so the base is never empty.
    const int nDot = strClean.Find('.');
    const CString strBase = nDot >= 0 ? strClean.Left(nDot) : strClean;
    const CString strRest = nDot >= 0 ? strClean.Mid(nDot) : CString();
    CString strResult = strClean;
    for (int k = 0; k < 99 && PathExists(strDirectory + strResult); ++k) {
        CString strNumber;
        strNumber.Format("%03d", k);
        strResult = strRest.IsEmpty() ? strBase + "." + strNumber : strBase + strNumber + strRest;
    }
    return strResult;
}

CString LastSegment(const CString& strPath)
{
    // A path ending in a separator gives an empty name, which MakeLongDownloadName replaces.
    CString strName = strPath;
    if (const int nSlash = strName.ReverseFind('/'); nSlash >= 0)
        strName = strName.Mid(nSlash + 1);
    if (const int nBackslash = strName.ReverseFind('\\'); nBackslash >= 0)
        strName = strName.Mid(nBackslash + 1);
    return strName;
}

CString WithSlash(CString strPath)
{
    // An empty path stays empty rather than turning into the root directory.
    if (!strPath.IsEmpty() && strPath[strPath.GetLength() - 1] != '/')
        strPath += "/";
    return strPath;
}

// The FTP site list as the macro commands add to it.
#pragma once
#include "platform/base/str.h"

class Element_VELNARO;

// Appends a site to the open FTP window's list, else to "ftpsrvrs.dat" in
// the base directory. FALSE when nothing was added (the file could not be
// read or written).
BOOL AddFTPSite(const CString& strName, const CString& strHost, const CString& strDescription,
                const CString& strHostType, const CString& strLogin, const CString& strPassword,
                const CString& strAccount, const CString& strInitialDirectory);

// The "FTP_Site" command: the site of the tag's attributes added.
void RunMacroFtpSite(Element_VELNARO& step);

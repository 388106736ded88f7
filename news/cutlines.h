// The cut lines of arriving articles: texts from "cutlines.dat" whose lines
// are taken out of an article's text together with what lies beyond them.
#pragma once
#include "platform/base/str.h"

#include <vector>

// The cut texts of "cutlines.dat" applied to an article: each line that
// holds one goes, with what lies before it when it is in the first half of
// the article, with what follows when in the second.
void ApplyCutLines(CString& strText, const std::vector<CString>& cutTexts);
// The cut texts of the file: comments, blanks and empty lines off, lower case.
std::vector<CString> ReadCutLines(const CString& strPath);

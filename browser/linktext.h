// Names that servers send, put into the links of generated pages: every byte
// an address could be bent by is escaped. (Texts shown go through HtmlEscape.)
#pragma once
#include "platform/base/str.h"

// A name or selector as a piece of an address: letters, digits and
// "-._~!$()*+,;=:@" stay, "/" too when bKeepSlash, every other byte is
// percent-encoded (so "?", "#", "%", blanks and quotes stay part of the name).
CString EncodeLinkPart(const CString& strText, BOOL bKeepSlash);

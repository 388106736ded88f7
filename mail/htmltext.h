// An HTML body as the text the reading window shows: the mail window reads
// plain text, so a message sent only as HTML is shown as its words, with
// line breaks where the blocks and lines of the page break.
#pragma once
#include <string_view>
#include "platform/base/str.h"

// The text of an HTML document: tags taken out (a block or line-break tag
// starts a new line), scripts and styles left out, character references
// decoded, blanks collapsed outside <PRE>.
CString HtmlToPlainText(std::string_view html);
// The bytes look like an HTML document rather than text that mentions a tag.

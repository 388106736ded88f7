#include "mail/maildoc.h"

IMPLEMENT_DYNCREATE(CMailDoc, CDocument)
IMPLEMENT_DYNCREATE(CMailView, CView)

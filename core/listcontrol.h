// The list with columns as a control of dialog templates: a custom control
// whose text is kColumnListClass is made as a CColumnList.
#pragma once
#include "platform/base/wintypes.h"

constexpr char kColumnListClass[] = "ColumnList";

class CColumnList;

// The width a list's columns share: its rows' width, or before the list is
// first laid out, its window's width inside the border.
int ListWidth(const CColumnList& list);

// Registers the class once; later calls do nothing. TRUE when the class is
// the list's.
BOOL RegisterColumnListClass();

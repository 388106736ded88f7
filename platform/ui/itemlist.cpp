// The list-box messages over a list of strings: list boxes answer them, and
// combo boxes map their own onto them.
#include "platform/ui/controls_p.h"

#include "platform/draw/qtstr_p.h"

#include <cstring>

namespace {
LRESULT ItemIndex(int i) { return i < 0 ? LRESULT(-1) : LRESULT(i); }

// Prefix search, case-insensitive, from after start, wrapping.
int FindPrefix(const IItemList& items, int start, const QString& text, bool exact)
{
    // With 5 items and start 3 the order is 4, 0, 1, 2, 3, so the start itself is tried last. A
    // negative start goes from 0 to 4. An empty list never enters the loop and gives -1.
    int n = items.Count();
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (start < 0)
            i = k - 1;
        const QString s = items.Text(i);
        if (exact ? s.compare(text, Qt::CaseInsensitive) == 0 : s.startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}
}  // namespace

// Returns FALSE for messages it does not know. Some handled ones, such as LB_RESETCONTENT, leave
// the result untouched, so the caller must set it beforehand.
BOOL HandleItemListMessage(IItemList& items, bool bSorted, UINT m, WPARAM wParam, LPARAM lParam, LRESULT* r)
{
    const int count = items.Count();
    auto textArg = [&] { return ToQString(reinterpret_cast<const char*>(lParam)); };
    auto insertAt = [&](int at, const QString& t) {
        // A position of -1 or past the end appends.
        if (at < 0 || at > count)
            at = count;
        items.Insert(at, t);
        return at;
    };
    switch (m) {
    case LB_ADDSTRING: {
        QString t = textArg();
        int at = count;
        if (bSorted) {
            at = 0;
            // Equal strings are passed over, so a new one lands after them: "PEAR" added to
            // "apple", "Pear" goes to index 2.
            while (at < count && items.Text(at).compare(t, Qt::CaseInsensitive) <= 0)
                ++at;
        }
        *r = insertAt(at, t);
        return TRUE;
    }
    case LB_INSERTSTRING: *r = insertAt(int(intptr_t(wParam)), textArg()); return TRUE;
    case LB_DELETESTRING:
        if (int(wParam) >= count) {
            *r = -1;
            return TRUE;
        }
        // The count was taken before the removal, so one less is what remains: 2 of 3.
        items.Remove(int(wParam));
        *r = count - 1;
        return TRUE;
    case LB_RESETCONTENT: items.Clear(); return TRUE;
    case LB_SETCURSEL: {
        int i = int(intptr_t(wParam));
        // An index past the end clears the selection and reports -1.
        if (i >= count)
            i = -1;
        items.SetCurrent(i);
        *r = i < 0 ? -1 : i;
        return TRUE;
    }
    case LB_GETCURSEL: *r = ItemIndex(items.Current()); return TRUE;
    case LB_GETTEXT:
    case LB_GETTEXTLEN: {
        int i = int(wParam);
        if (i < 0 || i >= count) {
            *r = -1;
            return TRUE;
        }
        CString t = FromQString(items.Text(i));
        // The buffer must also hold the terminator, which the returned length leaves out: 5
        // characters need 6 bytes.
        if (m == LB_GETTEXT && lParam)
            std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), size_t(t.GetLength()) + 1);
        *r = t.GetLength();
        return TRUE;
    }
    case LB_GETCOUNT: *r = count; return TRUE;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        int i = FindPrefix(items, int(intptr_t(wParam)), textArg(), m == LB_FINDSTRINGEXACT);
        // A failed search leaves the selection as it was.
        if (m == LB_SELECTSTRING && i >= 0)
            items.SetCurrent(i);
        *r = ItemIndex(i);
        return TRUE;
    }
    case LB_GETITEMDATA: {
        int i = int(wParam);
        *r = i >= 0 && i < count ? LRESULT(items.Data(i)) : -1;
        return TRUE;
    }
    case LB_SETITEMDATA: {
        int i = int(wParam);
        if (i < 0 || i >= count) {
            *r = -1;
            return TRUE;
        }
        items.SetData(i, qlonglong(lParam));
        return TRUE;
    }
    }
    return FALSE;
}

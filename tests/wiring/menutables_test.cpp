// Every menu, accelerator table and tool bar of the program, as the
// resources and the windows build them, against the tables written down
// apart from them (menutables.h): each command there with its text and key,
// in its order, and nothing else in a menu written down whole; each table's
// keys exactly; each tool bar's buttons exactly, separators included.
#include "menutables.h"

#include "core/mainfrm.h"
#include "core/velnaroapp.h"
#include "e2e/wiredprogram.h"
#include "platform/ui/ctrlbar.h"
#include "platform/ui/menu.h"
#include "platform/ui/resource.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace menutables;

// One command of a loaded menu. Its menu string is split at the tab: "Open\tCtrl+O" gives text
// "Open" and key "Ctrl+O", and the key is empty when the string has no tab.
struct BuiltItem {
    UINT id;
    std::string text;
    std::string key;
};

// Flattens the menu depth first, so a submenu's commands stand where the submenu itself stood
// among its siblings. The order check in the test counts on this sequence. Submenu titles and
// separators leave no entry.
void CollectItems(CMenu* pMenu, std::vector<BuiltItem>& items)
{
    const int nCount = int(pMenu->GetMenuItemCount());
    for (int i = 0; i < nCount; ++i) {
        const UINT id = pMenu->GetMenuItemID(i);
        // An id of -1 marks an item that opens a submenu, and 0 marks a separator. Neither can be
        // matched as a command.
        if (id == UINT(-1)) {
            if (CMenu* pSub = pMenu->GetSubMenu(i))
                CollectItems(pSub, items);
            continue;
        }
        if (id == 0)
            continue;
        CString strText;
        pMenu->GetMenuString(UINT(i), strText, MF_BYPOSITION);
        const std::string whole = strText.str();
        const size_t tab = whole.find('\t');
        // Without a tab the first substr takes the whole string, but npos + 1 wraps to 0 and would
        // make the whole text the key as well, hence the separate case.
        items.push_back({id, whole.substr(0, tab), tab == std::string::npos ? std::string() : whole.substr(tab + 1)});
    }
}

// Spells an accelerator the way the written tables do. The modifiers come in the fixed order Ctrl,
// Alt, Shift, and the result is compared as plain text, so a table row must keep that order.
std::string KeyText(const ACCEL& a)
{
    std::string text;
    if (a.fVirt & FCONTROL)
        text += "Ctrl+";
    if (a.fVirt & FALT)
        text += "Alt+";
    if (a.fVirt & FSHIFT)
        text += "Shift+";
    static const std::map<WORD, std::string> names = {
        {0x08, "Backspace"}, {0x0D, "Enter"}, {0x2D, "Insert"}, {0x2E, "Delete"}};
    // Named keys come first, then the function keys: 0x70 gives F1 and 0x7B gives F12. Any other
    // code is taken as its character, so 0x41 gives "A".
    if (auto it = names.find(a.key); it != names.end())
        text += it->second;
    else if (a.key >= 0x70 && a.key <= 0x7B)
        text += "F" + std::to_string(a.key - 0x70 + 1);
    else
        text += char(a.key);
    return text;
}

// The buttons of the first tool bar among the frame's children.
std::vector<UINT> ToolBarOf(CFrameWnd* pFrame)
{
    std::vector<UINT> ids;
    // A window that did not open gives an empty list, which then fails the comparison with its
    // expected buttons instead of crashing.
    if (!pFrame)
        return ids;
    for (CWnd* child = pFrame->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (auto* pBar = dynamic_cast<CToolBar*>(child)) {
            for (int i = 0; i < pBar->GetCount(); ++i)
                ids.push_back(pBar->GetItemID(i));
            break;
        }
    return ids;
}

// Joins the ids so that a failed comparison prints both bars in full. Zeros are kept: 5, 0, 7
// gives "5 0 7".
std::string Ids(const std::vector<UINT>& ids)
{
    std::string text;
    for (UINT id : ids)
        text += (text.empty() ? "" : " ") + std::to_string(id);
    return text;
}

}  // namespace

TEST(MenuTables, EveryMenuKeyTableAndToolBarHoldsWhatTheTablesSay)
{
    WiredProgram program;

    for (const Menu& menu : Menus()) {
        SCOPED_TRACE(std::string("menu ") + menu.name);
        CMenu built;
        // A menu that cannot be loaded ends the whole test here, so the menus, key tables and tool
        // bars after it go unchecked in that run.
        ASSERT_TRUE(built.LoadMenu(menu.menu));
        std::vector<BuiltItem> items;
        CollectItems(&built, items);
        size_t nFrom = 0;  // where the next item must stand, in order
        std::set<UINT> listed;
        for (const Item& want : menu.items) {
            listed.insert(want.id);
            // In an ordered menu the search starts just past the last match. With built ids 10,
            // 20, 30 and rows 10, 30, 20, nFrom goes 0, 1, 3, and 20 is then not found. Commands
            // skipped on the way are no fault of order.
            auto it = std::find_if(items.begin() + long(menu.ordered ? nFrom : 0), items.end(),
                                   [&](const BuiltItem& item) { return item.id == want.id; });
            if (it == items.end()) {
                // Searches again from the start only to word the failure: present but too early,
                // or not in the menu at all.
                const bool anywhere =
                    std::any_of(items.begin(), items.end(), [&](const BuiltItem& item) { return item.id == want.id; });
                ADD_FAILURE() << "command " << want.id << (anywhere ? " out of its order" : " missing");
                // nFrom stays as it was, so one missing or misplaced command does not upset the
                // search for the rows after it.
                continue;
            }
            nFrom = size_t(it - items.begin()) + 1;
            // A null text or key in a row means that part is not compared, whereas an empty key
            // demands that the item shows none.
            if (want.text)
                EXPECT_EQ(it->text, want.text) << "command " << want.id;
            if (want.key)
                EXPECT_EQ(it->key, want.key) << "command " << want.id;
        }
        if (menu.whole)
            for (const BuiltItem& item : items)
                EXPECT_TRUE(listed.count(item.id)) << "command " << item.id << " \"" << item.text << "\" not listed";
    }

    for (const Keys& table : KeyTables()) {
        SCOPED_TRACE(std::string("keys ") + table.name);
        // As sets of pairs, neither the order of the rows nor a repeated row matters, but one key
        // bound to two commands keeps both entries.
        std::set<std::pair<std::string, UINT>> want, built;
        for (const Key& key : table.keys)
            want.insert({key.key, key.id});
        // A table that is not found leaves the built set empty, so each wanted key is reported as
        // missing.
        if (const std::vector<ACCEL>* pTable = FindAcceleratorResource(table.table))
            for (const ACCEL& a : *pTable)
                built.insert({KeyText(a), a.cmd});
        for (const auto& [key, id] : want)
            EXPECT_TRUE(built.count({key, id})) << key << " for " << id << " missing";
        for (const auto& [key, id] : built)
            EXPECT_TRUE(want.count({key, id})) << key << " for " << id << " not listed";
    }

    // The windows that build their own tool bars, opened as the user opens
    // them.
    WiredProgram::SetMailAccount();
    const CString base = theApp.GetBaseDirectory();
    for (const Bar& bar : Bars()) {
        SCOPED_TRACE(std::string("tool bar ") + bar.name);
        std::vector<UINT> built;
        switch (bar.source) {
        case BarSource::resource:
            if (const std::vector<UINT>* pBar = FindToolBarResource(bar.resource))
                built = *pBar;
            break;
        case BarSource::mainFrame: built = ToolBarOf(g_pMainFrame); break;
        case BarSource::browser: built = ToolBarOf(theApp.OpenBrowserWindow()); break;
        case BarSource::mail: built = ToolBarOf(theApp.OpenMailWindow()); break;
        case BarSource::news:
            // This call returns no window, so the events are run before the application is asked
            // for its news frame.
            g_pMainFrame->SendMessage(WM_COMMAND, 29146);  // the newsroom's first monitor
            RunEventsFor(10);
            built = ToolBarOf(theApp.GetNewsFrame());
            break;
        case BarSource::telnet: built = ToolBarOf(theApp.OpenTelnetWindow(base + "telnsrvr.dat")); break;
        }
        EXPECT_EQ(Ids(built), Ids(bar.buttons));
    }
}

// The program's texts under the ids its code and other programs' pages use:
// menu items, status-bar prompts, the messages the code asks for by id, and
// a dialog's label; the pictures the windows name.
#include <gtest/gtest.h>

#include "platform/base/stringtable.h"
#include "platform/draw/dc.h"
#include "platform/ui/menu.h"
#include "platform/ui/resource.h"
#include "resources/controls.h"
#include "resources/resources.h"
#include "resources/templates.h"

#include <algorithm>
#include <string>

// Checks the registered resources by number, so that a changed id, text or picture size fails
// here. Each test first registers the program's resources, then goes through a table of expected
// values or one dialog template, using the same lookups by id that windows use. A failed load ends
// its test, while a wrong text or size is reported with its id and the loop goes on.
TEST(ResourceTexts, MenuItemsAndStringsUnderTheirIds)
{
    RegisterVelnaroResources();
    struct MenuItem {
        UINT menu, command;
        const char* text;
    };
    for (const MenuItem& m : {MenuItem{117, 33486, "&Velnaro Tour..."}, MenuItem{29130, 29104, "&Browser..."}}) {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(m.menu));
        CString text;
        // MF_BYCOMMAND makes the number a command id; by position, 33486 would mean an item far
        // down the menu.
        menu.GetMenuString(m.command, text, MF_BYCOMMAND);
        EXPECT_EQ(text.str(), m.text) << m.command;
    }

    struct Text {
        UINT id;
        const char* text;
    };
    // Texts are compared whole, so the space before the line break in 33324 counts. In a command's
    // string the line break parts the status-bar prompt from the tooltip.
    const Text texts[] = {
        {33493, "Opens the browser using the highlighted text as the URL\nOpen Browser"},
        {33324, "Create a message \nCompose"},
        {63284, "Mail cannot display this file. Please save the attachment to a file and use the appropriate "
                "application to view the file."},
        {63294, "Please select an attachment."},
        {226, "Unrecognized file type; would you like to save it to a file (YES), view it as text (NO), or Cancel?"},
        {126, "Unable to open a news monitor from browsing this newsgroup.  This is an internal application error.  "
              "Call technical support if this problem persists."},
        {63276, "Retrieving mail..."},
        {63298, "You have mail in your outbox that has not been sent. Do you want to send it now?"},
        {63300, "Your mail message was sent successfully!"},
    };
    for (const Text& t : texts) {
        CString text;
        EXPECT_TRUE(LookupString(t.id, text)) << t.id;
        EXPECT_EQ(text.str(), t.text) << t.id;
    }
}

TEST(ResourceTexts, TheProgramPathOfFilePropertiesHasItsLabel)
{
    RegisterVelnaroResources();
    const DLGDEF* def = FindDialogResource(IDD_FILE_PROPERTIES);
    ASSERT_NE(def, nullptr);
    auto path = std::find_if(def->items.begin(), def->items.end(),
                             [](const DLGITEMDEF& item) { return item.nID == IDC_FILEPROPS_PATH; });
    // The label is read one place before the path, so the path must not be the first item.
    ASSERT_NE(path, def->items.begin());
    ASSERT_NE(path, def->items.end());
    // The label is found by its place in the template, so reordering the items breaks this check.
    const DLGITEMDEF& label = *(path - 1);
    EXPECT_EQ(label.kind, DlgCtl::Static);
    // In whole units this lets the label end exactly where the path begins: with the path at 50,
    // an end at 50 passes and 51 fails.
    EXPECT_STREQ(label.pszText, "Path:");
    // On the path's line, before it.
    EXPECT_LT(label.x + label.cx, path->x + 1);
    // The tops may differ by less than the path's height: for a height of 12, 11 passes and 12
    // fails.
    EXPECT_LT(std::abs(label.y - path->y), path->cy);
}

TEST(ResourcePictures, ThePicturesOfTheWizardTheDrivesAndTheFolderTreesLoad)
{
    struct Picture {
        UINT id;
        int cx, cy;
    };
    const Picture pictures[] = {
        {373, 120, 227}, {379, 120, 227}, {372, 120, 227}, {375, 120, 227}, {378, 120, 227},  // set-up wizard
        {305, 16, 16},   {306, 16, 16},   {307, 16, 16},   {308, 16, 16},                     // drives
        {192, 17, 17},   {194, 17, 17},                                                       // folder trees
    };
    for (const Picture& p : pictures) {
        CBitmap bitmap;
        // Stops at the first picture that does not load, since its size would mean nothing.
        ASSERT_TRUE(bitmap.LoadBitmap(p.id)) << p.id;
        EXPECT_EQ(bitmap.GetSize(), CSize(p.cx, p.cy)) << p.id;
    }
}

// Clipboard sessions: the formats set while the clipboard is open arrive
// together; emptying drops what was there; registered formats by name.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <vector>

#include "platform/ui/clipboard.h"

TEST(ClipboardSessionTest, FormatsGoOnTogetherAndEmptyingDropsTheOldOnes)
{
    const UINT rtf = RegisterClipboardFormat("Rich Text Format");
    EXPECT_EQ(RegisterClipboardFormat("Rich Text Format"), rtf) << "one number per name";
    EXPECT_NE(RegisterClipboardFormat("Other Format"), rtf);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);

    ASSERT_TRUE(SetClipboardText("old text"));
    // Not emptied: the text stays beside the new rich text.
    ASSERT_TRUE(OpenClipboard());
    EXPECT_FALSE(OpenClipboard()) << "sessions do not nest";
    ASSERT_TRUE(SetClipboardData(rtf, "{\\rtf1 x}", 9));
    CString now;
    EXPECT_FALSE(GetClipboardData(rtf, now)) << "nothing arrives before the session closes";
    ASSERT_TRUE(CloseClipboard());
    CString text, data;
    EXPECT_TRUE(GetClipboardText(text));
    EXPECT_STREQ(text, "old text");
    ASSERT_TRUE(GetClipboardData(rtf, data));
    EXPECT_STREQ(data, "{\\rtf1 x}");
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("text/rtf")) << "what other programs read";

    // Emptied: only what the session set.
    const std::vector<unsigned char> dib = [] {
        std::vector<unsigned char> b(40 + 4 * 2, 0);
        b[0] = 40;   // header size
        b[4] = 1;    // width 1
        b[8] = 2;    // height 2
        b[12] = 1;   // planes
        b[14] = 32;  // bits
        return b;
    }();
    ASSERT_TRUE(OpenClipboard());
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardDib(dib.data(), DWORD(dib.size())));
    ASSERT_TRUE(SetClipboardText("line one\r\nline two"));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(GetClipboardData(rtf, data));
    EXPECT_TRUE(GetClipboardText(text));
    EXPECT_STREQ(text, "line one\r\nline two");
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    EXPECT_FALSE(EmptyClipboard()) << "only while open";
    EXPECT_FALSE(CloseClipboard());
}

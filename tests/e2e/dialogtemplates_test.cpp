// Every dialog template of the program made into a window: no label shows a
// mnemonic mark as a literal "&". With VELNARO_DIALOG_SHOTS naming a folder,
// each dialog is also saved there as dialog-<id>.png to be looked at.
#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/resource.h"
#include "resources/resources.h"
#include "platform/ui/wnd_p.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

namespace {

// What a label shows: with a buddy "&&" is one "&" and "&x" is x;
// without one the text as it stands.
QString Shown(const QLabel* label)
{
    const QString text = label->text();
    if (!label->buddy())
        return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && ++i == text.size())
            break;
        shown += text[i];
    }
    return shown;
}

TEST(DialogTemplates, NoLabelShowsAMnemonicMark)
{
    RegisterVelnaroResources();
    int dialogs = 0;
    for (UINT id = 1; id < 0x10000; ++id) {
        const DLGDEF* def = FindDialogResource(id);
        if (!def)
            continue;
        ++dialogs;
        CDialog dlg;
        ASSERT_TRUE(dlg.Create(id, nullptr)) << id;
        ASSERT_NE(GetWidget(&dlg), nullptr) << id;
        for (const QLabel* label : GetWidget(&dlg)->findChildren<QLabel*>()) {
            // A label's literal "&" comes from "&&" only.
            EXPECT_EQ(Shown(label).count(u'&'), label->text().count(QStringLiteral("&&")))
                << "dialog " << id << " \"" << label->text().toStdString() << "\"";
        }
        if (const QString dir = qEnvironmentVariable("VELNARO_DIALOG_SHOTS"); !dir.isEmpty())
            GetWidget(&dlg)->grab().save(QDir(dir).filePath(QStringLiteral("dialog-%1.png").arg(id)));
        dlg.DestroyWindow();
    }
    EXPECT_GT(dialogs, 10);
}

}  // namespace

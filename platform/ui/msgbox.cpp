#include "platform/ui/msgbox_p.h"

#include "platform/ui/responder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
struct Button {
    int id;
    QMessageBox::StandardButton qt;
};

std::vector<Button> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}};
    case MB_YESNOCANCEL: return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_YESNO: return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};
    case MB_RETRYCANCEL: return {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}};
    default: return {{IDOK, QMessageBox::Ok}};
    }
}

int DefaultIndex(UINT type, size_t count)
{
    size_t i = (type & MB_DEFMASK) >> 8;
    return int(i < count ? i : 0);
}
}

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type, UINT helpId)
{
    std::vector<Button> buttons = ButtonsOf(type);
    int def = DefaultIndex(type, buttons.size());
    if (CModalResponder* r = CModalResponder::Current()) {
        ModalQuestion q;
        q.kind = ModalQuestion::MessageBox;
        q.text = text.toStdString();
        q.caption = caption.toStdString();
        q.type = type;
        q.id = helpId;
        return r->TakeMessageBoxAnswer(q, buttons[def].id);
    }
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons)
        set |= b.qt;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons[def].qt);
    // Escape answers Cancel where there is one; a lone OK also closes on Escape.
    for (const Button& b : buttons)
        if (b.id == IDCANCEL || buttons.size() == 1)
            box.setEscapeButton(b.qt);
    if (type & (MB_SYSTEMMODAL | MB_TASKMODAL))
        box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const Button& b : buttons)
        if (clicked == box.button(b.qt))
            return b.id;
    // Closed without a button: Windows answers Cancel, or OK for a lone OK box.
    for (const Button& b : buttons)
        if (b.id == IDCANCEL)
            return IDCANCEL;
    return buttons.size() == 1 ? IDOK : buttons[def].id;
}

BOOL MessageBeep(UINT)
{
    if (!CModalResponder::Current())
        QApplication::beep();
    return TRUE;
}

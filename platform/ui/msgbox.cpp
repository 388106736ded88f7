#include "platform/ui/msgbox_p.h"

#include "platform/ui/messages.h"
#include "platform/ui/responder.h"
#include "platform/ui/wnd_p.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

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
    // A box belongs to the top-level window, never to a control that may go
    // with its window while the box is open.
    if (owner)
        owner = owner->window();
    CWnd* pOwner = owner ? WndFromWidget(owner) : nullptr;
    CModalResponder* r = CModalResponder::Current();
    int scripted = 0;
    if (r) {
        ModalQuestion q;
        q.kind = ModalQuestion::MessageBox;
        q.text = text.toStdString();
        q.caption = caption.toStdString();
        q.type = type;
        q.id = helpId;
        q.owner = pOwner ? pOwner->m_hWnd : nullptr;
        scripted = r->TakeMessageBoxAnswer(q, buttons[def].id);
        if (r->AnswerDelay() <= 0)
            return scripted;
    }
    // On the heap: should its owner go after all, the box goes with it and
    // the loop below ends, instead of the owner deleting an object of this
    // frame.
    QPointer<QMessageBox> box = new QMessageBox(owner);
    box->setWindowTitle(caption);
    box->setText(text);
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons)
        set |= b.qt;
    box->setStandardButtons(set);
    box->setDefaultButton(buttons[def].qt);
    // Escape answers Cancel where there is one; a lone OK also closes on Escape.
    for (const Button& b : buttons)
        if (b.id == IDCANCEL || buttons.size() == 1)
            box->setEscapeButton(b.qt);
    box->setWindowModality(Qt::ApplicationModal);
    if (r) {
        // The scripted answer is given through the box, from its own loop.
        QPointer<QMessageBox> target = box;
        QTimer::singleShot(r->AnswerDelay(), box, [r, target, scripted, buttons] {
            if (!target)
                return;
            r->BeforeAnswer();
            if (!target)
                return;
            for (const Button& b : buttons)
                if (b.id == scripted)
                    if (QAbstractButton* button = target->button(b.qt)) {
                        button->click();
                        return;
                    }
            target->reject();
        });
    }
    bool bDone = false;
    QObject::connect(box, &QDialog::finished, box, [&bDone] { bDone = true; });
    box->show();
    RunModalLoop([&box, &bDone] { return box && !bDone; }, pOwner ? pOwner->m_hWnd : nullptr, TRUE);
    QAbstractButton* clicked = box ? box->clickedButton() : nullptr;
    int result = -1;
    for (const Button& b : buttons)
        if (clicked && clicked == box->button(b.qt))
            result = b.id;
    delete box.data();
    if (result >= 0)
        return result;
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

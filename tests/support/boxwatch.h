// Watches the boxes the program shows while a test runs: whether a condition
// held (the server saw the connection close, say) while a box was up, before
// it was answered.
#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

class CWhileBoxIsUp {
public:
    explicit CWhileBoxIsUp(std::function<bool()> condition) : m_condition(std::move(condition))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* pBox = QApplication::activeModalWidget();
            if (pBox && pBox->isVisible() && m_condition())
                m_bHeld = true;
        });
        m_timer.start(10);
    }
    CWhileBoxIsUp(const CWhileBoxIsUp&) = delete;
    CWhileBoxIsUp& operator=(const CWhileBoxIsUp&) = delete;
    bool Held() const { return m_bHeld; }

private:
    std::function<bool()> m_condition;
    QTimer m_timer;
    bool m_bHeld = false;
};

#pragma once
// A keystroke benchmark's step: the field holds a query but its last character; each call types
// that character or, the next time, erases it with Backspace, so that every step is one key.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace tavo::bench {

class AlternateKeystroke {
public:
    AlternateKeystroke(QLineEdit* field, const QString& query) : m_field(field), m_last(query.back())
    {
        field->setText(query.left(query.size() - 1));
        QCoreApplication::processEvents();
    }

    void press()
    {
        if (m_typeNext) {
            const int key = m_last.unicode() < 128 ? m_last.toUpper().unicode() : 0;
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(m_last));
            QCoreApplication::sendEvent(m_field, &event);
        } else {
            QKeyEvent event(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QCoreApplication::sendEvent(m_field, &event);
        }
        m_typeNext = !m_typeNext;
    }

private:
    QLineEdit* m_field;
    QChar m_last;
    bool m_typeNext = true;
};

} // namespace tavo::bench

#pragma once
// The new password and its confirmation, as the password and reset dialogs ask for them: the eye
// in the first field shows or hides every password of the form at once.
#include <QList>
#include <QObject>
#include <QString>

class QBoxLayout;

namespace tavo {

class AuthTextField;
class IconButton;

class NewPasswordFields : public QObject {
    Q_OBJECT
public:
    // Adds the two fields to the layout; owner keeps this object.
    NewPasswordFields(QBoxLayout* into, QObject* owner);

    // Another password of the form the eye shows and hides too (the old password).
    void alsoShowAndHide(AuthTextField* field);
    void setShown(bool shown);
    bool shown() const { return m_shown; }
    // The obscuring and the eye's icon and tooltip for the current state and language.
    void refresh();

    QString newPassword() const;  // trimmed
    QString confirmation() const; // trimmed
    AuthTextField* newField() const { return m_new; }
    AuthTextField* confirmField() const { return m_confirm; }
    IconButton* eye() const { return m_eye; }

Q_SIGNALS:
    // Return in the confirmation.
    void submitRequested();

private:
    IconButton* m_eye;
    AuthTextField* m_new;
    AuthTextField* m_confirm;
    QList<AuthTextField*> m_others;
    bool m_shown = false;
};

} // namespace tavo

#pragma once

#include <QObject>
#include <QStyle>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;
class Session;
class Workcard;

// The close of a month on the roster form: "Chiudi Mese" and "Versioni" in the form's command
// column and the "Mese chiuso" sign beside its mode. The rules live in CardVersions; the form asks
// refresh() whether the card on display is closed, to keep its edits, generation and deletion away.
class MonthClosing : public QObject
{
    Q_OBJECT
public:
    using ButtonMaker = std::function<
        QPushButton*(const char* name, const char* caption, const char* tip, QStyle::StandardPixmap icon)>;
    MonthClosing(Session& session,
        Workcard& card,
        QWidget* form,
        const ButtonMaker& button,
        std::function<void()> changed);

    QLabel* sign() const { return m_sign; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* versionsButton() const { return m_versions; }

    // Shows the sign and the commands for the card on display; true when its month is closed.
    bool refresh(bool looking);

    void closeMonth();
    void showVersions();

private:
    bool mayClose() const;

    Session& m_session;
    Workcard& m_card;
    QWidget* m_form;
    std::function<void()> m_changed;
    QLabel* m_sign = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_versions = nullptr;
};

#pragma once

#include "utilities/CalcEngine.h"

#include <QDialog>
#include <QHash>

class QAbstractButton;
class QLineEdit;
class QPushButton;

// "calc": the modeless pocket calculator, a window over the CalcEngine. Every key is a button and
// digits, the decimal point, the four operators and "=" can be typed as well.
class CalcForm : public QDialog
{
    Q_OBJECT
public:
    explicit CalcForm(QWidget* parent = nullptr);

    const CalcEngine& engine() const { return m_engine; }
    QPushButton* button(CalcEngine::Key key) const;

    void press(CalcEngine::Key key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* makeKey(CalcEngine::Key key);
    void refresh();
    void closeCopyingY();
    void showMessage(const QString& text);

    CalcEngine m_engine;
    QLineEdit* m_x;
    QLineEdit* m_y;
    QLineEdit* m_memory;
    QLineEdit* m_label;
    QHash<int, QPushButton*> m_keys;
};

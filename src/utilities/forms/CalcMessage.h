#pragma once

#include <QFrame>

// The calculator's small message window: it stays over the calculator until the user presses a
// key or clicks, then closes by itself.
class CalcMessage : public QFrame
{
    Q_OBJECT
public:
    CalcMessage(const QString& text, QWidget* over);

    QString text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_text;
};

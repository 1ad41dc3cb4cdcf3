#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;
class Workcard;

// The band above the card's pages: its year and month, the list of cards with the counter, the mode
// and who created and last changed it.
class CardHeading : public QWidget
{
    Q_OBJECT
public:
    CardHeading(const Workcard& card, QWidget* parent);

    QSpinBox* anno() const { return m_anno; }
    QComboBox* mese() const { return m_mese; }
    QComboBox* navBar() const { return m_navBar; }
    // The stamps and the mode of the card as it is now.
    void showStamps(const Workcard& card);
    // Locked while a card is added or modified: choosing another card would discard the work.
    void showNavigation(const Workcard& card);
    // A sign under the stamps (the "Mese chiuso" of a closed month).
    void addSign(QWidget* sign);

private:
    QSpinBox* m_anno = nullptr;
    QComboBox* m_mese = nullptr;
    QComboBox* m_navBar = nullptr;
    QLineEdit* m_current = nullptr;
    QLineEdit* m_total = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_creation = nullptr;
    QLabel* m_modification = nullptr;
    QVBoxLayout* m_info = nullptr;
};

#pragma once

#include <QTableView>

class DayModel;

// One organisation page's grid: 31 rows that fit without horizontal scrolling. Arrows move, Enter
// opens the cell (F2 is the session's Alt+2), Tab goes on; the drop-down takes type-ahead.
class DayGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DayGrid(DayModel* model, QWidget* parent = nullptr);
    DayModel* dayModel() const { return m_model; }
    // Opens the editor of a cell (when the mode allows it); the editor, or nullptr.
    QWidget* openCell(int day, int column);
    void showEditable(bool editable);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    DayModel* m_model;
};

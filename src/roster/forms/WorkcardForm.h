#pragma once

#include "common/OpenWork.h"
#include "roster/Workcard.h"

#include <QWidget>

#include <functional>

class DayGrid;
class DayModel;
class MainWindow;
class MonthClosing;
enum class MenuContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QUndoStack;
class Session;

// ucm_workcard: the month card on display with its commands, the main window's central widget.
// Unsaved work (the edit modes) is never reloaded away: activation reloads the arrays only in
// Looking, and the navigation box is locked while a card is added or modified.
class WorkcardForm : public QWidget
{
    Q_OBJECT
public:
    WorkcardForm(Session& session, MainWindow& window);
    ~WorkcardForm() override;

    Workcard& card() { return m_card; }
    const Workcard& card() const { return m_card; }
    DayGrid* grid(char page) const { return page == 'A' ? m_gridA : m_gridB; }
    QUndoStack* undoStack() const { return m_undo; }

    // The refresh: stamps, mode, commands, month layout, editability, every bound control.
    void refresh();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CardStep;
    void build();
    void buildKeys();
    // Runs one edit of the card and keeps it as an undo step when it changed anything. Steps with the
    // same merge id in a row become one (the typing of the card note).
    void recordStep(const QString& text, const std::function<void()>& change, int mergeId = -1);
    void applyState(const Workcard::EditState& state);
    void closeEditors();
    void showPage(int delta);
    void activate();
    void setPageCaptions();
    void ShowData(bool editable);
    void RefreshData();
    void redrawNavigation();
    void focusFirstSlot();
    void menus(MenuContext context);
    void closeForm();

    void onPrevious();
    void onNext();
    void startAdding(bool nextMonth);
    void onModify();
    void onConfirm();
    bool handOverEditors(); // false when the year typed was refused
    // After a confirm that another station's save made fail: who saved, and the reload at once.
    void offerReload();
    void reloadAndReapply(const QString& question);
    void onAnnul();
    void onKill();
    void onMakeTurn();
    void generateAsEdit(int replaced); // the generation over hand work, as a modification
    void generationOvertaken(); // its store refused: another station stored the card meanwhile
    void onAddTurn();
    void runHidden(void (*form)(Session&, QWidget*));
    // The search of one worker (Ctrl+F): every cell naming them highlighted on both pages.
    void openFind();
    void closeFind();
    void applyFind();
    void findNext();
    QString foundWorker() const;
    void onWorkerShifts();
    bool saidNoCard(); // true, and said, when no card is on display
    void onExportCalendar();
    // The card check on display marked on both grids; the list opened on Alt+V.
    void checkCard();
    void onVerify();

    Session& m_session;
    MainWindow& m_window;
    Workcard m_card;
    // The card's day rows live outside the buffers until its confirm: the end of work asks it.
    OpenWorkList::Registration m_openWork;
    bool m_updating = false;
    // Commands under way: the closing of their own dialogs activates the window, which must not
    // reload the card under them.
    int m_commands = 0;
    // Every command counts: an Alt+A on view right after the Alt+A of an annul asks first.
    qint64 m_commandSerial = 0;
    qint64 m_annulSerial = -1;
    struct Command
    {
        explicit Command(WorkcardForm& f)
            : form(f)
        {
            ++form.m_commands;
            ++form.m_commandSerial;
        }
        ~Command() { --form.m_commands; }
        WorkcardForm& form;
    };
    bool m_navChosen = false;
    bool m_yearRefused = false;

    QSpinBox* m_anno = nullptr;
    QComboBox* m_mese = nullptr;
    QComboBox* m_navBar = nullptr;
    QLineEdit* m_current = nullptr;
    QLineEdit* m_total = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_creation = nullptr;
    QLabel* m_modification = nullptr;
    QTabWidget* m_pages = nullptr;
    DayModel* m_modelA = nullptr;
    DayModel* m_modelB = nullptr;
    DayGrid* m_gridA = nullptr;
    DayGrid* m_gridB = nullptr;
    QPlainTextEdit* m_annota = nullptr;
    QUndoStack* m_undo = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_nextMonth = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_makeTurn = nullptr;
    QPushButton* m_kill = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_status2 = nullptr;
    QPushButton* m_history = nullptr;
    QPushButton* m_sheet = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_addTurn = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_nextEntity = nullptr;
    QPushButton* m_workerShifts = nullptr;
    QPushButton* m_exportCalendar = nullptr;
    MonthClosing* m_closing = nullptr; // "Chiudi Mese", "Versioni" and the "Mese chiuso" sign
    QPushButton* m_verify = nullptr;
    QWidget* m_findBar = nullptr;
    QComboBox* m_find = nullptr;
    QLabel* m_findCount = nullptr;
};

namespace Forms {
// The manager form, the main window's central widget.
QWidget* createWorkcard(Session& session, MainWindow& window); // ucm_workcard
} // namespace Forms

#pragma once

#include "archives/GlobalOptions.h"
#include "common/OpenWork.h"

#include <QDialog>
#include <QLineEdit>

class QLayout;
class Session;

// One shift value box of the global options: plain digits while it has the focus, grouped by
// threes when it loses it, blank for zero.
class ShiftValueBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit ShiftValueBox(QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }

signals:
    void valueEdited(double value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double m_value = 0;
};

// "gsets": the options every station shares (the two organisation names, the ten shift values, the
// start and end of each shift kind per organisation), a
// view over GlobalOptions: the one record of gmemory edited in place and saved when the form closes.
class GlobalOptionsForm : public QDialog
{
    Q_OBJECT
public:
    explicit GlobalOptionsForm(Session& session, QWidget* parent = nullptr);

    bool saved() const { return m_saved; }

protected:
    // Esc and the close box save as CloseExit does: no edit is dropped without a word.
    void reject() override { closeExit(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void closeExit();
    // The publication folder (pubdir) with its folder choice; a folder refused is said and not kept.
    QLayout* publicationRow(bool mayModify);
    bool takePublicationFolder(const QString& typed);

    Session& m_session;
    GlobalOptions m_options;
    OpenWorkList::Registration m_openWork;
    bool m_closing = false;
    bool m_saved = false;
    QLineEdit* m_pubdir = nullptr;
    QString m_pubdirAtOpen;
};

#pragma once

#include <QDialog>

class Session;

// "sigillum": the about form. The two contact lines come from the setting [sigillum] contatto1 and
// contatto2 of brivo.ini in the program folder.
class SigillumForm : public QDialog
{
    Q_OBJECT
public:
    explicit SigillumForm(Session& session, QWidget* parent = nullptr);
    static QStringList contactLines(const QString& programFolder);
    static QString disclaimer();
};

namespace Forms {
void runSigillum(Session& session, QWidget* parent);
} // namespace Forms

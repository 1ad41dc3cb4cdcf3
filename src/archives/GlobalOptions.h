#pragma once

#include "common/OpenWork.h"
#include "common/Result.h"
#include "infobase/EditScope.h"
#include "roster/ShiftTimes.h"

#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

class Cursor;
class Record;

// The options every station shares, the one record of gmemory: the editor of the global options
// form. It edits that record in place as one edit, opened when the editor is made and ended by
// save(); a base without the record gets one at that save. The cursor is borrowed and must outlive
// the editor; an edit never saved is dropped when the editor goes.
class GlobalOptions : public OpenWork
{
public:
    explicit GlobalOptions(Cursor& gmemory);
    ~GlobalOptions() override;
    GlobalOptions(const GlobalOptions&) = delete;
    GlobalOptions& operator=(const GlobalOptions&) = delete;

    // Editing from the editor's making to the save; Looking afterwards.
    EditMode mode() const override { return m_edit ? EditMode::Editing : EditMode::Looking; }
    const Record& record() const;
    QString text(const QString& field) const;
    double value(const QString& field) const;
    // Into the buffered record; false when the edit is over or the field unknown.
    bool set(const QString& field, const QVariant& value);

    // The shift times as edited, the usual ones where a field is empty.
    ShiftTimes shiftTimes() const { return ShiftTimes::fromOptions(record()); }
    // One start or end (ShiftTimes::startField/endField) as "HH:mm"; false when the edit is over, the
    // field unknown or the time invalid.
    bool setShiftTime(const QString& field, QTime time);

    // Commits the record without forcing over another station's change (ErrorKind::Conflict when
    // another station changed the options meanwhile); on failure the edits stay open.
    Result<void> confirm() override;
    // Drops the edits.
    void discard() override;
    // The form's closing save: confirm, and on failure drop the edits, so that the options are
    // read afresh next time. Either way the edit is over.
    Result<void> save();

private:
    Cursor& m_gmemory;
    std::optional<EditScope> m_edit;
};

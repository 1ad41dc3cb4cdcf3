#pragma once

#include "common/OpenWork.h"
#include "common/Result.h"
#include "infobase/EditScope.h"

#include <QString>
#include <QVariant>

#include <optional>

class Cursor;
class Record;

// The station record, the one record of MEMORY in the program folder: the editor of the station
// forms and of the last user noted at start-up. Its edits stay in the station cursor's buffer from
// the first change until they are stored, whichever form made them: a form left by its close box,
// or a failed save, leaves them there as they were. The session owns it while its station cursor
// stands.
class StationSettings : public OpenWork
{
public:
    StationSettings(Cursor& memory, const QString& programFolder);
    ~StationSettings() override;
    StationSettings(const StationSettings&) = delete;
    StationSettings& operator=(const StationSettings&) = delete;

    const Record& record() const;
    QString text(const QString& field) const;
    qint64 integer(const QString& field) const;
    // The information-base address as it may be shown: never a password an older version kept.
    QString shownAddress() const;

    // Into the buffer; false at end of table or for an unknown field.
    bool set(const QString& field, const QVariant& value);
    // An address Location accepts goes into ibpath; a refused one (one carrying a password among
    // them) leaves the buffer as it was and returns Location's refusal.
    Result<void> setAddress(const QString& typed);

    // What the settings do as they close: the backup folder kept off the information base, then
    // the record stored. On failure the edits stay in the buffer.
    Result<void> closingSequence();

    // Editing while a change stands in the buffer.
    EditMode mode() const override;
    // Stores the record; on failure the edits stay in the buffer.
    Result<void> confirm() override;
    void discard() override;

private:
    Cursor& m_memory;
    QString m_programFolder;
    std::optional<EditScope> m_edit;
};

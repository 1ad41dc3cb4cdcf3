/*
 * Edits the station record through its cursor. The first change opens an EditScope in m_edit,
 * later changes from whichever form join it, and it stays until a commit succeeds or the edits are
 * discarded. Closing the settings corrects the backup folder first, so that the correction is
 * stored by the same commit.
 */
#include "shell/StationSettings.h"

#include "infobase/Cursor.h"
#include "infobase/Location.h"
#include "shell/StationRules.h"

namespace {
const QString kIbpath = Field::ibpath;
const QString kIbbackup = Field::ibbackup;
} // namespace

StationSettings::StationSettings(Cursor& memory, const QString& programFolder)
    : m_memory(memory)
    , m_programFolder(programFolder)
{
}

StationSettings::~StationSettings() = default;

const Record& StationSettings::record() const { return m_memory.record(); }

QString StationSettings::text(const QString& field) const { return m_memory.trimmed(field); }

qint64 StationSettings::integer(const QString& field) const { return m_memory.record().integer(field); }

QString StationSettings::shownAddress() const { return Location::shown(text(kIbpath)); }

bool StationSettings::set(const QString& field, const QVariant& value)
{
    if (m_memory.eof())
        return false;
    if (!m_edit)
        m_edit.emplace(m_memory);
    return m_memory.setValue(field, value);
}

Result<void> StationSettings::setAddress(const QString& typed)
{
    // The station record is plain text on disk: an address Location refuses never goes there.
    if (auto loc = Location::fromIbpath(typed, m_programFolder); !loc)
        return loc.error();
    // An unchanged address, outer spaces aside, opens no edit.
    if (text(kIbpath) != typed.trimmed())
        set(kIbpath, typed);
    return {};
}

Result<void> StationSettings::closingSequence()
{
    const QString backup = StationRules::separateBackup(text(kIbpath), text(kIbbackup), m_programFolder);
    if (backup != text(kIbbackup))
        set(kIbbackup, backup);
    return confirm();
}

EditMode StationSettings::mode() const
{
    // An open scope alone is not enough: set() opens it before the cursor accepts the value, so a
    // refused field can leave a scope with no change in it.
    return m_edit && m_memory.isModified() ? EditMode::Editing : EditMode::Looking;
}

Result<void> StationSettings::confirm()
{
    if (!m_edit)
        return {};
    // A failed commit returns before the reset, so the scope stays open for another try.
    if (auto r = m_edit->commit(); !r)
        return r;
    m_edit.reset();
    return {};
}

void StationSettings::discard() { m_edit.reset(); }

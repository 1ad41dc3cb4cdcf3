#pragma once

#include "common/Result.h"

#include <QString>
#include <QVector>

#include <functional>

class Database;

// Schema upgrades: the ordered steps that bring a base made by an older program to this program's
// version. Database::open runs the steps a base still lacks, all of them in one write transaction
// under the write lock, so the first station to open an older base upgrades it and the others wait
// and then find it upgraded. See Migrations.cpp for how to add a step.
namespace Migrations {

using Apply = std::function<Result<void>(Database&)>;

struct Step
{
    int version = 0; // the schema_version a base has once this step has run
    QString what; // what the step changes, named in the message when it fails
    Apply infoBase; // the change on the information base; empty when it changes nothing there
    Apply station; // the change on a station's own file (MEMORY); empty when it changes nothing there
};

// The program's steps followed by any a test added, in version order.
const QVector<Step>& steps();
// The version this program writes and reads: the last step's, or 1 (the first schema) without steps.
int latestVersion();
// For tests only: steps run after the program's own, as if a later program had them. An empty list
// takes them away again.
void setTestSteps(QVector<Step> extra);

} // namespace Migrations

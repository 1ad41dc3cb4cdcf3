#pragma once
// The ground floor stands on nothing of the house.
#include "infobase/Record.h"
#include <QString>

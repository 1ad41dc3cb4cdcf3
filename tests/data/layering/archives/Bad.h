#pragma once
// The archives stand below the cards: neither the roster nor, through a relative path, the shell.
#include "roster/Workcard.h"
#include "../shell/Session.h"
#include <QChartView>
#include <QtCharts/QChart>

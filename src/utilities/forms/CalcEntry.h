#pragma once

class QWidget;
class Session;

namespace Forms {
void runCalculator(Session& session, QWidget* parent); // calc
} // namespace Forms

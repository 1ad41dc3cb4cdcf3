#pragma once
#include <QPrinter>
#include "access/Rights.h"

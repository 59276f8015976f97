#pragma once

#include "middle/Middle.h"
#include "ui_Generated.h"
#include <QString>

#pragma once

#include <QString>
#include <QStringList>

// orventa-cli init [--demo] [FILE] | init --database FILE|URI [--demo]
int runInit(const QStringList &arguments);
QString initSynopsis();

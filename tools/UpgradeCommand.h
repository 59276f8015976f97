#pragma once

#include <QString>
#include <QStringList>

// orventa-cli upgrade FILE: brings a database file of an older schema version to the current one
// (department/SchemaUpgrade.h), with a copy of the old file beside it.
int runUpgrade(const QStringList &arguments);
QString upgradeSynopsis();

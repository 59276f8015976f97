#pragma once

#include <QString>

class QWidget;

// Start-up and the database menu over a file of an older schema version
// (data/schema/SchemaVersion.h): the program never upgrades it silently. It asks, in a box owned by
// `owner`, whether to upgrade the file, saying what the upgrade does and that a copy is kept; on OK
// it upgrades the file (department/SchemaUpgrade.h) and says what was done, where the copy is and
// which year the plan went into. Declined or failed, it throws DataError and the file is not opened
// (and, failed, unchanged). A current file, and one that is not a database file of the program at
// all (whose opening then says what is wrong with it), pass without a question.
namespace UpgradeOffer {

void upgradeIfAgreed(const QString &fileName, QWidget *owner);

} // namespace UpgradeOffer

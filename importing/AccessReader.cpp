/*
 * Gives the Russian name of each column type through one switch of string literals, with no state
 * of its own.
 */
#include "importing/AccessReader.h"

QString accessTypeName(AccessType type)
{
    switch (type) {
    case AccessType::Boolean:
        return QStringLiteral("Логический (да/нет)");
    case AccessType::Byte:
        return QStringLiteral("Байт");
    case AccessType::Integer:
        return QStringLiteral("Целое");
    case AccessType::LongInteger:
        return QStringLiteral("Длинное целое");
    case AccessType::Currency:
        return QStringLiteral("Денежный");
    case AccessType::Single:
        return QStringLiteral("Одинарное с плавающей точкой");
    case AccessType::Double:
        return QStringLiteral("Двойное с плавающей точкой");
    case AccessType::DateTime:
        return QStringLiteral("Дата/время");
    case AccessType::Binary:
        return QStringLiteral("Двоичный");
    case AccessType::Text:
        return QStringLiteral("Текстовый");
    case AccessType::OleObject:
        return QStringLiteral("Поле объекта OLE");
    case AccessType::Memo:
        return QStringLiteral("Поле MEMO");
    case AccessType::ReplicationId:
        return QStringLiteral("Код репликации");
    case AccessType::Decimal:
        return QStringLiteral("Действительное");
    case AccessType::Other:
        // Leaves the switch so that Other and a value outside the enumerators share the fallback
        // below. There is deliberately no default label: a compiler that warns about unhandled
        // enumerators can then point at a type added to AccessType but not named here.
        break;
    }
    return QStringLiteral("неизвестный");
}

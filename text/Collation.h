#pragma once

#include <QCollator>

// Names in the order a Russian reader looks them up in a list: the Russian alphabet (ё with е,
// after it when the words are otherwise the same), Cyrillic before Latin, the case ignored and
// digits by their number, so that «ИС-9» comes before «ИС-10». Whatever the system's locale.
QCollator russianCollator();

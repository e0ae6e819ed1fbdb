/*
 * Collects the port names QSerialPortInfo reports and puts them in order with a case-blind
 * collation.
 */
#include "platform/SerialPorts.h"

#include <QCollator>
#include <QSerialPortInfo>
#include <QString>

#include <algorithm>

std::vector<std::string> SerialPortNames()
{
    std::vector<std::string> names;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        names.push_back(port.portName().toStdString());
    SortPortNames(names);
    return names;
}

void SortPortNames(std::vector<std::string> &names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    // The sort is stable, so names that the collator finds equal, such as two differing only in
    // case, keep their incoming order.
    std::stable_sort(names.begin(), names.end(), [&collator](const auto &a, const auto &b) {
        return collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
    });
}

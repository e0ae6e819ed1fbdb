#pragma once

#include <QGroupBox>

class TRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit TRadioGroup(QWidget *parent = nullptr) : QGroupBox(parent) {}
};

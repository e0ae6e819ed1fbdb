#pragma once

#include <QLineEdit>

class TMaskEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TMaskEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}
};

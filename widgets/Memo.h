#pragma once

#include <QPlainTextEdit>

class TMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TMemo(QWidget *parent = nullptr) : QPlainTextEdit(parent) {}
};

#pragma once

#include <QTableView>

class TValueListEditor : public QTableView
{
    Q_OBJECT

public:
    explicit TValueListEditor(QWidget *parent = nullptr) : QTableView(parent) {}
};

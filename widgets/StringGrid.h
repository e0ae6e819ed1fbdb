#pragma once

#include <QTableView>

class TStringGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TStringGrid(QWidget *parent = nullptr) : QTableView(parent) {}
};

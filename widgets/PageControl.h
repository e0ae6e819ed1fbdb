#pragma once

#include <QTabWidget>

class TPageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit TPageControl(QWidget *parent = nullptr) : QTabWidget(parent) {}
};

#pragma once

#include <QWidget>

//! One page of a TPageControl. Show comes from the page control when the page comes into view
//! (see TPageControl); Resize on every change of the page's size.
class TTabSheet : public QWidget
{
    Q_OBJECT

public:
    explicit TTabSheet(QWidget *parent = nullptr);

signals:
    void Show();
    void Resize();

protected:
    void resizeEvent(QResizeEvent *event) override;
};

#pragma once

#include "platform/Graphics.h"

#include <QWidget>

#include <memory>

//! Shows a bitmap pixel for pixel from the top-left corner, without stretching. The bitmap is
//! made at the first use of Canvas, at the widget's size in device pixels at that moment, and
//! every change drawn on it repaints the widget.
class TImage : public QWidget
{
    Q_OBJECT

public:
    explicit TImage(QWidget *parent = nullptr);
    ~TImage() override;

    TCanvas &Canvas();
    //! The bitmap shown, or null before the first use of Canvas.
    TBitmap *Picture() const { return FPicture.get(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void PictureChanged();

    std::unique_ptr<TBitmap> FPicture;
};

#include "widgets/Image.h"

#include <QMetaObject>
#include <QPainter>
#include <QThread>

#include <cmath>

TImage::TImage(QWidget *parent) : QWidget(parent)
{ }

TImage::~TImage() = default;

TCanvas &TImage::Canvas()
{
    if (!FPicture) {
        const double ratio = devicePixelRatioF();
        auto picture = std::make_unique<TBitmap>();
        picture->SetDevicePixelRatio(ratio);
        picture->SetWidth(static_cast<int32_t>(std::lround(width() * ratio)));
        picture->SetHeight(static_cast<int32_t>(std::lround(height() * ratio)));
        picture->Canvas().SetOnChange([this] { PictureChanged(); });
        FPicture = std::move(picture);
        update();
    }
    return FPicture->Canvas();
}

void TImage::PictureChanged()
{
    // update() belongs to the widget's thread; a change drawn elsewhere asks it to repaint.
    if (QThread::currentThread() == thread())
        update();
    else
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
}

void TImage::paintEvent(QPaintEvent *)
{
    if (!FPicture)
        return;
    const QImage &image = FPicture->Image();
    if (image.isNull())
        return;
    QPainter painter(this);
    // The image carries the widget's device pixel ratio, so each pixel covers one device pixel.
    painter.drawImage(QPoint(0, 0), image);
}

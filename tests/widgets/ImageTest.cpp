/*
 * Tests a widget that shows a bitmap which is drawn on through a canvas and made on the first call
 * of Canvas(). The tests draw on that canvas, let the event loop deliver the repaints, then count
 * paint events or read pixels back from a grab of the widget. Bitmap size, clipping at its edges,
 * and drawing from a second thread are covered.
 */
#include "widgets/Image.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

//! Counts the paint events a widget gets.
class TPaintCounter : public QObject
{
public:
    // An event filter sees each event before the widget does; returning false below lets the
    // widget still paint itself.
    explicit TPaintCounter(QWidget &widget) { widget.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

//! Runs what the event loop has queued, repaints included.
void ProcessPendingEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The size is set before the fill, so the fill covers the whole new bitmap.
std::unique_ptr<TBitmap> Scene(int32_t width, int32_t height, TColor color)
{
    auto scene = std::make_unique<TBitmap>();
    scene->SetWidth(width);
    scene->SetHeight(height);
    scene->Canvas().SetBrushColor(color);
    scene->Canvas().FillRect({ 0, 0, width, height });
    return scene;
}

class ImageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FImage.resize(64, 48);
        FImage.setAutoFillBackground(true);
        // Blue differs from the black and red the tests draw, so a blue pixel in a grab proves
        // that the bitmap does not reach there.
        QPalette palette = FImage.palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 255));
        FImage.setPalette(palette);
    }

    void Show()
    {
        FImage.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FImage));
        ProcessPendingEvents();
    }

    TImage FImage;
};

TEST_F(ImageTest, MakesItsBitmapAtTheSizeOfTheFirstUse)
{
    EXPECT_EQ(FImage.Picture(), nullptr);
    TCanvas &canvas = FImage.Canvas();
    ASSERT_NE(FImage.Picture(), nullptr);
    EXPECT_EQ(&FImage.Picture()->Canvas(), &canvas);
    const double ratio = FImage.devicePixelRatioF();
    // The bitmap is sized in device pixels: at a ratio of 1.5 the 64 by 48 widget gets one of 96
    // by 72.
    EXPECT_EQ(FImage.Picture()->Width(), qRound(64 * ratio));
    EXPECT_EQ(FImage.Picture()->Height(), qRound(48 * ratio));
    EXPECT_EQ(FImage.Picture()->Image().devicePixelRatio(), ratio);
    EXPECT_EQ(canvas.Pixels(0, 0), clBlack);

    // Resizing the widget keeps the bitmap and its canvas, so a reference taken earlier stays
    // good.
    FImage.resize(100, 100);
    EXPECT_EQ(&FImage.Canvas(), &canvas);
    EXPECT_EQ(FImage.Picture()->Width(), qRound(64 * ratio));
}

TEST_F(ImageTest, ShowsTheBitmapFromTheTopLeftWithoutStretching)
{
    // This first use fixes the bitmap at 64 by 48 before the widget grows, which leaves a strip of
    // background at the right and bottom.
    FImage.Canvas();
    FImage.resize(80, 60);
    const auto scene = Scene(64, 48, clBlack);
    scene->Canvas().SetBrushColor(RGBColor(255, 0, 0));
    // Right and bottom are exclusive: x 10 to 11 and y 5 to 6 turn red, so (12, 6) stays black.
    scene->Canvas().FillRect({ 10, 5, 12, 7 });
    const TRect whole { 0, 0, 64, 48 };
    FImage.Canvas().CopyRect(whole, scene->Canvas(), whole);

    const QImage shown = FImage.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(80, 60));
    EXPECT_EQ(shown.pixel(10, 5), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(11, 6), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(12, 6), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(63, 47), qRgb(0, 0, 0));
    // Beyond the bitmap the widget's own background shows.
    EXPECT_EQ(shown.pixel(64, 10), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(10, 48), qRgb(0, 0, 255));
}

TEST_F(ImageTest, EveryChangeOfTheCanvasRepaints)
{
    TCanvas &canvas = FImage.Canvas();
    Show();
    // Counting starts after the widget is shown, so its first paint is not mistaken for a repaint.
    TPaintCounter paints(FImage);
    const auto white = Scene(64, 48, clWhite);
    const TRect whole { 0, 0, 64, 48 };

    canvas.CopyRect(whole, white->Canvas(), whole);
    ProcessPendingEvents();
    EXPECT_GE(paints.Count, 1);
    EXPECT_EQ(FImage.grab().toImage().pixel(30, 30), qRgb(255, 255, 255));

    // The grab above painted the widget as well, so the count must start again from zero.
    paints.Count = 0;
    canvas.FillRect({ 100, 100, 200, 200 });
    ProcessPendingEvents();
    EXPECT_EQ(paints.Count, 0) << "nothing changed";

    canvas.SetBrushColor(clGray);
    canvas.FillRect({ 0, 0, 4, 4 });
    ProcessPendingEvents();
    EXPECT_GE(paints.Count, 1);
}

TEST_F(ImageTest, AChangeDrawnOnAnotherThreadRepaintsOnTheWidgetsThread)
{
    TCanvas &canvas = FImage.Canvas();
    Show();
    TPaintCounter paints(FImage);
    std::thread drawer([&] {
        canvas.SetBrushColor(clWhite);
        canvas.FillRect({ 0, 0, 8, 8 });
    });
    // Joining first means the drawing is over before this thread handles events, so the paint
    // counted comes from a repaint that was still pending.
    drawer.join();
    ProcessPendingEvents();
    EXPECT_GE(paints.Count, 1);
    EXPECT_EQ(FImage.grab().toImage().pixel(4, 4), qRgb(255, 255, 255));
}

} // namespace

/*
 * Checks the bitmap and canvas classes pixel by pixel. Small bitmaps are drawn on and turned into
 * rows of characters, so that an expected picture can be written beside its case: TPlate.Art shows
 * which colour a pixel has, and Origins shows which source pixel a copied one came from. Further
 * tests cover storage reuse through a shared pool, copies that share pixels until one is drawn on,
 * change notification and locking between threads. Bounds at the limits of int32_t recur, because
 * widths and offsets computed from them do not fit in 32 bits.
 */
#include "platform/Graphics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Colours hold red in the low byte, so this is red 0x56, green 0x34 and blue 0x12, while Pen is
// pure red and Brush pure green. All three differ from the black of new pixels and the white of a
// new brush, so either of those shows up as '?' in Art.
constexpr TColor Background = 0x123456;
constexpr TColor Pen = 0x0000FF;
constexpr TColor Brush = 0x00FF00;

//! A bitmap of the given size filled with Background.
class TPlate
{
public:
    TPlate(int32_t width, int32_t height)
    {
        FBitmap.SetWidth(width);
        FBitmap.SetHeight(height);
        Canvas().SetBrushColor(Background);
        Canvas().FillRect({ 0, 0, width, height });
        // Puts back the colour a new canvas starts with, so a test that forgets to choose a brush
        // does not draw in Background unnoticed.
        Canvas().SetBrushColor(clWhite);
    }

    TBitmap &Bitmap() { return FBitmap; }
    TCanvas &Canvas() { return FBitmap.Canvas(); }

    //! Rows of the bitmap: '#' pen, 'o' brush, '.' background, '?' anything else.
    std::vector<std::string> Art()
    {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < FBitmap.Height(); ++y) {
            std::string row;
            for (int32_t x = 0; x < FBitmap.Width(); ++x) {
                const TColor c = Canvas().Pixels(x, y);
                // Pixels added by resizing are black and therefore appear as '?'.
                row += c == Pen ? '#' : c == Brush ? 'o' : c == Background ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

private:
    TBitmap FBitmap;
};

using TArt = std::vector<std::string>;

TEST(Colors, RgbColorPutsRedInTheLowByte)
{
    // Grey and white have equal components and would pass with any byte order; the three pure
    // colours fix the order.
    EXPECT_EQ(RGBColor(128, 128, 128), clGray);
    EXPECT_EQ(RGBColor(255, 0, 0), 0x0000FFu);
    EXPECT_EQ(RGBColor(0, 255, 0), 0x00FF00u);
    EXPECT_EQ(RGBColor(0, 0, 255), 0xFF0000u);
    EXPECT_EQ(RGBColor(255, 255, 255), clWhite);
}

TEST(Colors, PixelsAreStoredAsOpaqueRgb32)
{
    TPlate plate(2, 1);
    plate.Canvas().SetBrushColor(RGBColor(10, 20, 30));
    plate.Canvas().FillRect({ 0, 0, 1, 1 });
    const QImage &image = plate.Bitmap().Image();
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(0, 0), qRgb(10, 20, 30));
    // Qt stores 0xAARRGGBB: opaque FF, then 10 as 0A, 20 as 14 and 30 as 1E. Red is in a higher
    // byte than blue here, the reverse of TColor, so drawing and reading each have to convert.
    EXPECT_EQ(reinterpret_cast<const uint32_t *>(image.constScanLine(0))[0], 0xFF0A141Eu);
    EXPECT_EQ(plate.Canvas().Pixels(0, 0), RGBColor(10, 20, 30));
}

TEST(Canvas, StartsWithABlackPenAndAWhiteSolidBrush)
{
    // The bitmap has no size yet; pen and brush can be used before there are pixels.
    TBitmap bitmap;
    EXPECT_EQ(bitmap.Canvas().PenColor(), clBlack);
    EXPECT_EQ(bitmap.Canvas().BrushColor(), clWhite);
    EXPECT_EQ(bitmap.Canvas().BrushStyle(), TBrushStyle::bsSolid);
}

TEST(Canvas, GivingAClearBrushAColourMakesItSolid)
{
    TBitmap bitmap;
    TCanvas &canvas = bitmap.Canvas();
    canvas.SetBrushStyle(TBrushStyle::bsClear);
    canvas.SetBrushColor(clGray);
    EXPECT_EQ(canvas.BrushStyle(), TBrushStyle::bsSolid);
    canvas.SetBrushStyle(TBrushStyle::bsClear);
    // Only the brush colour makes the brush solid again; a new pen colour leaves it clear. Code
    // that wants a clear brush must therefore set the style after the colour.
    canvas.SetPenColor(clGray);
    EXPECT_EQ(canvas.BrushStyle(), TBrushStyle::bsClear);
}

// ---- Bitmap -------------------------------------------------------------------------------

TEST(Bitmap, IsEmptyUntilBothSidesAreSetAndThenBlack)
{
    TBitmap bitmap;
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_TRUE(bitmap.Image().isNull());
    // With the width still 0 there are no pixels to hold, so the image stays null.
    bitmap.SetHeight(3);
    EXPECT_TRUE(bitmap.Image().isNull());
    bitmap.SetWidth(4);
    ASSERT_EQ(bitmap.Image().size(), QSize(4, 3));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap.Canvas().Pixels(x, y), clBlack) << x << "," << y;
    // Columns run from 0 to 3, so 4 is the first one outside. Reading there gives a marker value
    // and not an error.
    EXPECT_EQ(bitmap.Canvas().Pixels(4, 0), clInvalidPixel);
    EXPECT_EQ(bitmap.Canvas().Pixels(-1, 0), clInvalidPixel);
}

TEST(Bitmap, ResizingKeepsTheOverlapAndBlackensWhatItAdds)
{
    TPlate plate(3, 2);
    plate.Canvas().SetBrushColor(Pen);
    // Colours the single pixel in column 1 of row 0, since right and bottom are excluded.
    plate.Canvas().FillRect({ 1, 0, 2, 1 });
    plate.Bitmap().SetWidth(4);
    plate.Bitmap().SetHeight(3);
    // The old 3 by 2 area stays at the top left, and the new column and row are black, hence '?'.
    EXPECT_EQ(plate.Art(), (TArt { ".#.?", "...?", "????" }));
    EXPECT_EQ(plate.Canvas().Pixels(3, 2), clBlack);
    plate.Bitmap().SetWidth(2);
    // Narrowing cuts columns off at the right. The last row is the black one added before, not new
    // content.
    EXPECT_EQ(plate.Art(), (TArt { ".#", "..", "??" }));
}

TEST(Bitmap, NegativeSizesCountAsZero)
{
    TBitmap bitmap;
    bitmap.SetWidth(-5);
    bitmap.SetHeight(-1);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    // There are no pixels to draw on, and both calls must simply return.
    bitmap.Canvas().FillRect({ -10, -10, 10, 10 });
    bitmap.Canvas().Ellipse(-10, -10, 10, 10);
}

TEST(Bitmap, AssignMakesAnIndependentIdenticalCopy)
{
    TPlate source(5, 4);
    source.Canvas().SetBrushColor(Pen);
    source.Canvas().FillRect({ 1, 1, 3, 2 });
    TBitmap copy;
    // A different size beforehand shows that the copy takes over the size of the source and does
    // not keep its own.
    copy.SetWidth(9);
    copy.Assign(source.Bitmap());
    EXPECT_EQ(copy.Width(), 5);
    EXPECT_EQ(copy.Height(), 4);
    EXPECT_EQ(copy.Image(), source.Bitmap().Image());

    // Both sides are drawn on in turn, because pixels shared between the two would show a change
    // made on either. The copy gets a mark at the top left, the source one in its last pixel.
    copy.Canvas().SetBrushColor(Brush);
    copy.Canvas().FillRect({ 0, 0, 1, 1 });
    EXPECT_EQ(source.Canvas().Pixels(0, 0), Background);
    source.Canvas().SetBrushColor(Brush);
    source.Canvas().FillRect({ 4, 3, 5, 4 });
    EXPECT_EQ(copy.Canvas().Pixels(4, 3), Background);
    EXPECT_EQ(copy.Canvas().Pixels(0, 0), Brush);
    EXPECT_EQ(copy.Canvas().Pixels(1, 1), Pen);
}

TEST(Bitmap, AFreshCopyOfAFreshBitmapIsBlackToo)
{
    TBitmap source;
    source.SetWidth(3);
    source.SetHeight(3);
    TBitmap copy;
    copy.Assign(source);
    // Draws on the copy of a bitmap that was itself never drawn on. The untouched pixels must
    // still be black, and the source must not see the white pixel.
    copy.Canvas().SetBrushColor(clWhite);
    copy.Canvas().FillRect({ 0, 0, 1, 1 });
    EXPECT_EQ(copy.Canvas().Pixels(0, 0), clWhite);
    EXPECT_EQ(copy.Canvas().Pixels(2, 2), clBlack);
    EXPECT_EQ(source.Canvas().Pixels(0, 0), clBlack);
}

TEST(Bitmap, KeepsItsDevicePixelRatioAcrossResizing)
{
    TBitmap bitmap;
    // Set while the image is still null. Each change of size needs a new image, and a new QImage
    // starts with a ratio of 1, so the value has to be applied again.
    bitmap.SetDevicePixelRatio(2.0);
    bitmap.SetWidth(4);
    bitmap.SetHeight(4);
    EXPECT_EQ(bitmap.Image().devicePixelRatio(), 2.0);
}

// ---- Pixel pool ---------------------------------------------------------------------------

//! A bitmap of the given size drawing on pool, filled with color.
std::unique_ptr<TBitmap> PooledBitmap(
    const std::shared_ptr<TPixelPool> &pool, int32_t width, int32_t height, TColor color)
{
    auto bitmap = std::make_unique<TBitmap>();
    // The pool comes before the sizes, so the first storage already goes through it. As the image
    // stays null until both sides are set, storage is needed only once, at the final size.
    bitmap->SetPixelPool(pool);
    bitmap->SetHeight(height);
    bitmap->SetWidth(width);
    bitmap->Canvas().SetBrushColor(color);
    bitmap->Canvas().FillRect({ 0, 0, width, height });
    return bitmap;
}

TEST(PixelPool, ABitmapTakesTheStorageAnotherLetGoAndStartsBlackOnIt)
{
    const auto pool = std::make_shared<TPixelPool>(3);
    auto first = PooledBitmap(pool, 6, 4, Pen);
    // constBits does not detach a shared image, as bits could. The address is kept only for
    // comparison and is not read through after the bitmap is gone.
    const uchar *storage = first->Image().constBits();
    // Letting the bitmap go is what returns its storage to the pool.
    first.reset();

    TBitmap second;
    second.SetPixelPool(pool);
    second.SetWidth(6);
    second.SetHeight(4);
    // The same address shows that the storage was reused. It still held red pixels from the first
    // bitmap, so the loop below also shows that they were cleared to black.
    EXPECT_EQ(second.Image().constBits(), storage);
    second.Canvas().SetBrushColor(Brush);
    second.Canvas().FillRect({ 1, 1, 2, 2 });
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(second.Canvas().Pixels(x, y), x == 1 && y == 1 ? Brush : clBlack)
                << x << "," << y;
}

TEST(PixelPool, StorageOfAnotherSizeOrStillSharedIsNotHandedOut)
{
    const auto pool = std::make_shared<TPixelPool>(3);
    auto shared = PooledBitmap(pool, 5, 5, Pen);
    TBitmap copy;
    // Copy and original share one set of pixels until one of them is drawn on.
    copy.Assign(*shared);
    // Leaves a 5 by 4 block in the pool, which must not be given to a bitmap of 5 by 5.
    PooledBitmap(pool, 5, 4, Brush).reset();
    // Its pixels stay with the copy, which may still be read.
    shared.reset();

    // The size matches the storage of the released bitmap, but the copy still uses it. Handing it
    // out would paint Background over the pixels the copy reads.
    const auto next = PooledBitmap(pool, 5, 5, Background);
    EXPECT_NE(next->Image().constBits(), copy.Image().constBits());
    EXPECT_EQ(copy.Canvas().Pixels(2, 2), Pen);
    EXPECT_EQ(next->Canvas().Pixels(2, 2), Background);
}

TEST(PixelPool, ACopyDrawnOnTakesStorageFromThePoolAndLeavesTheSource)
{
    const auto pool = std::make_shared<TPixelPool>(3);
    const auto source = PooledBitmap(pool, 4, 4, Background);
    auto gone = PooledBitmap(pool, 4, 4, Pen);
    // Remembers the block that goes back to the pool on the next line and should serve the copy.
    const uchar *spare = gone->Image().constBits();
    gone.reset();

    TBitmap copy;
    copy.SetPixelPool(pool);
    copy.Assign(*source);
    // Up to here the copy shares the pixels of the source. The fill that follows forces it to have
    // its own, which come from the pool.
    copy.Canvas().SetBrushColor(Brush);
    copy.Canvas().FillRect({ 0, 0, 1, 1 });
    EXPECT_EQ(copy.Image().constBits(), spare);
    EXPECT_EQ(copy.Canvas().Pixels(0, 0), Brush);
    // The spare block was filled with the pen colour, so Background here means the shared pixels
    // were copied into it before drawing.
    EXPECT_EQ(copy.Canvas().Pixels(3, 3), Background);
    EXPECT_EQ(source->Canvas().Pixels(0, 0), Background);
}

// ---- FillRect -----------------------------------------------------------------------------

struct TFillCase
{
    const char *name;
    TRect rect;
    TArt art;
};

// Lets GoogleTest print the case name in place of the raw bytes.
void PrintTo(const TFillCase &c, std::ostream *os)
{
    *os << c.name;
}

class FillRectTest : public testing::TestWithParam<TFillCase>
{ };

TEST_P(FillRectTest, FillsTheClippedRectangleWithTheBrush)
{
    TPlate plate(4, 3);
    // The two colours are swapped on purpose: '#' now marks the brush, and an outline drawn with
    // the pen would show as 'o'.
    plate.Canvas().SetPenColor(Brush);
    plate.Canvas().SetBrushColor(Pen);
    plate.Canvas().FillRect(GetParam().rect);
    EXPECT_EQ(plate.Art(), GetParam().art);
}

// The left and top edges are included, the right and bottom excluded. The rectangle from -1, -1 to
// 1, 2 keeps only column 0 of rows 0 and 1 after clipping. The huge bounds span 2^32 - 1 pixels,
// which overflows int32_t if the width is computed before clipping. Empty and inverted rectangles
// draw nothing.
INSTANTIATE_TEST_SUITE_P(Canvas, FillRectTest,
    testing::Values(TFillCase { "Inside", { 1, 1, 3, 2 }, { "....", ".##.", "...." } },
        TFillCase { "RightAndBottomExcluded", { 0, 0, 1, 1 }, { "#...", "....", "...." } },
        TFillCase { "Whole", { 0, 0, 4, 3 }, { "####", "####", "####" } },
        TFillCase { "ClippedAtTheLeftEdge", { -1, -1, 1, 2 }, { "#...", "#...", "...." } },
        TFillCase { "HugeBounds", { INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX },
            { "####", "####", "####" } },
        TFillCase { "Empty", { 2, 1, 2, 3 }, { "....", "....", "...." } },
        TFillCase { "Inverted", { 3, 2, 1, 0 }, { "....", "....", "...." } },
        TFillCase { "Outside", { 4, 0, 9, 3 }, { "....", "....", "...." } }),
    [](const testing::TestParamInfo<TFillCase> &info) { return std::string(info.param.name); });

// ---- Ellipse ------------------------------------------------------------------------------

struct TEllipseCase
{
    const char *name;
    TRect rect;
    // Leaves the inside as it was, so Art shows '.' there in place of 'o'.
    bool clearBrush;
    TArt art;
};

void PrintTo(const TEllipseCase &c, std::ostream *os)
{
    *os << c.name;
}

class EllipseTest : public testing::TestWithParam<TEllipseCase>
{ };

TEST_P(EllipseTest, DrawsTheInscribedShape)
{
    const TEllipseCase &c = GetParam();
    // The expected picture also sets the size of the bitmap, so it needs at least one row, and its
    // rows must be equally long.
    TPlate plate(int32_t(c.art[0].size()), int32_t(c.art.size()));
    plate.Canvas().SetPenColor(Pen);
    plate.Canvas().SetBrushColor(Brush);
    // Has to follow SetBrushColor, which would make the brush solid again.
    if (c.clearBrush)
        plate.Canvas().SetBrushStyle(TBrushStyle::bsClear);
    plate.Canvas().Ellipse(c.rect);
    // In the 3 by 3 case the centre of the corner pixel is 1 from the middle in each direction: 1
    // + 1 = 2 is below 1.5 squared, 2.25, so the corner belongs. In the 5 by 3 case it gives 0.64
    // + 0.44, more than 1, so the corner stays empty. Clipping does not create an outline: at the
    // top left, the cut edge of the shape shows brush pixels.
    EXPECT_EQ(plate.Art(), c.art);
}

// The pixel rule: a pixel belongs to the ellipse inscribed in [x1, x2) × [y1, y2) when its
// centre lies inside the ellipse or on it; those with a 4-neighbour outside are outline.
INSTANTIATE_TEST_SUITE_P(Canvas, EllipseTest,
    testing::Values(
        // The stars: Ellipse(x - 1, y - 1, x + 1, y + 1) is a 2 × 2 block of the pen colour.
        TEllipseCase { "Star", { 1, 1, 3, 3 }, false, { "....", ".##.", ".##.", "...." } },
        // The point of display mode 2: outline ring of 8, inside 2 × 2.
        TEllipseCase { "Point", { 1, 1, 5, 5 }, false,
            { "......", "..##..", ".#oo#.", ".#oo#.", "..##..", "......" } },
        TEllipseCase { "OnePixel", { 1, 1, 2, 2 }, false, { "...", ".#.", "..." } },
        TEllipseCase { "ThreeSquare", { 0, 0, 3, 3 }, false, { "###", "#o#", "###" } },
        TEllipseCase { "Wide", { 0, 0, 5, 3 }, false, { ".###.", "#ooo#", ".###." } },
        TEllipseCase { "CornersInAnyOrder", { 5, 5, 1, 1 }, false,
            { "......", "..##..", ".#oo#.", ".#oo#.", "..##..", "......" } },
        TEllipseCase {
            "ClearBrushLeavesTheInside", { 0, 0, 4, 4 }, true, { ".##.", "#..#", "#..#", ".##." } },
        TEllipseCase { "ClippedAtTheTopLeft", { -1, -1, 3, 3 }, false, { "oo#", "oo#", "##." } },
        TEllipseCase { "Flat", { 0, 1, 3, 1 }, false, { "...", "...", "..." } },
        // The smallest ring of the marked scenes, radius 7.
        TEllipseCase { "RingOfRadius7", { 1, 1, 15, 15 }, true,
            { "................", ".....######.....", "....#......#....", "...#........#...",
                "..#..........#..", ".#............#.", ".#............#.", ".#............#.",
                ".#............#.", ".#............#.", ".#............#.", "..#..........#..",
                "...#........#...", "....#......#....", ".....######.....", "................" } }),
    [](const testing::TestParamInfo<TEllipseCase> &info) { return std::string(info.param.name); });

class RingTest : public testing::TestWithParam<int32_t>
{ };

// The rings of the marked scenes: a closed outline one pixel thin, touching all four sides of
// its square, mirror-symmetric, with the inside untouched.
TEST_P(RingTest, IsAClosedThinSymmetricOutline)
{
    const int32_t r = GetParam();
    // Leaves a margin of two pixels around the square. For radius 7 the side is 18, the centre 9,
    // and the square runs from 2 up to but not including 16.
    const int32_t size = 2 * r + 4;
    const int32_t c = size / 2;
    TPlate plate(size, size);
    plate.Canvas().SetBrushStyle(TBrushStyle::bsClear);
    plate.Canvas().SetPenColor(Pen);
    plate.Canvas().Ellipse(c - r, c - r, c + r, c + r);
    const TArt art = plate.Art();

    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const char p = art[size_t(y)][size_t(x)];
            // With a clear brush there may be only pen and background; a brush pixel would appear
            // as another character.
            ASSERT_TRUE(p == '#' || p == '.');
            const bool inSquare = x >= c - r && x < c + r && y >= c - r && y < c + r;
            if (!inSquare) {
                ASSERT_EQ(p, '.') << x << "," << y;
            }
            // Mirrored about the centre of the square, and about its diagonal.
            ASSERT_EQ(p, art[size_t(y)][size_t(2 * c - 1 - x)]);
            ASSERT_EQ(p, art[size_t(2 * c - 1 - y)][size_t(x)]);
            ASSERT_EQ(p, art[size_t(x)][size_t(y)]);
        }
    // Checks the top and left sides only; the mirror checks above carry the result over to the
    // bottom and right.
    EXPECT_EQ(art[size_t(c - r)][size_t(c)], '#');
    EXPECT_EQ(art[size_t(c)][size_t(c - r)], '#');

    // Flood the outside across 4-neighbours: it must not reach the centre, and every outline
    // pixel must touch it.
    std::vector<std::vector<bool>> outside(size_t(size), std::vector<bool>(size_t(size), false));
    // The corner lies in the margin, so it is background and a valid place to start.
    std::vector<std::pair<int32_t, int32_t>> todo { { 0, 0 } };
    outside[0][0] = true;
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        const std::pair<int32_t, int32_t> next[]
            = { { x + 1, y }, { x - 1, y }, { x, y + 1 }, { x, y - 1 } };
        // The range is tested before the arrays are indexed. Pixels are marked when they are
        // queued, so none is queued twice and the loop ends.
        for (const auto &[nx, ny] : next)
            if (nx >= 0 && ny >= 0 && nx < size && ny < size && !outside[size_t(ny)][size_t(nx)]
                && art[size_t(ny)][size_t(nx)] == '.') {
                outside[size_t(ny)][size_t(nx)] = true;
                todo.push_back({ nx, ny });
            }
    }
    // Moving only to side neighbours, the flood cannot slip between two outline pixels that touch
    // at a corner, so such a step still counts as closed.
    EXPECT_FALSE(outside[size_t(c)][size_t(c)]);
    // Skipping the border row and column keeps the neighbour indices in range, and no outline can
    // be there because of the margin.
    for (int32_t y = 1; y + 1 < size; ++y)
        for (int32_t x = 1; x + 1 < size; ++x)
            if (art[size_t(y)][size_t(x)] == '#') {
                // An outline pixel with no outside neighbour would mean that the line is thicker
                // than one pixel somewhere.
                EXPECT_TRUE(outside[size_t(y)][size_t(x + 1)] || outside[size_t(y)][size_t(x - 1)]
                    || outside[size_t(y + 1)][size_t(x)] || outside[size_t(y - 1)][size_t(x)])
                    << x << "," << y;
            }
}

INSTANTIATE_TEST_SUITE_P(Canvas, RingTest, testing::Values(7, 12, 20));

TEST(Canvas, EllipseWithHugeBoundsIsClippedAndFillsTheBitmap)
{
    TPlate plate(3, 2);
    plate.Canvas().SetPenColor(Pen);
    plate.Canvas().SetBrushColor(Brush);
    // The bitmap lies near the middle of the shape, far from its edge, so the result is brush
    // only. The arithmetic must cope with a width of 2^32 - 1 and with the squares of such
    // lengths.
    plate.Canvas().Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(plate.Art(), (TArt { "ooo", "ooo" }));
}

// ---- CopyRect -----------------------------------------------------------------------------

//! A bitmap whose every pixel has its own colour, so that a copy shows where pixels came from.
TBitmap &Numbered(TBitmap &bitmap, int32_t width, int32_t height)
{
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Red carries the column plus one and green the row plus one, so pixel (2, 0) has red
            // 3 and green 1. The constant blue part differs from that of Background, so no
            // numbered pixel can be taken for it.
            bitmap.Canvas().SetBrushColor(RGBColor(uint8_t(x + 1), uint8_t(y + 1), 7));
            bitmap.Canvas().FillRect({ x, y, x + 1, y + 1 });
        }
    return bitmap;
}

//! Where each pixel of a copy came from: "xy" of the numbered source, or ".." where the
//! destination kept its background.
TArt Origins(const TBitmap &bitmap)
{
    TArt rows;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.Canvas().Pixels(x, y);
            if (c == Background) {
                row += "..";
            } else {
                // Undoes the offset of Numbered: red 3 and green 1 read as "20". One character per
                // coordinate limits sources to ten columns and ten rows. A black pixel would give
                // "//", which differs from both a number and the background.
                row += char('0' + int(c & 0xFF) - 1);
                row += char('0' + int((c >> 8) & 0xFF) - 1);
            }
            row += x + 1 < bitmap.Width() ? " " : "";
        }
        rows.push_back(row);
    }
    return rows;
}

// The expected rows use the notation of Origins, column digit first.
struct TCopyCase
{
    const char *name;
    TRect dest;
    TRect src;
    TArt origins;
};

void PrintTo(const TCopyCase &c, std::ostream *os)
{
    *os << c.name;
}

class CopyRectTest : public testing::TestWithParam<TCopyCase>
{ };

TEST_P(CopyRectTest, CopiesPixelsFromWhereTheSourceRectangleSays)
{
    TBitmap source;
    Numbered(source, 4, 3);
    TPlate plate(4, 3);
    int changes = 0;
    // Set after the plate has been filled, so only the copy itself is counted.
    plate.Canvas().SetOnChange([&] { ++changes; });
    plate.Canvas().CopyRect(GetParam().dest, source.Canvas(), GetParam().src);
    EXPECT_EQ(Origins(plate.Bitmap()), GetParam().origins);
    // The expected count follows from the picture: one report for a copy that wrote something,
    // however many pixels it was, and none when everything was clipped away.
    const bool changed
        = Origins(plate.Bitmap()) != TArt { ".. .. .. ..", ".. .. .. ..", ".. .. .. .." };
    EXPECT_EQ(changes, changed ? 1 : 0);
}

// Clipping one side shifts the other: with the destination starting at -1, column 0 receives
// source column 1. Destination pixels whose source lies outside keep their old content. When sizes
// differ, the centre of the destination pixel picks the source. Scaling 4 columns down to 2 maps
// the centres 0.5 and 1.5 to 1.0 and 3.0, so columns 1 and 3 are taken. An inverted destination
// copies nothing and is not mirrored.
INSTANTIATE_TEST_SUITE_P(Canvas, CopyRectTest,
    testing::Values(TCopyCase { "Whole", { 0, 0, 4, 3 }, { 0, 0, 4, 3 },
                        { "00 10 20 30", "01 11 21 31", "02 12 22 32" } },
        TCopyCase { "Shifted", { 1, 1, 3, 2 }, { 2, 0, 4, 1 },
            { ".. .. .. ..", ".. 20 30 ..", ".. .. .. .." } },
        TCopyCase { "DestinationPartlyOutside", { -1, 2, 3, 4 }, { 0, 0, 4, 2 },
            { ".. .. .. ..", ".. .. .. ..", "10 20 30 .." } },
        TCopyCase { "SourcePartlyOutsideKeepsTheDestination", { 0, 0, 4, 3 }, { 2, 1, 6, 4 },
            { "21 31 .. ..", "22 32 .. ..", ".. .. .. .." } },
        TCopyCase { "HugeRectangles", { INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX },
            { INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX },
            { "00 10 20 30", "01 11 21 31", "02 12 22 32" } },
        TCopyCase { "HugeOffset", { 0, 0, 4, 3 }, { INT32_MAX - 4, 0, INT32_MAX, 3 },
            { ".. .. .. ..", ".. .. .. ..", ".. .. .. .." } },
        TCopyCase { "Inverted", { 4, 3, 0, 0 }, { 0, 0, 4, 3 },
            { ".. .. .. ..", ".. .. .. ..", ".. .. .. .." } },
        TCopyCase { "ScaledUpToTheNearestPixel", { 0, 0, 4, 2 }, { 1, 1, 3, 2 },
            { "11 11 21 21", "11 11 21 21", ".. .. .. .." } },
        TCopyCase { "ScaledDown", { 0, 0, 2, 1 }, { 0, 0, 4, 3 },
            { "11 31 .. ..", ".. .. .. ..", ".. .. .. .." } }),
    [](const testing::TestParamInfo<TCopyCase> &info) { return std::string(info.param.name); });

TEST(Canvas, CopyRectOntoItselfMovesPixelsAsIfThroughACopy)
{
    struct TCase
    {
        TRect dest, src;
        TArt origins;
    };
    // Source and destination overlap, with shifts in opposite directions, so that no fixed order
    // of copying passes them all. In the first case a plain loop from the top left would write 00
    // into pixel (1, 1) and then read it back for (2, 2), where 11 is expected. The last case
    // stretches two columns over four, so it reads columns it also overwrites.
    const TCase cases[] = {
        { { 1, 1, 4, 3 }, { 0, 0, 3, 2 }, { "00 10 20 30", "01 00 10 20", "02 01 11 21" } },
        { { 0, 0, 3, 2 }, { 1, 1, 4, 3 }, { "11 21 31 30", "12 22 32 31", "02 12 22 32" } },
        { { 0, 0, 4, 2 }, { 0, 1, 4, 3 }, { "01 11 21 31", "02 12 22 32", "02 12 22 32" } },
        { { 0, 1, 4, 3 }, { 0, 0, 4, 2 }, { "00 10 20 30", "00 10 20 30", "01 11 21 31" } },
        { { 0, 0, 4, 3 }, { 0, 0, 2, 3 }, { "00 00 10 10", "01 01 11 11", "02 02 12 12" } },
    };
    for (const TCase &c : cases) {
        // A new bitmap for each case, since the copy destroys the numbering.
        TBitmap bitmap;
        Numbered(bitmap, 4, 3);
        bitmap.Canvas().CopyRect(c.dest, bitmap.Canvas(), c.src);
        EXPECT_EQ(Origins(bitmap), c.origins);
    }
}

TEST(Canvas, CopyRectOfAWholeSceneIntoALargerSurfaceLeavesTheRest)
{
    TBitmap scene;
    Numbered(scene, 3, 2);
    TPlate surface(4, 3);
    // The same rectangle for both sides gives a copy at the same position without scaling; the
    // extra column and row of the surface keep their background.
    const TRect whole { 0, 0, scene.Width(), scene.Height() };
    surface.Canvas().CopyRect(whole, scene.Canvas(), whole);
    EXPECT_EQ(Origins(surface.Bitmap()), (TArt { "00 10 20 ..", "01 11 21 ..", ".. .. .. .." }));
}

TEST(Canvas, CopyRectFromACopySharingItsPixelsLeavesTheSourceIntact)
{
    TBitmap source;
    Numbered(source, 3, 2);
    TBitmap copy;
    copy.Assign(source);
    // Until this call both bitmaps use the same pixels. The copy needs its own before the first
    // write, or the source would change while being read. Columns 1 and 2 move to 0 and 1, and
    // column 2 stays, which gives 10 20 20.
    copy.Canvas().CopyRect({ 0, 0, 2, 2 }, source.Canvas(), { 1, 0, 3, 2 });
    EXPECT_EQ(Origins(copy), (TArt { "10 20 20", "11 21 21" }));
    EXPECT_EQ(Origins(source), (TArt { "00 10 20", "01 11 21" }));
}

// ---- Change notification and locking ------------------------------------------------------

TEST(Canvas, ReportsEveryChangeOfPixelsAndNothingElse)
{
    TBitmap source;
    source.SetWidth(2);
    source.SetHeight(2);
    TBitmap bitmap;
    int changes = 0;
    // Attached while the bitmap is still empty, so the first resize is counted as well.
    bitmap.Canvas().SetOnChange([&] { ++changes; });
    // Clears the counter before each action, so the expected numbers do not depend on the steps
    // before.
    const auto expectChange = [&](const char *what, int expected, auto &&action) {
        changes = 0;
        action();
        EXPECT_EQ(changes, expected) << what;
    };
    // One reference is used through the resizes and the Assign, so the canvas must stay the same
    // object, with its handler, when the pixels are replaced.
    TCanvas &canvas = bitmap.Canvas();
    // Reported although the height is still 0 and there are no pixels yet: a change of size counts
    // by itself.
    expectChange("SetWidth", 1, [&] { bitmap.SetWidth(4); });
    expectChange("SetHeight", 1, [&] { bitmap.SetHeight(4); });
    expectChange("same size", 0, [&] { bitmap.SetHeight(4); });
    expectChange("FillRect", 1, [&] { canvas.FillRect({ 0, 0, 1, 1 }); });
    expectChange("FillRect outside", 0, [&] { canvas.FillRect({ 5, 5, 9, 9 }); });
    expectChange("Ellipse", 1, [&] { canvas.Ellipse(0, 0, 2, 2); });
    expectChange("Ellipse outside", 0, [&] { canvas.Ellipse(-9, -9, -1, -1); });
    // The copy puts black on pixels the ellipse has just made black with the default pen. It is
    // still reported, so a report means that pixels were written, not that their colours differ.
    expectChange("CopyRect", 1, [&] {
        canvas.CopyRect({ 0, 0, 2, 2 }, source.Canvas(), { 0, 0, 2, 2 });
    });
    expectChange("Assign", 1, [&] { bitmap.Assign(source); });
    expectChange("colours", 0, [&] {
        canvas.SetPenColor(clGray);
        canvas.SetBrushColor(clGray);
        canvas.SetBrushStyle(TBrushStyle::bsClear);
    });
}

TEST(Canvas, ChangeIsReportedWithTheLockReleased)
{
    TBitmap bitmap;
    bitmap.SetWidth(2);
    bitmap.SetHeight(2);
    bool freeElsewhere = false;
    bitmap.Canvas().SetOnChange([&] {
        // The try has to come from another thread, because the thread that holds the lock may take
        // it again and would succeed either way.
        std::thread other([&] {
            // TryLock and not Lock: if the lock were still held, waiting here would deadlock,
            // since the handler joins this thread.
            freeElsewhere = bitmap.Canvas().TryLock();
            if (freeElsewhere)
                bitmap.Canvas().Unlock();
        });
        // Joined before the handler returns, so the result can be read without a race and the
        // captured variables are still alive.
        other.join();
    });
    bitmap.Canvas().FillRect({ 0, 0, 1, 1 });
    EXPECT_TRUE(freeElsewhere);
}

TEST(Canvas, LockKeepsOtherThreadsOut)
{
    TBitmap bitmap;
    bitmap.SetWidth(2);
    bitmap.SetHeight(2);
    // Tries the lock on a fresh thread and gives it back there at once, so that a successful try
    // leaves no trace.
    const auto lockableElsewhere = [&] {
        bool locked = false;
        std::thread other([&] {
            locked = bitmap.Canvas().TryLock();
            if (locked)
                bitmap.Canvas().Unlock();
        });
        other.join();
        return locked;
    };
    bitmap.Canvas().Lock();
    // The lock is counted: two calls on one thread need two unlocks.
    bitmap.Canvas().Lock();
    // Drawing works on the thread that holds the lock, and it must leave the count as it was,
    // which the next check confirms.
    bitmap.Canvas().FillRect({ 0, 0, 2, 2 });
    EXPECT_FALSE(lockableElsewhere());
    bitmap.Canvas().Unlock();
    // One unlock is still owed, so others stay out.
    EXPECT_FALSE(lockableElsewhere());
    bitmap.Canvas().Unlock();
    EXPECT_TRUE(lockableElsewhere());
}

} // namespace

#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Products of two 64-bit lengths; g++ has 128-bit integers.
__extension__ typedef unsigned __int128 TUInt128;
__extension__ typedef __int128 TInt128;

constexpr QImage::Format PixelFormat = QImage::Format_RGB32;

// Format_RGB32 keeps 0xffRRGGBB in each 32-bit pixel; TColor keeps red in the low byte.
uint32_t ToPixel(TColor color)
{
    // Swaps red and blue and forces the top byte to 0xFF: 0x00563412 becomes 0xFF123456.
    return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

TColor FromPixel(uint32_t pixel)
{
    // The top byte comes out as 0, so no pixel can read back as clInvalidPixel.
    return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}

const uint32_t BlackPixel = ToPixel(clBlack);

uint32_t *Row(QImage &image, int64_t y)
{
    return reinterpret_cast<uint32_t *>(image.bits() + y * image.bytesPerLine());
}

const uint32_t *Row(const QImage &image, int64_t y)
{
    return reinterpret_cast<const uint32_t *>(image.constBits() + y * image.bytesPerLine());
}

QImage NewImage(int32_t width, int32_t height)
{
    QImage image(width, height, PixelFormat);
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}

// Gives the largest root with root² <= value: 15 gives 3, 16 gives 4. The floating-point result is
// only a starting guess that rounding may have shifted; the two loops make it exact. (root + 1)²
// can reach 2^64, hence the 128-bit products.
uint64_t SquareRootFloor(uint64_t value)
{
    auto root = static_cast<uint64_t>(std::sqrt(static_cast<long double>(value)));
    while (root > 0 && static_cast<TUInt128>(root) * root > value)
        --root;
    while (static_cast<TUInt128>(root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

//! Columns [Left, Right) of one row.
struct TSpan
{
    int64_t Left = 0;
    int64_t Right = 0;

    bool Empty() const { return Left >= Right; }
};

//! The ellipse inscribed in [x1, x2) × [y1, y2) (x1 < x2, y1 < y2) holds the pixels whose
//! centres lie in it or on its edge. In doubled coordinates, with W and H the rectangle's sides
//! and dx, dy a pixel centre's distance from the rectangle's centre times two, that is
//! dx²·H² + dy²·W² <= W²·H², exact in integers. Rows and columns are symmetric about the centre.
class TEllipseShape
{
public:
    TEllipseShape(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
        : FX1(x1),
          FY1(y1),
          FX2(x2),
          FY2(y2),
          FW(static_cast<uint64_t>(x2 - x1)),
          FH(static_cast<uint64_t>(y2 - y1))
    { }

    // Finds the largest dx allowed on row y and turns it back into columns. In a 4 × 4 rectangle
    // at the origin, row 0 has dy = -3, so dx² <= 16·(16 - 9)/16 = 7 and reach is 2; parity lowers
    // it to 1, giving columns [1, 3). Row 1 has dy = -1, reach 3 and columns [0, 4).
    TSpan Row(int64_t y) const
    {
        if (y < FY1 || y >= FY2)
            return {};
        const int64_t dy = 2 * y + 1 - (FY1 + FY2);
        const auto absDy = static_cast<uint64_t>(dy < 0 ? -dy : dy);
        const TUInt128 hh = static_cast<TUInt128>(FH) * FH;
        // Inside the rectangle absDy is at most FH - 1, so the difference stays positive. Sides
        // are below 2^32, so room fits 128 bits and room / hh, at most FW², fits 64.
        const TUInt128 room = static_cast<TUInt128>(FW) * FW * (hh - TUInt128(absDy) * absDy);
        auto reach = static_cast<int64_t>(SquareRootFloor(static_cast<uint64_t>(room / hh)));
        // dx has the parity of W + 1: a pixel centre sits on a half or a whole coordinate.
        if ((reach & 1) != static_cast<int64_t>((FW + 1) & 1))
            --reach;
        if (reach < 0)
            return {};
        // The parity step makes both sums even, so halving is exact for negative coordinates too;
        // the + 1 makes the right bound exclusive.
        return { (FX1 + FX2 - 1 - reach) / 2, (FX1 + FX2 - 1 + reach) / 2 + 1 };
    }

private:
    int64_t FX1, FY1, FX2, FY2;
    uint64_t FW, FH;
};

TSpan Intersect(TSpan a, TSpan b)
{
    return { std::max(a.Left, b.Left), std::min(a.Right, b.Right) };
}

} // namespace

TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue)
{
    return TColor(red) | (TColor(green) << 8) | (TColor(blue) << 16);
}

// ---- TPixelPool ---------------------------------------------------------------------------

QImage TPixelPool::Take(int32_t width, int32_t height)
{
    {
        std::lock_guard lock(FMutex);
        const auto spare = std::find_if(FSpare.begin(), FSpare.end(), [&](const QImage &image) {
            return image.width() == width && image.height() == height;
        });
        if (spare != FSpare.end()) {
            QImage image = std::move(*spare);
            FSpare.erase(spare);
            return image;
        }
    }
    return NewImage(width, height);
}

void TPixelPool::Give(QImage image)
{
    // Shared pixels still belong to someone else, who may be reading them.
    if (image.isNull() || !image.isDetached())
        return;
    std::lock_guard lock(FMutex);
    if (FSpare.size() < FCapacity)
        FSpare.push_back(std::move(image));
}

// ---- TCanvas ------------------------------------------------------------------------------

void TCanvas::SetBrushColor(TColor color)
{
    FBrushColor = color;
    if (FBrushStyle == TBrushStyle::bsClear)
        FBrushStyle = TBrushStyle::bsSolid;
}

void TCanvas::Changed() const
{
    if (FOnChange)
        FOnChange();
}

void TCanvas::FillSpan(QImage &image, int64_t y, int64_t left, int64_t right, uint32_t pixel) const
{
    // Only columns are clipped here; the caller must pass a row that exists.
    left = std::max<int64_t>(left, 0);
    right = std::min<int64_t>(right, FBitmap.FWidth);
    if (left < right)
        std::fill(Row(image, y) + left, Row(image, y) + right, pixel);
}

void TCanvas::FillRect(const TRect &rect)
{
    {
        // The inner scope releases this lock before Changed runs. The early return also skips the
        // notification, as nothing was drawn.
        std::lock_guard lock(FLock);
        const int64_t width = FBitmap.FWidth, height = FBitmap.FHeight;
        const int64_t left = std::max<int64_t>(rect.Left, 0);
        const int64_t top = std::max<int64_t>(rect.Top, 0);
        const int64_t right = std::min<int64_t>(rect.Right, width);
        const int64_t bottom = std::min<int64_t>(rect.Bottom, height);
        if (left >= right || top >= bottom)
            return;
        const bool whole = left == 0 && top == 0 && right == width && bottom == height;
        QImage &image = FBitmap.WritePixels(whole);
        const uint32_t pixel = ToPixel(FBrushColor);
        if (left == 0 && right == width && image.bytesPerLine() == width * 4) {
            uint32_t *first = Row(image, top);
            std::fill(first, first + (bottom - top) * width, pixel);
        } else {
            for (int64_t y = top; y < bottom; ++y)
                std::fill(Row(image, y) + left, Row(image, y) + right, pixel);
        }
    }
    Changed();
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    {
        std::lock_guard lock(FLock);
        // Built from the unclipped corners, since clipping them first would change the curve. Only
        // the rows walked and the spans written are clipped.
        const TEllipseShape shape(
            std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
        const int64_t bottom = std::min<int64_t>(std::max(y1, y2), FBitmap.FHeight);
        if (x1 == x2 || top >= bottom || FBitmap.FWidth == 0)
            return;
        QImage &image = FBitmap.WritePixels(false);
        const uint32_t pen = ToPixel(FPenColor);
        const uint32_t brush = ToPixel(FBrushColor);
        const bool fill = FBrushStyle == TBrushStyle::bsSolid;
        // A pixel of the shape with a 4-neighbour outside it is outline, the rest is inside.
        for (int64_t y = top; y < bottom; ++y) {
            const TSpan row = shape.Row(y);
            if (row.Empty())
                continue;
            // A pixel is inside when its neighbours left, right, above and below all belong to the
            // shape. In the 4 × 4 case row 1 spans [0, 4) and the rows around it [1, 3) and [0,
            // 4), leaving [1, 3) inside and columns 0 and 3 as outline.
            TSpan inside = Intersect(
                { row.Left + 1, row.Right - 1 }, Intersect(shape.Row(y - 1), shape.Row(y + 1)));
            // With the empty span moved to the row's right end, the first pen span covers the
            // whole row and the last one nothing.
            if (inside.Empty())
                inside = { row.Right, row.Right };
            FillSpan(image, y, row.Left, inside.Left, pen);
            if (fill)
                FillSpan(image, y, inside.Left, inside.Right, brush);
            FillSpan(image, y, inside.Right, row.Right, pen);
        }
    }
    Changed();
}

void TCanvas::CopyRect(const TRect &dest, const TCanvas &source, const TRect &src)
{
    const int64_t destWidth = int64_t(dest.Right) - dest.Left;
    const int64_t destHeight = int64_t(dest.Bottom) - dest.Top;
    const int64_t srcWidth = int64_t(src.Right) - src.Left;
    const int64_t srcHeight = int64_t(src.Bottom) - src.Top;
    if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return;

    const bool self = &source == this;
    // std::lock avoids a deadlock when two threads copy between the same canvases in opposite
    // directions. The source needs its lock too, because ReadPixels may fill its storage.
    std::unique_lock ownLock(FLock, std::defer_lock);
    std::unique_lock sourceLock(source.FLock, std::defer_lock);
    if (self)
        ownLock.lock();
    else
        std::lock(ownLock, sourceLock);

    const int64_t toWidth = FBitmap.FWidth, toHeight = FBitmap.FHeight;
    const int64_t fromWidth = source.FBitmap.FWidth, fromHeight = source.FBitmap.FHeight;

    if (destWidth == srcWidth && destHeight == srcHeight) {
        // Destination pixel (x, y) comes from (x + dx, y + dy).
        const int64_t dx = int64_t(src.Left) - dest.Left, dy = int64_t(src.Top) - dest.Top;
        // The bounds with dx drop columns whose source would lie outside the source bitmap. With
        // dest.Left 10 and src.Left -2, dx is -12 and left becomes 12, because columns 10 and 11
        // would read -2 and -1.
        const int64_t left = std::max({ int64_t(dest.Left), int64_t(0), -dx });
        const int64_t right = std::min({ int64_t(dest.Right), toWidth, fromWidth - dx });
        const int64_t top = std::max({ int64_t(dest.Top), int64_t(0), -dy });
        const int64_t bottom = std::min({ int64_t(dest.Bottom), toHeight, fromHeight - dy });
        if (left >= right || top >= bottom)
            return;
        if (self && dx == 0 && dy == 0)
            return;
        // A self-copy still needs its old pixels, which a whole overwrite would let WritePixels
        // throw away.
        const bool whole = !self && left == 0 && top == 0 && right == toWidth && bottom == toHeight;
        const QImage &from = source.FBitmap.ReadPixels();
        QImage &to = FBitmap.WritePixels(whole);
        const size_t rowBytes = size_t(right - left) * 4;
        const bool contiguous = left == 0 && right == toWidth && dx == 0
            && to.bytesPerLine() == toWidth * 4 && from.bytesPerLine() == fromWidth * 4
            && toWidth == fromWidth;
        if (contiguous) {
            std::memmove(Row(to, top), Row(from, top + dy), rowBytes * size_t(bottom - top));
        } else if (self && dy > 0) {
            // Pixels move up, so going down reads each source row before it is overwritten; the
            // next branch goes upwards for the same reason.
            for (int64_t y = top; y < bottom; ++y)
                std::memmove(Row(to, y) + left, Row(from, y + dy) + left + dx, rowBytes);
        } else if (self) {
            for (int64_t y = bottom - 1; y >= top; --y)
                std::memmove(Row(to, y) + left, Row(from, y + dy) + left + dx, rowBytes);
        } else {
            // memcpy is enough, as WritePixels has given the destination storage of its own.
            for (int64_t y = top; y < bottom; ++y)
                std::memcpy(Row(to, y) + left, Row(from, y + dy) + left + dx, rowBytes);
        }
    } else {
        // Each destination pixel takes the source pixel under its centre.
        const int64_t left = std::max<int64_t>(dest.Left, 0);
        const int64_t right = std::min<int64_t>(dest.Right, toWidth);
        const int64_t top = std::max<int64_t>(dest.Top, 0);
        const int64_t bottom = std::min<int64_t>(dest.Bottom, toHeight);
        if (left >= right || top >= bottom)
            return;
        auto sample = [](int64_t offset, int64_t destSize, int64_t srcStart, int64_t srcSize) {
            // Maps the pixel centre and rounds down. Shrinking 4 pixels to 2 takes 1·4/4 = 1 and
            // 3·4/4 = 3; growing 2 to 4 takes 0, 0, 1, 1. Offsets start at 0 or above, so the
            // truncating division does round down, and the product may need more than 64 bits.
            return srcStart + int64_t(TInt128(2 * offset + 1) * srcSize / (2 * TInt128(destSize)));
        };
        std::vector<int64_t> columns;
        columns.reserve(size_t(right - left));
        for (int64_t x = left; x < right; ++x)
            columns.push_back(sample(x - dest.Left, destWidth, src.Left, srcWidth));
        // A snapshot keeps the source intact while a canvas scales onto itself.
        const QImage from = source.FBitmap.ReadPixels();
        QImage &to = FBitmap.WritePixels(false);
        bool changed = false;
        for (int64_t y = top; y < bottom; ++y) {
            const int64_t sy = sample(y - dest.Top, destHeight, src.Top, srcHeight);
            if (sy < 0 || sy >= fromHeight)
                continue;
            uint32_t *toRow = Row(to, y);
            const uint32_t *fromRow = Row(from, sy);
            for (int64_t x = left; x < right; ++x) {
                const int64_t sx = columns[size_t(x - left)];
                if (sx >= 0 && sx < fromWidth) {
                    toRow[x] = fromRow[sx];
                    changed = true;
                }
            }
        }
        if (!changed)
            return;
    }
    ownLock.unlock();
    if (sourceLock.owns_lock())
        sourceLock.unlock();
    Changed();
}

TColor TCanvas::Pixels(int32_t x, int32_t y) const
{
    // Even a read needs the lock, because ReadPixels may fill the storage.
    std::lock_guard lock(FLock);
    if (x < 0 || y < 0 || x >= FBitmap.FWidth || y >= FBitmap.FHeight)
        return clInvalidPixel;
    return FromPixel(Row(FBitmap.ReadPixels(), y)[x]);
}

// ---- TBitmap ------------------------------------------------------------------------------

TBitmap::TBitmap() : FCanvas(*this)
{ }

TBitmap::~TBitmap()
{
    SetPixels(QImage());
}

void TBitmap::SetWidth(int32_t width)
{
    Resize(width, FHeight);
}

void TBitmap::SetHeight(int32_t height)
{
    Resize(FWidth, height);
}

void TBitmap::Resize(int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    {
        std::lock_guard lock(FCanvas.FLock);
        if (width == FWidth && height == FHeight)
            return;
        QImage image;
        bool unwritten = false;
        if (width > 0 && height > 0) {
            image = NewPixels(width, height);
            if (FImage.isNull() || FUnwritten) {
                unwritten = true;
            } else {
                image.fill(BlackPixel);
                const size_t rowBytes = size_t(std::min(width, FWidth)) * 4;
                for (int32_t y = 0; y < std::min(height, FHeight); ++y)
                    std::memcpy(Row(image, y), Row(std::as_const(FImage), y), rowBytes);
            }
        }
        SetPixels(std::move(image));
        FUnwritten = unwritten;
        FWidth = width;
        FHeight = height;
    }
    FCanvas.Changed();
}

void TBitmap::Assign(const TBitmap &source)
{
    if (&source == this)
        return;
    {
        std::scoped_lock lock(FCanvas.FLock, source.FCanvas.FLock);
        // The pixels are shared until either bitmap writes to them.
        SetPixels(source.FImage);
        FUnwritten = source.FUnwritten;
        FWidth = source.FWidth;
        FHeight = source.FHeight;
        FDevicePixelRatio = source.FDevicePixelRatio;
    }
    FCanvas.Changed();
}

const QImage &TBitmap::Image() const
{
    std::lock_guard lock(FCanvas.FLock);
    return ReadPixels();
}

void TBitmap::SetDevicePixelRatio(double ratio)
{
    std::lock_guard lock(FCanvas.FLock);
    // Remembered apart from the image so that storage allocated later gets the same ratio.
    FDevicePixelRatio = ratio;
    if (!FImage.isNull())
        FImage.setDevicePixelRatio(ratio);
}

void TBitmap::SetPixelPool(std::shared_ptr<TPixelPool> pool)
{
    std::lock_guard lock(FCanvas.FLock);
    FPool = std::move(pool);
}

QImage TBitmap::NewPixels(int32_t width, int32_t height) const
{
    QImage image = FPool ? FPool->Take(width, height) : NewImage(width, height);
    image.setDevicePixelRatio(FDevicePixelRatio);
    return image;
}

void TBitmap::SetPixels(QImage image) const
{
    std::swap(FImage, image);
    if (FPool)
        FPool->Give(std::move(image));
}

void TBitmap::Unshare(bool keepPixels) const
{
    if (FImage.isNull() || FImage.isDetached())
        return;
    QImage own = NewPixels(FWidth, FHeight);
    if (keepPixels)
        std::memcpy(own.bits(), FImage.constBits(), size_t(FImage.sizeInBytes()));
    SetPixels(std::move(own));
}

const QImage &TBitmap::ReadPixels() const
{
    // Another bitmap may share this storage through Assign, so it is replaced before the fill;
    // nothing is copied, as the old contents are undefined.
    if (FUnwritten) {
        Unshare(false);
        FImage.fill(BlackPixel);
        FUnwritten = false;
    }
    return FImage;
}

QImage &TBitmap::WritePixels(bool whole)
{
    if (!FImage.isNull()) {
        // Old pixels are copied only when they were written and some may remain. The black fill
        // has to follow, so that it lands in the storage that is returned.
        Unshare(!whole && !FUnwritten);
        if (FUnwritten && !whole)
            FImage.fill(BlackPixel);
        // Cleared for a whole overwrite too, which relies on the caller then writing every pixel.
        FUnwritten = false;
    }
    return FImage;
}

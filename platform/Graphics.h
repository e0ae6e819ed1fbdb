#pragma once
// Off-screen bitmaps and their drawing surfaces, pixel-exact and deterministic so that tests can
// compare pixels. Pixels live in a QImage of Format_RGB32, which the trial window shows as it is.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

//! A colour: red in bits 0-7, green in 8-15, blue in 16-23; the top byte is ignored.
using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
//! What TCanvas::Pixels gives outside the bitmap: no colour has it.
constexpr TColor clInvalidPixel = 0xFFFFFFFF;

TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue);

//! Left and top are inside the rectangle, right and bottom are not.
struct TRect
{
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;

    // Formed in 64 bits: far-apart bounds wrap instead of overflowing.
    int32_t Width() const { return static_cast<int32_t>(int64_t(Right) - Left); }
    int32_t Height() const { return static_cast<int32_t>(int64_t(Bottom) - Top); }
};

enum class TBrushStyle { bsSolid, bsClear };

class TBitmap;

//! Spare pixel storage for bitmaps that are made again and again at one size: storage that they
//! let go of is kept here and handed to the next one that needs storage of its size, instead of
//! being freed and allocated anew. Bitmaps on any thread may share one pool.
class TPixelPool
{
public:
    //! Keeps at most capacity spare images.
    explicit TPixelPool(size_t capacity) : FCapacity(capacity) { }
    TPixelPool(const TPixelPool &) = delete;
    TPixelPool &operator=(const TPixelPool &) = delete;

    //! A spare image of that size, or a new one; its pixels are whatever they were. Throws
    //! std::bad_alloc when a new one cannot be had.
    QImage Take(int32_t width, int32_t height);
    //! Keeps image as a spare when nothing else shares its pixels and there is room.
    void Give(QImage image);

private:
    std::mutex FMutex;
    std::vector<QImage> FSpare;
    size_t FCapacity;
};

//! The drawing surface of one TBitmap. Everything drawn outside the bitmap is clipped.
//! Defaults: black solid pen 1 pixel wide, white solid brush.
class TCanvas
{
public:
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    void SetPenColor(TColor color) { FPenColor = color; }
    TColor PenColor() const { return FPenColor; }
    //! Giving a clear brush a colour makes it solid again: set the style after the colour to
    //! keep it clear.
    void SetBrushColor(TColor color);
    TColor BrushColor() const { return FBrushColor; }
    void SetBrushStyle(TBrushStyle style) { FBrushStyle = style; }
    TBrushStyle BrushStyle() const { return FBrushStyle; }

    //! Fills the rectangle with the brush colour (whatever the brush style); an empty or
    //! inverted rectangle draws nothing.
    void FillRect(const TRect &rect);
    //! The ellipse inscribed in the rectangle (corners in any order): outline in the pen colour,
    //! inside in the brush colour unless the brush is clear.
    //! Pixel rule: a pixel belongs to the ellipse whose axes are the rectangle's sides when its
    //! centre lies inside it or on it; a pixel of it with a 4-neighbour outside it is outline,
    //! the others are inside. So a 2 × 2 rectangle gives a 2 × 2 block of the pen colour, a
    //! 4 × 4 one a ring of 8 outline pixels (no corners) around 2 × 2 inside, and the outline
    //! is one pixel thin and symmetric about both axes.
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Ellipse(const TRect &rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    //! Copies src of source onto dest of this canvas: row by row when the sizes match, scaled
    //! to the nearest pixel otherwise. Pixels that would come from outside the source bitmap
    //! leave the destination as it was. Source and destination may be the same canvas.
    void CopyRect(const TRect &dest, const TCanvas &source, const TRect &src);

    //! Keeps the surface to the calling thread; every drawing operation takes the lock too, so
    //! another thread waits until the holder unlocks. Recursive: match every Lock with Unlock.
    void Lock() const { FLock.lock(); }
    void Unlock() const { FLock.unlock(); }
    //! Locks when no other thread holds the lock, and tells whether it did.
    bool TryLock() const { return FLock.try_lock(); }

    //! The colour at (x, y), or clInvalidPixel outside the bitmap.
    TColor Pixels(int32_t x, int32_t y) const;

    //! Called after every operation that changes pixels (drawing, and the bitmap's resizing and
    //! Assign), on the thread that made the change, with the lock released.
    void SetOnChange(std::function<void()> onChange) { FOnChange = std::move(onChange); }

private:
    friend class TBitmap;
    explicit TCanvas(TBitmap &bitmap) : FBitmap(bitmap) { }
    void Changed() const;
    void FillSpan(QImage &image, int64_t y, int64_t left, int64_t right, uint32_t pixel) const;

    TBitmap &FBitmap;
    TColor FPenColor = clBlack;
    TColor FBrushColor = clWhite;
    TBrushStyle FBrushStyle = TBrushStyle::bsSolid;
    std::function<void()> FOnChange;
    mutable std::recursive_mutex FLock;
};

//! A picture of Width × Height pixels. A new bitmap is 0 × 0; pixels that resizing adds are
//! black, and those inside both the old and the new size keep their colours.
class TBitmap
{
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap &) = delete;
    TBitmap &operator=(const TBitmap &) = delete;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    //! A negative size counts as 0. Throws std::bad_alloc when the pixels cannot be had.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    //! Makes this an identical copy of source, size and pixels; the two are independent after.
    void Assign(const TBitmap &source);

    TCanvas &Canvas() { return FCanvas; }
    const TCanvas &Canvas() const { return FCanvas; }
    //! The pixels (null while the bitmap is empty). Valid until the next change of the bitmap.
    const QImage &Image() const;
    //! How many device pixels one pixel of Image() is meant to cover, kept across resizing.
    void SetDevicePixelRatio(double ratio);
    //! From now on the bitmap takes its storage from pool and gives what it lets go of back to it.
    void SetPixelPool(std::shared_ptr<TPixelPool> pool);

private:
    friend class TCanvas;
    void Resize(int32_t width, int32_t height);
    //! The pixels, ready to read.
    const QImage &ReadPixels() const;
    //! The pixels, ready to write; with whole set, the caller is about to overwrite every pixel,
    //! so neither black for unwritten pixels nor a copy of shared ones is needed.
    QImage &WritePixels(bool whole);
    //! Gives this bitmap storage of its own that nothing else shares.
    void Unshare(bool keepPixels) const;
    QImage NewPixels(int32_t width, int32_t height) const;
    //! Replaces the pixels, handing the old ones back to the pool.
    void SetPixels(QImage image) const;

    int32_t FWidth = 0;
    int32_t FHeight = 0;
    // Fresh storage is left unwritten until something reads or partly draws it (FUnwritten);
    // until then it reads as black. The models fill every fresh scene at once, so this saves a
    // pass over the pixels.
    mutable QImage FImage;
    mutable bool FUnwritten = false;
    double FDevicePixelRatio = 1.0;
    std::shared_ptr<TPixelPool> FPool;
    TCanvas FCanvas;
};

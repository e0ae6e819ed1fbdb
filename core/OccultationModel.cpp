#include "core/OccultationModel.h"

#include "platform/Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t ScenesPerModel = 3;
constexpr double RandomOccultationProbability = 0.7;
constexpr double TargetKeptProbability = 0.7;
constexpr int32_t MinFieldStars = 10;
constexpr int32_t MaxFieldStars = 100; // exclusive
constexpr int32_t FieldStarGreenLimit = 210; // exclusive
constexpr int32_t TargetGreenMin = 30;
constexpr int32_t TargetGreenSpread = 180;
constexpr int32_t PointRadius = 2;
constexpr int32_t StarRadius = 1;
constexpr int32_t RingRadii[] = { 7, 12, 20 };

// Coordinates are formed in unsigned 32-bit arithmetic: the size is used as it comes, and a
// negative one then wraps instead of overflowing.
int32_t Shift(int32_t value, int32_t offset)
{
    // The sum is taken modulo 2^32 and read back as signed: 5 and -7 give 4294967294, which is -2.
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(offset));
}

// Shifts without a sign: 1081 gives 540, while a negative size gives a large positive number, -2
// becoming 2147483647.
int32_t Half(int32_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) >> 1);
}

TRect Around(int32_t x, int32_t y, int32_t radius)
{
    return { Shift(x, -radius), Shift(y, -radius), Shift(x, radius), Shift(y, radius) };
}

// The clamp comes before the cast, because converting a double outside the range of uint8_t is
// undefined.
uint8_t Channel(double value)
{
    return static_cast<uint8_t>(std::clamp(std::trunc(value), 0.0, 255.0));
}

//! Red and blue each from 0.8 up to 1.2 times green, drawn in that order.
TColor StarColor(int32_t green)
{
    // Red and blue are drawn in statements of their own, since the order in which a call's
    // arguments are evaluated is not fixed. A green of 200 with Random at 0.5 gives a factor of
    // 1.0 and so a red of 200.
    const double red = (Random() * 0.4 + 0.8) * green;
    const double blue = (Random() * 0.4 + 0.8) * green;
    return RGBColor(Channel(red), Channel(green), Channel(blue));
}

struct TPoint
{
    int32_t X;
    int32_t Y;
};

struct TStar
{
    TPoint Centre;
    TColor Color;
};

// Pen and brush get the same colour, so the outline does not stand out from the inside. Both stay
// set on the canvas afterwards.
void DrawStar(TCanvas &canvas, const TStar &star)
{
    canvas.SetPenColor(star.Color);
    canvas.SetBrushColor(star.Color);
    canvas.Ellipse(Around(star.Centre.X, star.Centre.Y, StarRadius));
}

//! Draws the field stars onto the occulted scene, keeping them in field, and picks the target
//! star's centre in the middle third of each axis.
TPoint DrawStarField(TCanvas &occulted, int32_t width, int32_t height, std::vector<TStar> &field)
{
    // The random numbers are taken in a fixed order: the count, then green, red, blue, x and y for
    // each star, then the target's x and y. Reordering these statements changes the picture that a
    // given random sequence yields.
    const int32_t count = RandomRange(MinFieldStars, MaxFieldStars);
    field.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const auto green = static_cast<int32_t>(std::trunc(Random() * FieldStarGreenLimit));
        const TColor color = StarColor(green);
        const int32_t x = RandomRange(0, width);
        const int32_t y = RandomRange(0, height);
        // Kept as well as drawn, so that DrawNormal and DrawMarked can repeat the star without new
        // random numbers.
        field.push_back({ { x, y }, color });
        DrawStar(occulted, field.back());
    }
    // The target stays away from the edges: a width of 640 gives w3 = 213 and the bounds 213 and
    // 426.
    const int32_t w3 = width / 3;
    const int32_t h3 = height / 3;
    const int32_t tx = RandomRange(w3, 2 * w3);
    const int32_t ty = RandomRange(h3, 2 * h3);
    return { tx, ty };
}

//! The white point on a black fill, whose pen is black.
TCanvas &DrawPoint(TCanvas &canvas, TPoint centre)
{
    canvas.SetBrushColor(clWhite);
    canvas.Ellipse(Around(centre.X, centre.Y, PointRadius));
    return canvas;
}

// The caller sets a clear brush first. The radii grow, so with a filled brush the last ring would
// cover the smaller ones and the star.
void DrawRings(TCanvas &canvas, TPoint centre)
{
    for (const int32_t radius : RingRadii)
        canvas.Ellipse(Around(centre.X, centre.Y, radius));
}

// The normal scene is the occulted one with the target star, and the marked one the normal one
// with rings around the target. Both are drawn afresh from the same stars: a few stars cost far
// less than copying a screenful of pixels, and the pictures are the same.
void DrawNormal(TCanvas &normal, const std::vector<TStar> &field, const TStar &target)
{
    for (const TStar &star : field)
        DrawStar(normal, star);
    // The target comes last, so it lies on top of any field star it overlaps.
    DrawStar(normal, target);
}

void DrawMarked(TCanvas &marked, const std::vector<TStar> &field, const TStar &target)
{
    DrawNormal(marked, field, target);
    // Set after the stars are drawn, because they need a filled brush and the rings an empty one.
    marked.SetBrushStyle(TBrushStyle::bsClear);
    marked.SetPenColor(clGray);
    DrawRings(marked, target.Centre);
}

} // namespace

// ---- TOccultationModel --------------------------------------------------------------------

TOccultationModel::TOccultationModel(std::shared_ptr<TPixelPool> storage)
    : FStorage(storage ? std::move(storage) : std::make_shared<TPixelPool>(ScenesPerModel))
{ }

TOccultationModel::~TOccultationModel() = default;

std::shared_ptr<TPixelPool> TOccultationModel::StorageOf(
    std::unique_ptr<TOccultationModel> previous, int32_t width, int32_t height)
{
    if (!previous || previous->FWidth != width || previous->FHeight != height)
        return nullptr;
    std::shared_ptr<TPixelPool> storage = previous->FStorage;
    // Its scenes give their pixels to the pool as they go.
    previous.reset();
    return storage;
}

// Runs on a finished object, called from Make and not from a constructor: during the base
// constructor the virtual call would reach the empty Generate of this class.
void TOccultationModel::Create(TOccultationModel &model, int32_t width, int32_t height)
{
    model.FWidth = width;
    model.FHeight = height;
    model.Regenerate();
    // Set after the scenes are built; TRandomOcculted::Create then overwrites it with its own
    // value.
    model.FOccultationProbability = 1.0;
}

void TOccultationModel::Regenerate()
{
    struct TEndOfGenerate
    {
        TOccultationModel &Model;
        ~TEndOfGenerate() { Model.EndGenerate(); }
    } end { *this };
    Generate();
}

void TOccultationModel::Generate()
{ }

void TOccultationModel::HoldUntilGenerated(TBitmap &scene)
{
    const TCanvas *canvas = &scene.Canvas();
    // A canvas is listed and locked once, however often it is asked for, because ReleaseHeld
    // unlocks each entry once.
    if (std::find(FHeld.begin(), FHeld.end(), canvas) != FHeld.end())
        return;
    // Room is made before locking, so push_back cannot throw in between and leave a locked canvas
    // that FHeld does not know.
    FHeld.reserve(FHeld.size() + 1);
    canvas->Lock();
    FHeld.push_back(canvas);
}

void TOccultationModel::EndGenerate()
{
    for (const TCanvas *canvas : FHeld)
        canvas->Unlock();
    FHeld.clear();
    FReplaced.clear();
}

void TOccultationModel::Replace(std::unique_ptr<TBitmap> &scene)
{
    // Room first, so that nothing fails once the old scene has given up its pixels.
    FReplaced.reserve(ScenesPerModel);
    auto fresh = std::make_unique<TBitmap>();
    fresh->SetPixelPool(FStorage);
    HoldUntilGenerated(*fresh);
    if (scene) {
        const auto held = std::find(FHeld.begin(), FHeld.end(), &scene->Canvas());
        if (held != FHeld.end()) {
            (*held)->Unlock();
            FHeld.erase(held);
        }
        // Its pixels go to the pool now, for the new scenes to take.
        scene->SetWidth(0);
        FReplaced.push_back(std::move(scene));
    }
    scene = std::move(fresh);
}

// The returned canvas belongs to the new bitmap and is valid until the scene is replaced again.
// Its pen and brush are left at the fill colour, which callers build on.
TCanvas &TOccultationModel::FreshScene(std::unique_ptr<TBitmap> &scene, TColor color)
{
    Replace(scene);
    scene->SetHeight(FHeight);
    scene->SetWidth(FWidth);
    TCanvas &canvas = scene->Canvas();
    canvas.SetPenColor(color);
    canvas.SetBrushColor(color);
    canvas.FillRect({ 0, 0, FWidth, FHeight });
    return canvas;
}

// ---- Plain models -------------------------------------------------------------------------

void TFillModel::Generate()
{
    TOccultationModel::Generate();
    FreshScene(FNormal, clBlack);
    FreshScene(FOcculted, clWhite);
    FreshScene(FMarked, clGray);
}

void TLargeObjectModel::Generate()
{
    TOccultationModel::Generate();
    const int32_t cx = Half(FWidth);
    const int32_t cy = Half(FHeight);
    // The rectangle covers a quarter of each axis: at 1920 by 1080, cx is 960 and qx 240, so it
    // runs from 720 to 1200 across and from 405 to 675 down.
    const int32_t qx = cx >> 2;
    const int32_t qy = cy >> 2;
    const TRect object { Shift(cx, -qx), Shift(cy, -qy), Shift(cx, qx), Shift(cy, qy) };

    FreshScene(FNormal, clBlack);
    TCanvas &marked = FreshScene(FMarked, clBlack);
    marked.SetBrushColor(clGray);
    marked.FillRect(object);
    TCanvas &occulted = FreshScene(FOcculted, clBlack);
    occulted.SetBrushColor(clWhite);
    occulted.FillRect(object);
}

void TPointObjectModel::Generate()
{
    TOccultationModel::Generate();
    const TPoint centre { Half(FWidth), Half(FHeight) };

    DrawPoint(FreshScene(FNormal, clBlack), centre);
    FreshScene(FOcculted, clBlack);
    // The normal scene drawn afresh rather than copied, as the star fields do: the same picture
    // without reading a screenful of pixels.
    TCanvas &marked = DrawPoint(FreshScene(FMarked, clBlack), centre);
    marked.SetBrushColor(clGray);
    marked.SetBrushStyle(TBrushStyle::bsClear);
    marked.SetPenColor(clGray);
    DrawRings(marked, centre);
}

// ---- Star-field models --------------------------------------------------------------------

void TBrightestOcculted::Generate()
{
    TOccultationModel::Generate();
    std::vector<TStar> field;
    // The occulted scene comes first because drawing it fills field, which the other two scenes
    // need. It never receives the target.
    const TPoint centre = DrawStarField(FreshScene(FOcculted, clBlack), FWidth, FHeight, field);
    const TStar target { centre, clWhite };
    DrawNormal(FreshScene(FNormal, clBlack), field, target);
    DrawMarked(FreshScene(FMarked, clBlack), field, target);
}

// Hides the base's Create, so the Make of TRandomPossiblyOcculted also ends up here and gets the
// same probability. The assignment must follow the base call, which sets 1.0.
void TRandomOcculted::Create(TRandomOcculted &model, int32_t width, int32_t height)
{
    TOccultationModel::Create(model, width, height);
    model.FOccultationProbability = RandomOccultationProbability;
}

void TRandomOcculted::Generate()
{
    TOccultationModel::Generate();
    std::vector<TStar> field;
    const TPoint centre = DrawStarField(FreshScene(FOcculted, clBlack), FWidth, FHeight, field);
    const int32_t green = Random(TargetGreenSpread) + TargetGreenMin;
    const TStar target { centre, StarColor(green) };
    DrawNormal(FreshScene(FNormal, clBlack), field, target);
    DrawMarked(FreshScene(FMarked, clBlack), field, target);
}

void TRandomPossiblyOcculted::Generate()
{
    TRandomOcculted::Generate();
    // With the normal picture copied over it, the occulted scene still shows the target and
    // nothing vanishes. The canvas is already held since FreshScene, so the next call adds no
    // second lock.
    if (Random() < TargetKeptProbability) {
        HoldUntilGenerated(*FOcculted);
        FOcculted->Assign(*FNormal);
    }
}

// ---- Factory ------------------------------------------------------------------------------

std::unique_ptr<TOccultationModel> CreateOccultationModel(
    int32_t mode, int32_t width, int32_t height, std::unique_ptr<TOccultationModel> previous)
{
    auto storage = TOccultationModel::StorageOf(std::move(previous), width, height);
    switch (mode) {
    case 0:
        return TFillModel::Make(width, height, std::move(storage));
    case 1:
        return TLargeObjectModel::Make(width, height, std::move(storage));
    case 2:
        return TPointObjectModel::Make(width, height, std::move(storage));
    case 3:
        return TBrightestOcculted::Make(width, height, std::move(storage));
    case 4:
        return TRandomOcculted::Make(width, height, std::move(storage));
    case 5:
        return TRandomPossiblyOcculted::Make(width, height, std::move(storage));
    default:
        return nullptr;
    }
}

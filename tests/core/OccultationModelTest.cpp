/*
 * Checks the scene models against pictures drawn here without them, pixel by pixel. For the star
 * fields the random generator is seeded twice with the same number: once for the model's build,
 * once for Replay, which takes the same draws and so pins down their order as well. The later
 * tests cover the factory, degenerate sizes, the reuse of pixel memory from build to build and
 * from model to model, and the locks held while a model draws. Those on memory compare buffer
 * addresses and use the counts of LargeAllocations.
 */
#include "core/OccultationModel.h"

#include "platform/Random.h"
#include "tests/core/LargeAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Half the side of each ring's bounding square: 7 around (960, 540) gives the rectangle (953, 533,
// 967, 547).
constexpr int32_t RingRadii[] = { 7, 12, 20 };

// Reads a pixel as a 32-bit word with red in bits 16 to 23 and returns it as a TColor, which has
// red in its low byte. The top byte is dropped and so plays no part in comparisons.
TColor At(const QImage &image, int32_t x, int32_t y)
{
    const uint32_t p = reinterpret_cast<const uint32_t *>(image.constScanLine(y))[x];
    return RGBColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
}

//! Empty when the two pictures are equal, else where and how they first differ.
std::string Difference(const QImage &actual, const QImage &expected)
{
    // Must come first: the loops below index both pictures by the size of actual.
    if (actual.size() != expected.size()) {
        std::ostringstream text;
        text << "size " << actual.width() << "x" << actual.height() << " instead of "
             << expected.width() << "x" << expected.height();
        return text.str();
    }
    for (int32_t y = 0; y < actual.height(); ++y) {
        // Settles an equal row in one step. A row that differs only in the top byte of its pixels
        // goes through the loop below, finds no difference there and counts as equal.
        if (std::memcmp(
                actual.constScanLine(y), expected.constScanLine(y), size_t(actual.width()) * 4)
            == 0)
            continue;
        for (int32_t x = 0; x < actual.width(); ++x)
            if (At(actual, x, y) != At(expected, x, y)) {
                std::ostringstream text;
                text << std::hex << "pixel (" << std::dec << x << ", " << y << ") is 0x" << std::hex
                     << At(actual, x, y) << " instead of 0x" << At(expected, x, y);
                return text.str();
            }
    }
    return {};
}

//! A picture drawn independently of the models: a fill, then whatever draw adds.
QImage Picture(int32_t width, int32_t height, TColor background,
    const std::function<void(TCanvas &)> &draw = {})
{
    TBitmap bitmap;
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    bitmap.Canvas().SetBrushColor(background);
    bitmap.Canvas().FillRect({ 0, 0, width, height });
    if (draw)
        draw(bitmap.Canvas());
    // The copy owns its pixels, so it does not depend on bitmap, which ends with this function.
    return bitmap.Image().copy();
}

// The right and bottom edges are exclusive: { 959, 539, 961, 541 } fills the 2 × 2 pixels from
// (959, 539) to (960, 540).
void Block(TCanvas &canvas, TRect rect, TColor color)
{
    canvas.SetBrushColor(color);
    canvas.FillRect(rect);
}

//! The three grey rings of a marked scene, drawn over what is there.
void Rings(TCanvas &canvas, int32_t x, int32_t y)
{
    // With a clear brush only the outlines are drawn, so the point or star in the middle stays
    // visible.
    canvas.SetBrushStyle(TBrushStyle::bsClear);
    canvas.SetPenColor(clGray);
    for (const int32_t r : RingRadii)
        canvas.Ellipse(x - r, y - r, x + r, y + r);
}

struct TScenes
{
    QImage Normal, Marked, Occulted;
};

// A mismatch is reported with the first differing pixel, and as these are EXPECTs the remaining
// scenes are still compared.
void ExpectScenes(const TOccultationModel &model, const TScenes &expected)
{
    EXPECT_EQ(Difference(model.GetNormalScene()->Image(), expected.Normal), "") << "normal";
    EXPECT_EQ(Difference(model.GetMarkedScene()->Image(), expected.Marked), "") << "marked";
    EXPECT_EQ(Difference(model.GetOccultedScene()->Image(), expected.Occulted), "") << "occulted";
}

// ---- Plain models -------------------------------------------------------------------------

struct TPlainCase
{
    const char *name;
    int32_t mode, width, height;
    std::function<TScenes(int32_t width, int32_t height)> scenes;
};

TScenes FillScenes(int32_t w, int32_t h)
{
    return { Picture(w, h, clBlack), Picture(w, h, clGray), Picture(w, h, clWhite) };
}

std::function<TScenes(int32_t, int32_t)> LargeObjectScenes(TRect object)
{
    // The returned function outlives this call and therefore captures the rectangle by value. The
    // inner lambdas run before Picture returns, so references are enough for them.
    return [object](int32_t w, int32_t h) {
        return TScenes { Picture(w, h, clBlack),
            Picture(w, h, clBlack, [&](TCanvas &c) { Block(c, object, clGray); }),
            Picture(w, h, clBlack, [&](TCanvas &c) { Block(c, object, clWhite); }) };
    };
}

//! The point's black outline vanishes on the black sky: what shows is its 2 × 2 white inside.
std::function<TScenes(int32_t, int32_t)> PointScenes(int32_t cx, int32_t cy)
{
    return [cx, cy](int32_t w, int32_t h) {
        const auto point = [&](TCanvas &c) {
            Block(c, { cx - 1, cy - 1, cx + 1, cy + 1 }, clWhite);
        };
        return TScenes { Picture(w, h, clBlack, point),
            Picture(w, h, clBlack,
                [&](TCanvas &c) {
                    // The order matters little for the point, which lies inside the smallest ring,
                    // but it is the one the models follow: the rings go over a finished normal
                    // scene.
                    point(c);
                    Rings(c, cx, cy);
                }),
            Picture(w, h, clBlack) };
    };
}

// GoogleTest finds this by argument-dependent lookup and names the case in its messages instead of
// dumping the bytes of the struct.
void PrintTo(const TPlainCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlainModelTest : public testing::TestWithParam<TPlainCase>
{ };

TEST_P(PlainModelTest, BuildsItsScenesAtTheScreenSize)
{
    const TPlainCase &c = GetParam();
    const auto model = CreateOccultationModel(c.mode, c.width, c.height);
    // An ASSERT, because the lines below dereference the model.
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Width(), c.width);
    EXPECT_EQ(model->Height(), c.height);
    EXPECT_EQ(model->OccultationProbability(), 1.0);
    ExpectScenes(*model, c.scenes(c.width, c.height));
}

TEST_P(PlainModelTest, RegenerateBuildsNewBitmapsWithTheSamePictures)
{
    const TPlainCase &c = GetParam();
    const auto model = CreateOccultationModel(c.mode, c.width, c.height);
    ASSERT_NE(model, nullptr);
    // Kept only to compare addresses; these pointers are not dereferenced after Regenerate. Each
    // scene is compared with its own predecessor here, and
    // EveryRebuildHandsOutBitmapsThatWereNoneOfTheScenesBefore compares it with all three.
    const TBitmap *before[]
        = { model->GetNormalScene(), model->GetMarkedScene(), model->GetOccultedScene() };
    model->Regenerate();
    const TBitmap *after[]
        = { model->GetNormalScene(), model->GetMarkedScene(), model->GetOccultedScene() };
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(after[i], before[i]) << "scene " << i;
    ExpectScenes(*model, c.scenes(c.width, c.height));
}

// The large object reaches an eighth of each side from the centre, with both divisions truncated.
// At 1025 × 769 the centre is (512, 384) and the eighths are 128 and 96, hence { 384, 288, 640,
// 480 }, the same as at 1024 × 768. At 7 × 7 the eighth is 0, so the rectangle is empty and all
// three scenes stay black.
INSTANTIATE_TEST_SUITE_P(Models, PlainModelTest,
    testing::Values(TPlainCase { "Fill1920x1080", 0, 1920, 1080, FillScenes },
        TPlainCase { "Fill1025x769", 0, 1025, 769, FillScenes },
        TPlainCase {
            "LargeObject1920x1080", 1, 1920, 1080, LargeObjectScenes({ 720, 405, 1200, 675 }) },
        TPlainCase {
            "LargeObject1025x769", 1, 1025, 769, LargeObjectScenes({ 384, 288, 640, 480 }) },
        TPlainCase {
            "LargeObject1024x768", 1, 1024, 768, LargeObjectScenes({ 384, 288, 640, 480 }) },
        TPlainCase { "LargeObject7x7", 1, 7, 7, LargeObjectScenes({ 3, 3, 3, 3 }) },
        TPlainCase { "Point1920x1080", 2, 1920, 1080, PointScenes(960, 540) },
        TPlainCase { "Point1025x769", 2, 1025, 769, PointScenes(512, 384) },
        TPlainCase { "PointNearTheCorner", 2, 3, 3, PointScenes(1, 1) }),
    [](const testing::TestParamInfo<TPlainCase> &info) { return std::string(info.param.name); });

TEST(Models, PointAndRingsUseTheRectanglesOfTheirCentre)
{
    // Ellipse(958, 538, 962, 542) with a black pen and white brush; rings (953, 533, 967, 547),
    // (948, 528, 972, 552) and (940, 520, 980, 560) in grey over a copy of the normal scene.
    const auto model = TPointObjectModel::Make(1920, 1080);
    const QImage &normal = model->GetNormalScene()->Image();
    const QImage &marked = model->GetMarkedScene()->Image();
    EXPECT_EQ(At(normal, 959, 539), clWhite);
    EXPECT_EQ(At(normal, 960, 540), clWhite);
    EXPECT_EQ(At(normal, 958, 539), clBlack);
    EXPECT_EQ(At(normal, 961, 540), clBlack);
    for (const TRect ring : { TRect { 953, 533, 967, 547 }, TRect { 948, 528, 972, 552 },
             TRect { 940, 520, 980, 560 } }) {
        const int32_t midX = (ring.Left + ring.Right) / 2, midY = (ring.Top + ring.Bottom) / 2;
        // Since the right edge is exclusive, the first ring has its outline in columns 953 and
        // 966, while 952 and 967 are still black. The checks at the top edge also hold the line to
        // a thickness of one pixel.
        EXPECT_EQ(At(marked, ring.Left, midY), clGray);
        EXPECT_EQ(At(marked, ring.Right - 1, midY), clGray);
        EXPECT_EQ(At(marked, ring.Left - 1, midY), clBlack);
        EXPECT_EQ(At(marked, ring.Right, midY), clBlack);
        EXPECT_EQ(At(marked, midX, ring.Top), clGray);
        EXPECT_EQ(At(marked, midX, ring.Bottom - 1), clGray);
        EXPECT_EQ(At(marked, midX, ring.Top - 1), clBlack);
        EXPECT_EQ(At(marked, midX, ring.Top + 1), clBlack);
    }
    EXPECT_EQ(At(marked, 959, 539), clWhite);
}

// ---- Star-field models --------------------------------------------------------------------

struct TStar
{
    int32_t X, Y;
    TColor Color;
};

//! The draws of one build, taken in the order the models take them.
struct TDraws
{
    std::vector<TStar> Field;
    int32_t TargetX = 0, TargetY = 0;
    // Stays white in mode 3, which draws no colour for its target.
    TColor TargetColor = clWhite;
    // Drawn in mode 5 only. When true, the occulted scene is the normal one, target included.
    bool TargetKept = false;
};

// Clamps before the cast, as converting a double outside the range of uint8_t is undefined. Star
// colours do not reach the upper limit: green is at most 209, and 1.2 × 209 is 250.8.
uint8_t Channel(double value)
{
    return uint8_t(std::clamp(std::trunc(value), 0.0, 255.0));
}

// Red is drawn before blue in a statement of its own; as arguments of one call the two draws would
// have no fixed order. For green 100 a draw of 0.5 gives (0.2 + 0.8) × 100 = 100.
TColor StarColor(int32_t green)
{
    const double red = (Random() * 0.4 + 0.8) * green;
    const double blue = (Random() * 0.4 + 0.8) * green;
    return RGBColor(Channel(red), Channel(green), Channel(blue));
}

// Expects a generator seeded just as it was before the build. The order is the star count, then
// green, red, blue, x and y for each star, then the target's x and y, its colour in modes 4 and 5,
// and in mode 5 whether it stays. One draw added, dropped or moved shifts all the later ones.
TDraws Replay(int32_t mode, int32_t width, int32_t height)
{
    TDraws draws;
    const int32_t count = RandomRange(10, 100);
    for (int32_t i = 0; i < count; ++i) {
        const auto green = int32_t(std::trunc(Random() * 210));
        const TColor color = StarColor(green);
        const int32_t x = RandomRange(0, width);
        const int32_t y = RandomRange(0, height);
        draws.Field.push_back({ x, y, color });
    }
    // The third is truncated before it is doubled: at width 65 the bound is 2 × 21 = 42, not 43.
    // The upper bound is exclusive, so width 90 gives 30 to 59.
    draws.TargetX = RandomRange(width / 3, 2 * (width / 3));
    draws.TargetY = RandomRange(height / 3, 2 * (height / 3));
    // Green from 30 to 209, so that a target never comes out black, as a field star with green 0
    // does.
    if (mode >= 4)
        draws.TargetColor = StarColor(Random(180) + 30);
    if (mode == 5)
        draws.TargetKept = Random() < 0.7;
    return draws;
}

// The position is the lower right pixel of the 2 × 2 block. A star at (0, 0) therefore shows just
// that one pixel, the rest being cut off.
void Star(TCanvas &canvas, int32_t x, int32_t y, TColor color)
{
    Block(canvas, { x - 1, y - 1, x + 1, y + 1 }, color);
}

TScenes StarScenes(const TDraws &draws, int32_t w, int32_t h)
{
    const auto field = [&](TCanvas &c) {
        // Drawn in the order of the draws, since a later star covers an earlier one where they
        // overlap. The target follows after the whole field and lies on top.
        for (const TStar &s : draws.Field)
            Star(c, s.X, s.Y, s.Color);
    };
    const auto withTarget = [&](TCanvas &c) {
        field(c);
        Star(c, draws.TargetX, draws.TargetY, draws.TargetColor);
    };
    TScenes scenes { Picture(w, h, clBlack, withTarget),
        Picture(w, h, clBlack,
            [&](TCanvas &c) {
                withTarget(c);
                Rings(c, draws.TargetX, draws.TargetY);
            }),
        Picture(w, h, clBlack, field) };
    if (draws.TargetKept)
        scenes.Occulted = scenes.Normal;
    return scenes;
}

//! Red and blue from 0.8 up to, not including, 1.2 times green, fraction dropped.
bool FollowsTheStarRule(TColor color, int32_t greenMin)
{
    const int32_t red = int32_t(color & 0xFF), green = int32_t((color >> 8) & 0xFF),
                  blue = int32_t((color >> 16) & 0xFF);
    const auto channelOk = [green](int32_t c) {
        // The rule in whole numbers. Dropping the fraction lowers a channel by less than 1, so 5c
        // is above 4 × green - 5, that is at least 4 × green - 4. For green 30 this admits 24 to
        // 35: 23 gives 115, below 116, and 36 gives 180, which is not below 180. Green 0 needs its
        // own case because the upper bound would reject 0.
        return green == 0 ? c == 0 : 5 * c >= 4 * green - 4 && 5 * c < 6 * green;
    };
    return green >= greenMin && green <= 209 && channelOk(red) && channelOk(blue);
}

struct TStarCase
{
    const char *name;
    int32_t mode;
    double probability;
};

void PrintTo(const TStarCase &c, std::ostream *os)
{
    *os << c.name;
}

class StarFieldTest : public testing::TestWithParam<TStarCase>
{ };

TEST_P(StarFieldTest, DrawsInTheFixedOrderAndKeepsTheStarRules)
{
    const TStarCase &c = GetParam();
    // The target's x lies in 30 to 59 and its y in 20 to 39, so even the ring of radius 20 stays
    // inside the picture.
    constexpr int32_t w = 90, h = 60;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SetRandSeed(seed);
        const auto model = CreateOccultationModel(c.mode, w, h);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->OccultationProbability(), c.probability);
        // Takes the generator back to where the build began, so that Replay sees the same numbers.
        SetRandSeed(seed);
        const TDraws draws = Replay(c.mode, w, h);
        ExpectScenes(*model, StarScenes(draws, w, h));

        // The same rules read from the pictures alone.
        const QImage &normal = model->GetNormalScene()->Image();
        const QImage &marked = model->GetMarkedScene()->Image();
        const QImage &occulted = model->GetOccultedScene()->Image();
        // The rings alone on black serve as a mask: a grey pixel here must be grey in the marked
        // scene, and any other must equal the normal scene.
        const QImage rings
            = Picture(w, h, clBlack, [&](TCanvas &r) { Rings(r, draws.TargetX, draws.TargetY); });
        // The bounding box of the pixels in which the normal and occulted scenes differ. It starts
        // inside out, so the first difference sets all four sides, and right stays -1 if there is
        // none.
        int32_t left = w, top = h, right = -1, bottom = -1;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const TColor o = At(occulted, x, y), n = At(normal, x, y), m = At(marked, x, y);
                // Black is either sky or a star with green 0, so there is nothing to check.
                if (!draws.TargetKept && o != clBlack) {
                    ASSERT_TRUE(FollowsTheStarRule(o, 0)) << std::hex << o;
                }
                if (n != o) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
                if (At(rings, x, y) == clGray) {
                    ASSERT_EQ(m, clGray) << x << "," << y;
                } else {
                    ASSERT_EQ(m, n) << x << "," << y;
                }
            }
        // A kept target leaves no difference to measure. Nor is there one where the target covers
        // pixels of its own colour, which is why the box below may also be smaller than 2 × 2.
        if (draws.TargetKept || right < 0)
            continue;
        // The target: a 2 × 2 star in the middle third.
        EXPECT_LE(right - left, 1);
        EXPECT_LE(bottom - top, 1);
        // The right and bottom of the box are the target's drawn position, hence the same bounds
        // as in Replay.
        EXPECT_GE(right, w / 3);
        EXPECT_LT(right, 2 * (w / 3));
        EXPECT_GE(bottom, h / 3);
        EXPECT_LT(bottom, 2 * (h / 3));
        const TColor target = At(normal, right, bottom);
        if (c.mode == 3)
            EXPECT_EQ(target, clWhite);
        else
            EXPECT_TRUE(FollowsTheStarRule(target, 30)) << std::hex << target;
    }
}

TEST_P(StarFieldTest, RebuildsKeepTheDrawOrderOnRecycledStorage)
{
    // Every build has other stars, so pixels left over from the last build would show.
    const TStarCase &c = GetParam();
    constexpr int32_t w = 90, h = 60;
    const auto model = CreateOccultationModel(c.mode, w, h);
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Seeded after the model was made, so the rebuild has to take exactly the draws of a first
        // build, with none before them.
        SetRandSeed(seed);
        model->Regenerate();
        SetRandSeed(seed);
        ExpectScenes(*model, StarScenes(Replay(c.mode, w, h), w, h));
    }
}

INSTANTIATE_TEST_SUITE_P(Models, StarFieldTest,
    testing::Values(TStarCase { "BrightestOcculted", 3, 1.0 },
        TStarCase { "RandomOcculted", 4, 0.7 }, TStarCase { "RandomPossiblyOcculted", 5, 0.7 }),
    [](const testing::TestParamInfo<TStarCase> &info) { return std::string(info.param.name); });

TEST(Models, BrightestTargetAtFullHdLiesInTheMiddleThird)
{
    SetRandSeed(2024);
    const auto model = CreateOccultationModel(3, 1920, 1080);
    const QImage &normal = model->GetNormalScene()->Image();
    const QImage &occulted = model->GetOccultedScene()->Image();
    std::vector<std::pair<int32_t, int32_t>> changed;
    for (int32_t y = 0; y < 1080; ++y) {
        if (std::memcmp(normal.constScanLine(y), occulted.constScanLine(y), 1920 * 4) == 0)
            continue;
        for (int32_t x = 0; x < 1920; ++x)
            if (At(normal, x, y) != At(occulted, x, y)) {
                EXPECT_EQ(At(normal, x, y), clWhite);
                changed.push_back({ x, y });
            }
    }
    // Exactly four pixels change whatever lies beneath: a field star's green is at most 209, so no
    // pixel under the target is white already.
    ASSERT_EQ(changed.size(), 4u);
    // The pixels were collected row by row from the left, so the last one is the target's position
    // and the first is one up and one to the left.
    const auto [tx, ty] = changed.back();
    EXPECT_GE(tx, 640);
    EXPECT_LE(tx, 1279);
    EXPECT_GE(ty, 360);
    EXPECT_LE(ty, 719);
    EXPECT_EQ(changed.front(), std::make_pair(tx - 1, ty - 1));
}

TEST(Models, PossiblyOccultedKeepsTheTargetInAboutSevenBuildsOfTen)
{
    SetRandSeed(70);
    const auto model = TRandomPossiblyOcculted::Make(64, 48);
    int kept = 0;
    for (int i = 0; i < 100; ++i) {
        model->Regenerate();
        if (model->GetOccultedScene()->Image() == model->GetNormalScene()->Image())
            ++kept;
    }
    // With a chance of 0.7 the standard deviation over 100 builds is about 4.6, so the limits lie
    // some three deviations from 70. The fixed seed makes the result repeatable.
    EXPECT_GE(kept, 55);
    EXPECT_LE(kept, 85);
}

TEST(Models, TargetOnATinyScreenSitsAtTheOrigin)
{
    // Below three pixels a third is 0, and the target's centre is 0 on that axis.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SetRandSeed(seed);
        const auto model = TBrightestOcculted::Make(2, 2);
        const QImage &normal = model->GetNormalScene()->Image();
        // The block around (0, 0) reaches from -1 to 0 on both axes, so only this pixel is white.
        // The others hold sky or a field star, and neither can be white.
        EXPECT_EQ(At(normal, 0, 0), clWhite);
        EXPECT_NE(At(normal, 1, 1), clWhite);
        EXPECT_NE(At(normal, 1, 0), clWhite);
    }
}

// ---- Factory and sizes --------------------------------------------------------------------

TEST(Models, FactoryMakesTheModelOfEachDisplayMode)
{
    struct TCase
    {
        int32_t mode;
        std::function<bool(const TOccultationModel *)> isClass;
        double probability;
    };
    const TCase cases[] = {
        { 0, [](auto m) { return dynamic_cast<const TFillModel *>(m) != nullptr; }, 1.0 },
        { 1, [](auto m) { return dynamic_cast<const TLargeObjectModel *>(m) != nullptr; }, 1.0 },
        { 2, [](auto m) { return dynamic_cast<const TPointObjectModel *>(m) != nullptr; }, 1.0 },
        { 3, [](auto m) { return dynamic_cast<const TBrightestOcculted *>(m) != nullptr; }, 1.0 },
        { 4,
            [](auto m) {
                // A TRandomPossiblyOcculted must not pass as the model of mode 4, even where the
                // first cast accepts it.
                return dynamic_cast<const TRandomOcculted *>(m) != nullptr
                    && dynamic_cast<const TRandomPossiblyOcculted *>(m) == nullptr;
            },
            0.7 },
        { 5, [](auto m) { return dynamic_cast<const TRandomPossiblyOcculted *>(m) != nullptr; },
            0.7 },
    };
    for (const TCase &c : cases) {
        const auto model = CreateOccultationModel(c.mode, 40, 30);
        ASSERT_NE(model, nullptr) << c.mode;
        EXPECT_TRUE(c.isClass(model.get())) << c.mode;
        EXPECT_EQ(model->OccultationProbability(), c.probability) << c.mode;
    }
    // Modes just outside 0 to 5 and the extremes of the type yield no model.
    for (const int32_t mode : { 6, -1, INT32_MIN, INT32_MAX })
        EXPECT_EQ(CreateOccultationModel(mode, 40, 30), nullptr) << mode;
}

TEST(Models, EverySceneHasTheModelSizeEvenForDegenerateScreens)
{
    struct TSize
    {
        int32_t width, height;
    };
    for (const TSize size : { TSize { 0, 0 }, TSize { 1, 1 }, TSize { 2, 5 }, TSize { -4, -3 } })
        for (int32_t mode = 0; mode <= 5; ++mode) {
            const auto model = CreateOccultationModel(mode, size.width, size.height);
            ASSERT_NE(model, nullptr);
            model->Regenerate();
            // The model reports the size it was given, negative or not, while its bitmaps stop at
            // 0: for -4 × -3 the width is -4 and each scene is 0 × 0.
            EXPECT_EQ(model->Width(), size.width);
            for (const TBitmap *scene :
                { model->GetNormalScene(), model->GetMarkedScene(), model->GetOccultedScene() }) {
                ASSERT_NE(scene, nullptr);
                EXPECT_EQ(scene->Width(), std::max(size.width, 0)) << mode;
                EXPECT_EQ(scene->Height(), std::max(size.height, 0)) << mode;
            }
        }
}

// ---- Rebuilding on recycled storage --------------------------------------------------------

std::vector<const TBitmap *> ScenesOf(const TOccultationModel &model)
{
    return { model.GetNormalScene(), model.GetMarkedScene(), model.GetOccultedScene() };
}

// Identifies pixel memory by address. constBits is used because bits would detach a shared image
// and return the address of a fresh copy. Scenes that share their pixels count once, so the set
// may hold fewer than three.
std::set<const uchar *> StorageOf(const TOccultationModel &model)
{
    std::set<const uchar *> storage;
    for (const TBitmap *scene : ScenesOf(model))
        storage.insert(scene->Image().constBits());
    return storage;
}

TEST(Models, EveryRebuildHandsOutBitmapsThatWereNoneOfTheScenesBefore)
{
    for (int32_t mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        SetRandSeed(uint32_t(mode) + 1);
        const auto model = CreateOccultationModel(mode, 64, 48);
        std::set<const uchar *> storage = StorageOf(*model);
        for (int build = 0; build < 10; ++build) {
            const std::vector<const TBitmap *> before = ScenesOf(*model);
            model->Regenerate();
            const std::vector<const TBitmap *> after = ScenesOf(*model);
            for (const TBitmap *scene : after) {
                // The bitmap objects must be new in every build, in whichever role they served
                // before, although their pixel memory is reused. The next line makes sure that no
                // object serves as two scenes at once.
                EXPECT_EQ(std::count(before.begin(), before.end(), scene), 0);
                EXPECT_EQ(std::count(after.begin(), after.end(), scene), 1);
                EXPECT_EQ(scene->Width(), 64);
                EXPECT_EQ(scene->Height(), 48);
            }
            const std::set<const uchar *> now = StorageOf(*model);
            storage.insert(now.begin(), now.end());
        }
        // The pixels stay in the same three blocks of memory.
        EXPECT_LE(storage.size(), 3u);
    }
}

TEST(Models, RebuildsOnTheTrialThreadAllocateNoSceneStorage)
{
    if (!LargeAllocations::Counted())
        GTEST_SKIP() << "allocations are not counted in a sanitizer build";
    constexpr int32_t w = 320, h = 240;
    for (int32_t mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        SetRandSeed(7);
        // Made on this thread and rebuilt on another, as a run does.
        const auto model = CreateOccultationModel(mode, w, h);
        // Counting begins after the model has its memory. The threshold is one whole scene at four
        // bytes a pixel, 320 × 240 × 4 = 307200 bytes, so smaller allocations do not disturb the
        // count.
        LargeAllocations::Start(size_t(w) * h * 4);
        std::thread([&] {
            for (int build = 0; build < 20; ++build)
                model->Regenerate();
        }).join();
        EXPECT_EQ(LargeAllocations::Count(), 0u);
    }
}

TEST(Models, TheNextRunsModelTakesOverTheStorageOfTheEndedOne)
{
    struct TCase
    {
        int32_t previousMode, mode, width, height;
        // Scene-sized allocations expected while the second model is made: none if it can take
        // over the memory, otherwise one for each scene.
        size_t allocations;
    };
    const TCase cases[] = {
        { 0, 0, 320, 240, 0 },
        { 5, 2, 320, 240, 0 },
        { 2, 5, 320, 240, 0 },
        // Storage of another size is of no use.
        { 0, 0, 320, 200, 3 },
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.previousMode) + " to " + std::to_string(c.mode) + " at "
            + std::to_string(c.width) + "x" + std::to_string(c.height));
        SetRandSeed(11);
        auto previous = CreateOccultationModel(c.previousMode, 320, 240);
        previous->Regenerate();
        // Noted now, because previous is given away below and cannot be asked afterwards.
        const std::set<const uchar *> storage = StorageOf(*previous);
        LargeAllocations::Start(size_t(c.width) * c.height * 4);
        SetRandSeed(12);
        const auto model = CreateOccultationModel(c.mode, c.width, c.height, std::move(previous));
        // Read at once, before the fresh model further down allocates scenes of its own.
        const size_t allocations = LargeAllocations::Count();
        // In a sanitizer build the count stays 0, which would fail the case that expects 3.
        if (LargeAllocations::Counted()) {
            EXPECT_EQ(allocations, c.allocations);
        }
        // Mode 5 keeps a spare besides its scenes when its occulted scene shares the normal one's.
        if (c.allocations == 0 && c.previousMode != 5) {
            for (const uchar *bits : StorageOf(*model))
                EXPECT_EQ(storage.count(bits), 1u) << "storage not of the previous model";
        }
        // The same pictures as a model made from nothing.
        SetRandSeed(12);
        const auto fresh = CreateOccultationModel(c.mode, c.width, c.height);
        ExpectScenes(*model,
            { fresh->GetNormalScene()->Image(), fresh->GetMarkedScene()->Image(),
                fresh->GetOccultedScene()->Image() });
    }
}

// ---- Locking while scenes are drawn -------------------------------------------------------

bool LockableElsewhere(const TBitmap *scene)
{
    // The attempt comes from a second thread because the question is whether the lock keeps others
    // out, which the thread holding it cannot find out by trying. The join comes before the result
    // is read and before the captured local goes out of scope.
    bool locked = false;
    std::thread other([&] {
        locked = scene->Canvas().TryLock();
        if (locked)
            scene->Canvas().Unlock();
    });
    other.join();
    return locked;
}

//! Looks, at the end of a model's Generate, whether another thread could take the scenes.
template<class TModel> class TLockProbe : public TModelClass<TLockProbe<TModel>, TModel>
{
    friend TModelClass<TLockProbe, TModel>;

public:
    // One entry for each scene from the latest Generate, in the order normal, marked, occulted;
    // true means that another thread got the lock.
    std::vector<bool> FreeWhileGenerating;

protected:
    using TModelClass<TLockProbe, TModel>::TModelClass;
    void Generate() override
    {
        // The model draws first, so the probe meets finished scenes while Generate has still not
        // returned.
        TModel::Generate();
        // Generate runs again at every rebuild; without this the list would grow beyond three
        // entries.
        FreeWhileGenerating.clear();
        for (const TBitmap *scene :
            { this->GetNormalScene(), this->GetMarkedScene(), this->GetOccultedScene() })
            FreeWhileGenerating.push_back(LockableElsewhere(scene));
    }
};

template<class TModel> void ExpectScenesHeldOnlyWhileGenerating()
{
    SetRandSeed(1);
    const auto model = TLockProbe<TModel>::Make(32, 24);
    for (int build = 0; build < 10; ++build) {
        // Make has already generated once, so the first round checks the first build and the later
        // ones check rebuilds.
        EXPECT_EQ(model->FreeWhileGenerating, std::vector<bool>(3, false));
        for (const TBitmap *scene :
            { model->GetNormalScene(), model->GetMarkedScene(), model->GetOccultedScene() })
            EXPECT_TRUE(LockableElsewhere(scene));
        model->Regenerate();
    }
}

// The three stand for a plain fill, a marked scene drawn over a copy of the normal one, and an
// occulted scene that may share the normal one's pixels.
TEST(Models, ScenesAreLockedToTheDrawingThreadUntilGenerateEnds)
{
    ExpectScenesHeldOnlyWhileGenerating<TFillModel>();
    ExpectScenesHeldOnlyWhileGenerating<TPointObjectModel>();
    ExpectScenesHeldOnlyWhileGenerating<TRandomPossiblyOcculted>();
}

} // namespace

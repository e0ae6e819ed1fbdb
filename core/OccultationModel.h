#pragma once
// The scene models: each builds the normal, marked and occulted pictures of the sky for one
// display mode, at the screen's size.

#include "platform/Graphics.h"

#include <cstdint>
#include <memory>
#include <vector>

//! The base of the six models. A model is made only by the Make of its class, which builds its
//! scenes with that class's Generate.
class TOccultationModel
{
public:
    virtual ~TOccultationModel();
    TOccultationModel(const TOccultationModel &) = delete;
    TOccultationModel &operator=(const TOccultationModel &) = delete;

    //! The model's own bitmaps; Regenerate replaces them, so fetch them anew after it.
    TBitmap *GetNormalScene() const { return FNormal.get(); }
    TBitmap *GetMarkedScene() const { return FMarked.get(); }
    TBitmap *GetOccultedScene() const { return FOcculted.get(); }

    //! Builds all three scenes anew with the Generate of the model's class.
    void Regenerate();

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    double OccultationProbability() const { return FOccultationProbability; }

protected:
    TOccultationModel() = default;

    //! Stores the size, builds the scenes, then sets the probability to 1.0.
    static void Create(TOccultationModel &model, int32_t width, int32_t height);

    //! Rebuilds the scenes; does nothing here. Every override runs the one it replaces first.
    virtual void Generate();

    //! Replaces a scene by a new bitmap of the model's size filled with color.
    TCanvas &FreshScene(std::unique_ptr<TBitmap> &scene, TColor color);
    //! Replaces a scene by a new bitmap that is a copy of source.
    TCanvas &CopiedScene(std::unique_ptr<TBitmap> &scene, const TBitmap &source);
    //! Keeps a scene's canvas locked to this thread until Generate ends.
    void HoldUntilGenerated(TBitmap &scene);

    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::unique_ptr<TBitmap> FNormal;
    std::unique_ptr<TBitmap> FOcculted;
    std::unique_ptr<TBitmap> FMarked;
    double FOccultationProbability = 0.0;

private:
    void Replace(std::unique_ptr<TBitmap> &scene);
    void ReleaseHeld();

    std::vector<const TCanvas *> FHeld;
};

//! Display mode 0: the whole screen turns white while an occultation lasts.
class TFillModel : public TOccultationModel
{
public:
    static std::unique_ptr<TFillModel> Make(int32_t width, int32_t height);

protected:
    TFillModel() = default;
    void Generate() override;
};

//! Display mode 1: a central rectangle lights up white while an occultation lasts.
class TLargeObjectModel : public TOccultationModel
{
public:
    static std::unique_ptr<TLargeObjectModel> Make(int32_t width, int32_t height);

protected:
    TLargeObjectModel() = default;
    void Generate() override;
};

//! Display mode 2: a white point at the centre vanishes while an occultation lasts.
class TPointObjectModel : public TOccultationModel
{
public:
    static std::unique_ptr<TPointObjectModel> Make(int32_t width, int32_t height);

protected:
    TPointObjectModel() = default;
    void Generate() override;
};

//! Display mode 3: a star field whose white target star is hidden while an occultation lasts.
class TBrightestOcculted : public TOccultationModel
{
public:
    static std::unique_ptr<TBrightestOcculted> Make(int32_t width, int32_t height);

protected:
    TBrightestOcculted() = default;
    void Generate() override;
};

//! Display mode 4: a star field whose target star looks like a field star; seven trials in ten
//! have an occultation.
class TRandomOcculted : public TOccultationModel
{
public:
    static std::unique_ptr<TRandomOcculted> Make(int32_t width, int32_t height);

protected:
    TRandomOcculted() = default;
    //! The base Create, then the probability 0.7.
    static void Create(TRandomOcculted &model, int32_t width, int32_t height);
    void Generate() override;
};

//! Display mode 5: as mode 4, but at seven rebuilds in ten the occulted scene keeps the target.
class TRandomPossiblyOcculted : public TRandomOcculted
{
public:
    static std::unique_ptr<TRandomPossiblyOcculted> Make(int32_t width, int32_t height);

protected:
    TRandomPossiblyOcculted() = default;
    void Generate() override;
};

//! The model of a display mode (0 to 5) at the given size; null for any other mode.
std::unique_ptr<TOccultationModel> CreateOccultationModel(
    int32_t mode, int32_t width, int32_t height);

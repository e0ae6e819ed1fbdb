#pragma once
// The scene models: each builds the normal, marked and occulted pictures of the sky for one
// display mode, at the screen's size.

#include "platform/Graphics.h"

#include <cstdint>
#include <memory>
#include <vector>

//! The base of the six models. A model is made only by the Make of its class, which builds its
//! scenes with that class's Generate.
//!
//! The scenes' pixel storage is recycled: a scene that Generate replaces gives its storage to the
//! model's pool, and the new scenes take theirs from there, so that rebuilding allocates nothing
//! once the model is built. The bitmap objects are new at every Generate all the same.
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

    //! The storage that a model of the given size can take over from previous, a model that is
    //! no longer used: its pool, holding its scenes' pixels once previous is released. Null when
    //! there is no previous model or its size differs.
    static std::shared_ptr<TPixelPool> StorageOf(
        std::unique_ptr<TOccultationModel> previous, int32_t width, int32_t height);

protected:
    //! storage: the pool to recycle scene storage through, or null for a pool of the model's own.
    explicit TOccultationModel(std::shared_ptr<TPixelPool> storage);

    //! Stores the size, builds the scenes, then sets the probability to 1.0.
    static void Create(TOccultationModel &model, int32_t width, int32_t height);

    //! Rebuilds the scenes; does nothing here. Every override runs the one it replaces first.
    virtual void Generate();

    //! Replaces a scene by a new bitmap of the model's size filled with color.
    TCanvas &FreshScene(std::unique_ptr<TBitmap> &scene, TColor color);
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
    //! The end of Regenerate: unlocks the scenes and releases the replaced bitmaps.
    void EndGenerate();

    std::vector<const TCanvas *> FHeld;
    std::shared_ptr<TPixelPool> FStorage;
    // Replaced scenes, emptied, live until Generate ends, so that no new scene is made where one
    // of them was.
    std::vector<std::unique_ptr<TBitmap>> FReplaced;
};

//! The Make of a model class TModel, whose base is TBase: every model class derives from its own
//! TModelClass and makes it a friend, so that only Make builds it.
template<class TModel, class TBase = TOccultationModel> class TModelClass : public TBase
{
public:
    //! A new model of class TModel, its scenes built by TModel's Generate; storage as for the
    //! constructor of TOccultationModel.
    static std::unique_ptr<TModel> Make(
        int32_t width, int32_t height, std::shared_ptr<TPixelPool> storage = nullptr)
    {
        std::unique_ptr<TModel> model(new TModel(std::move(storage)));
        TModel::Create(*model, width, height);
        return model;
    }

protected:
    using TBase::TBase;
};

//! Display mode 0: the whole screen turns white while an occultation lasts.
class TFillModel : public TModelClass<TFillModel>
{
    friend TModelClass;

protected:
    using TModelClass::TModelClass;
    void Generate() override;
};

//! Display mode 1: a central rectangle lights up white while an occultation lasts.
class TLargeObjectModel : public TModelClass<TLargeObjectModel>
{
    friend TModelClass;

protected:
    using TModelClass::TModelClass;
    void Generate() override;
};

//! Display mode 2: a white point at the centre vanishes while an occultation lasts.
class TPointObjectModel : public TModelClass<TPointObjectModel>
{
    friend TModelClass;

protected:
    using TModelClass::TModelClass;
    void Generate() override;
};

//! Display mode 3: a star field whose white target star is hidden while an occultation lasts.
class TBrightestOcculted : public TModelClass<TBrightestOcculted>
{
    friend TModelClass;

protected:
    using TModelClass::TModelClass;
    void Generate() override;
};

//! Display mode 4: a star field whose target star looks like a field star; seven trials in ten
//! have an occultation.
class TRandomOcculted : public TModelClass<TRandomOcculted>
{
    friend TModelClass;

protected:
    using TModelClass::TModelClass;
    //! The base Create, then the probability 0.7.
    static void Create(TRandomOcculted &model, int32_t width, int32_t height);
    void Generate() override;
};

//! Display mode 5: as mode 4, but at seven rebuilds in ten the occulted scene keeps the target.
class TRandomPossiblyOcculted : public TModelClass<TRandomPossiblyOcculted, TRandomOcculted>
{
    friend TModelClass;

protected:
    using TModelClass::TModelClass;
    void Generate() override;
};

//! The model of a display mode (0 to 5) at the given size; null for any other mode. previous, a
//! model that is no longer used (the ended run's), is released, and its scenes' storage goes to
//! the new model where the sizes agree.
std::unique_ptr<TOccultationModel> CreateOccultationModel(int32_t mode, int32_t width,
    int32_t height, std::unique_ptr<TOccultationModel> previous = nullptr);

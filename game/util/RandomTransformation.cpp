/*
 * Draws random numbers for up to three blocks (move, rotate, scale) and writes the results to the
 * object's transform when the component is enabled. One helper takes three draws per block from
 * the runtime's shared generator, so a block that is switched off uses up no draws, and switching
 * it on shifts the numbers later users of the generator get. A block writes either the bare draw
 * or the draw added to the transform's current value, so the additive form piles up when the
 * object is enabled again.
 */
#include "game/util/RandomTransformation.h"

#include "engine/assets/Registry.h"

namespace game {

namespace {
np::Vec3 Draw(np::Random& random, const np::FloatPair& x, const np::FloatPair& y, const np::FloatPair& z) {
    // Separate statements: the draws must happen in x, y, z order.
    float dx = random.Range(x.first, x.second);
    float dy = random.Range(y.first, y.second);
    float dz = random.Range(z.first, z.second);
    return {dx, dy, dz};
}
} // namespace

void RandomTransformation::OnEnabled() {
    np::Random& random = Object().GetRuntime().random;
    np::Transform& t = GetTransform();
    if (randomMove) {
        np::Vec3 offset = Draw(random, xRange, yRange, zRange);
        np::Vec3 base(0);
        // Read in the same space it is written to below. At local (1, 0, 0) with a drawn offset of
        // (0.5, 0, 0) the object lands at local (1.5, 0, 0); without the additive flag it lands at
        // (0.5, 0, 0).
        if (isAdditionalMove) base = isLocalMove ? t.LocalPosition() : t.Position();
        if (isLocalMove)
            t.SetLocalPosition(base + offset);
        else
            t.SetPosition(base + offset);
    }
    if (randomRotate) {
        np::Vec3 angles = Draw(random, xRotateRange, yRotateRange, zRotateRange);
        np::Vec3 base(0);
        if (isAdditionalRotate) base = isLocalRotate ? t.LocalEulerAngles() : t.EulerAngles();
        if (isLocalRotate)
            t.SetLocalEulerAngles(base + angles);
        else
            t.SetEulerAngles(base + angles);
    }
    if (randomScale) {
        np::Vec3 scale = Draw(random, xScaleRange, yScaleRange, zScaleRange);
        // A sum, not a product: a current scale of 1 and a draw of 1 give 2.
        np::Vec3 base = isAdditionalScale ? t.LocalScale() : np::Vec3(0);
        t.SetLocalScale(base + scale);
    }
}

void RandomTransformation::Register(np::ComponentRegistry& r) {
    r.Component<RandomTransformation>("RandomTransformation")
        .Field("randomMove", &RandomTransformation::randomMove)
        .Field("isAdditionalMove", &RandomTransformation::isAdditionalMove)
        .Field("isLocalMove", &RandomTransformation::isLocalMove)
        .Field("xRange", &RandomTransformation::xRange)
        .Field("yRange", &RandomTransformation::yRange)
        .Field("zRange", &RandomTransformation::zRange)
        .Field("randomRotate", &RandomTransformation::randomRotate)
        .Field("isAdditionalRotate", &RandomTransformation::isAdditionalRotate)
        .Field("isLocalRotate", &RandomTransformation::isLocalRotate)
        .Field("xRotateRange", &RandomTransformation::xRotateRange)
        .Field("yRotateRange", &RandomTransformation::yRotateRange)
        .Field("zRotateRange", &RandomTransformation::zRotateRange)
        .Field("randomScale", &RandomTransformation::randomScale)
        .Field("isAdditionalScale", &RandomTransformation::isAdditionalScale)
        .Field("xScaleRange", &RandomTransformation::xScaleRange)
        .Field("yScaleRange", &RandomTransformation::yScaleRange)
        .Field("zScaleRange", &RandomTransformation::zScaleRange);
}

} // namespace game

#pragma once
// numpaths UI: screen-space panels, labels, images and buttons drawn over the world.
//
// Elements are components on scene objects, so panels are shown and hidden with the objects' active
// flags and built from scene files like everything else. The layout is made for a 1080 x 1920 screen
// and scaled to the real one; the hierarchy order is the drawing order. The UISystem draws them through
// a Canvas, answers the input's UI hit test and turns presses into button clicks.
//
//   ScreenRect     anchors, pivot, anchored position and size against the parent    ScreenRect.h
//   TextLabel      a line of text: colour, size, bold, alignment                      TextLabel.h
//   UIImage        a sprite or a plain box: colour, corner radius, fill amount        UIImage.h
//   Button         interactable, bound clicks, pressed and disabled tints             Button.h
//   FadingGroup    an alpha over everything beneath, whether it takes hits            FadingGroup.h
//   UISystem       layout, drawing, hit test, clicks                                  UISystem.h
#include "engine/ui/Button.h"
#include "engine/ui/FadingGroup.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISystem.h"

namespace np {
class ComponentRegistry;
// Makes the UI elements loadable from scene files.
void RegisterUIComponents(ComponentRegistry& registry);
} // namespace np

// The UI elements' drawing and the UISystem: layout, the drawing pass, the hit test and clicks.
//
// Both the drawing pass and the hit test walk the loaded scenes' root objects in creation order and
// each object's children in child order, the order a designer sees in the tree. Layout is recomputed
// on every walk, from the screen down, so there is no cached rect to go stale when an element moves,
// a panel is re-parented or the window is resized.
#include "engine/ui/UI.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprites.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace np {

namespace {
float Clamped01(float v) {
    return v >= 0 ? std::min(v, 1.0f) : 0.0f; // NaN fails the comparison and reads as 0
}
} // namespace

// ---- Graphics ---------------------------------------------------------------------------------------

void TextLabel::Draw(Canvas& canvas, const Rect& rect, const UIDrawContext& context) const {
    const std::string& shown = shownText.empty() ? text : shownText;
    if (shown.empty()) return;
    TextStyle style;
    style.size = fontSize * context.scale;
    if (!(style.size > 0)) return;
    if (context.magnified != 1 && context.magnified > 0) style.restSize = style.size / context.magnified;
    style.bold = bold;
    style.align = align;
    style.color = Tinted(color, context.tint);
    float x = rect.Center().x;
    if (align == TextAlign::Left) x = rect.x;
    if (align == TextAlign::Right) x = rect.x + rect.width;
    const std::vector<std::string> lines =
        wrap ? WrapLines(shown, canvas, style, rect.width) : std::vector{shown};
    // The anchor is the baseline; a third of the size below the middle centres digits and capitals. The
    // lines stand as a block about the middle.
    const float step = LINE_SPACING * style.size;
    float y = rect.Center().y - 0.35f * style.size + 0.5f * step * float(lines.size() - 1);
    for (const std::string& line : lines) {
        canvas.DrawText(line, {x, y}, style);
        y -= step;
    }
}

std::vector<std::string> TextLabel::WrapLines(const std::string& text, Canvas& canvas, const TextStyle& style,
                                              float width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        const std::string longer = line.empty() ? word : line + " " + word;
        // A word wider than the whole line keeps a line of its own rather than being cut.
        if (!line.empty() && canvas.MeasureText(longer, style).x > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

void UIImage::SetFillAmount(float amount) {
    fillAmount = Clamped01(amount);
}

void UIImage::Draw(Canvas& canvas, const Rect& rect, const UIDrawContext& context) const {
    const float fill = Clamped01(fillAmount);
    if (fill <= 0) return;
    const Color tint = Tinted(color, context.tint);
    Rect shown = rect;
    shown.width *= fill;
    if (sprite && context.sprites && *context.sprites) {
        // A sprite is cut rather than squeezed, so a filling bar keeps its artwork in place.
        if (fill < 1) canvas.PushClip(shown);
        const bool drawn = (*context.sprites)(canvas, sprite.name, rect, tint, rotation);
        if (!drawn) canvas.FillRoundedRect(shown, cornerRadius * context.scale, tint);
        if (fill < 1) canvas.PopClip();
        return;
    }
    canvas.FillRoundedRect(shown, cornerRadius * context.scale, tint);
}

void FadingGroup::SetAlpha(float value) {
    alpha = Clamped01(value);
}

float FadingGroup::EffectiveAlpha() const {
    return Clamped01(alpha);
}

void Button::Click() {
    // A handler may add or remove clicks (or load a scene); walk the lists as they were.
    const std::vector<std::function<void()>> calls = codeClicks_;
    onClick.Invoke();
    for (const auto& call : calls)
        if (call) call();
}

Color Button::StateTint(bool pressed) const {
    if (!interactable) return disabledTint;
    if (pressed) return pressedTint;
    return Color::White();
}

// ---- UISystem -----------------------------------------------------------------------------------------

UISystem::UISystem(Runtime& runtime) : runtime_(&runtime) {
    InstallHitTest();
}

UISystem& AddUI(Runtime& runtime) {
    if (!runtime.GetSystem<Input>()) runtime.AddSystem<Input>();
    UISystem& ui = runtime.AddSystem<UISystem>(runtime);
    ui.SetSpriteDrawer([](Canvas& canvas, std::string_view name, const Rect& rect, Color tint, float angle) {
        const SpriteDef* sprite = SpriteLibrary::Shared().Find(std::string(name));
        if (!sprite) return false;
        DrawSprite(canvas, sprite, rect, tint, angle);
        return true;
    });
    RenderSystem::Of(runtime).AddOverlay([&ui](Canvas& canvas) { ui.Draw(canvas); });
    return ui;
}

float UISystem::LayoutScale(Vec2 safeSize) {
    // The short side stands for the reference width and the long side for its height, so a phone turned
    // on its side keeps its buttons the size of a finger instead of shrinking them to fit 1920 across
    // the short side.
    const float shortSide = std::min(safeSize.x, safeSize.y), longSide = std::max(safeSize.x, safeSize.y);
    const float scale = std::min(shortSide / REFERENCE_WIDTH, longSide / REFERENCE_HEIGHT);
    return scale > 0 ? scale : 0.0f;
}

Rect UISystem::SafeRect(Vec2 screenSize, const SafeAreaInsets& insets) {
    auto inset = [](float v) { return v > 0 ? v : 0.0f; }; // NaN fails the comparison and reads as 0
    const float width = std::max(screenSize.x, 0.0f), height = std::max(screenSize.y, 0.0f);
    const float left = std::min(inset(insets.left), width), bottom = std::min(inset(insets.bottom), height);
    return {left, bottom, std::max(0.0f, width - left - inset(insets.right)),
            std::max(0.0f, height - bottom - inset(insets.top))};
}

UIArea UISystem::ScreenArea(Vec2 screenSize, const SafeAreaInsets& insets) {
    const Rect safe = SafeRect(screenSize, insets);
    return {safe,
            {0, 0, screenSize.x, screenSize.y},
            LayoutScale({safe.width, safe.height}),
            safe.width > safe.height};
}

namespace {

// A scale factor as designer data or a tween may leave it: negative or not a number draws nothing
// strange, only nothing or the element as laid out.
float ScaleFactor(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 100.0f) : 1.0f;
}

Rect ScaledAbout(const Rect& r, Vec2 pivot, float sx, float sy) {
    const Vec2 at{r.x + pivot.x * r.width, r.y + pivot.y * r.height};
    return {at.x - pivot.x * r.width * sx, at.y - pivot.y * r.height * sy, r.width * sx, r.height * sy};
}

UIArea Scaled(const UIArea& area, Vec2 pivot, float sx, float sy, bool coverFollows) {
    if (sx == 1 && sy == 1) return area;
    UIArea out = area;
    out.content = ScaledAbout(area.content, pivot, sx, sy);
    if (coverFollows) out.cover = out.content;
    out.scale = area.scale * std::min(sx, sy);
    out.magnified = area.magnified * std::min(sx, sy);
    return out;
}

} // namespace

UIArea UISystem::Place(const SceneObject& object, const UIArea& parent) {
    const ScreenRect* r = object.GetComponent<ScreenRect>();
    UIArea area = parent;
    Vec2 pivot{0.5f, 0.5f};
    bool coverFollows = false;
    if (r) {
        area.content = r->Place(parent.content, parent.scale, parent.wide);
        coverFollows = !r->CoversParent();
        area.cover = coverFollows ? area.content : parent.cover;
        pivot = parent.wide && r->hasWide ? r->wide.pivot : r->pivot;
    }
    const Vec3& s = object.GetTransform().LocalScale();
    return Scaled(area, pivot, ScaleFactor(s.x), ScaleFactor(s.y), coverFollows);
}

UIArea UISystem::AreaOf(const SceneObject& object, Vec2 screenSize, const SafeAreaInsets& insets) {
    std::vector<const SceneObject*> chain;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) chain.push_back(&t->Object());
    UIArea area = ScreenArea(screenSize, insets);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) area = Place(**it, area);
    return area;
}

Rect UISystem::LayoutOf(const SceneObject& object, Vec2 screenSize, const SafeAreaInsets& insets) {
    return AreaOf(object, screenSize, insets).content;
}

Rect UISystem::CoverOf(const SceneObject& object, Vec2 screenSize, const SafeAreaInsets& insets) {
    return AreaOf(object, screenSize, insets).cover;
}

Input* UISystem::GetInput() const {
    return runtime_->GetSystem<Input>();
}

void UISystem::InstallHitTest() {
    Input* input = GetInput();
    if (!input || input == hitTestInstalledOn_) return;
    input->SetUIHitTest([this](Vec2 point) { return IsOverUI(point); });
    hitTestInstalledOn_ = input;
}

Vec2 UISystem::ScreenSize() const {
    const Input* input = GetInput();
    return input ? input->ScreenSize() : Vec2{REFERENCE_WIDTH, REFERENCE_HEIGHT};
}

SafeAreaInsets UISystem::Insets() const {
    const Input* input = GetInput();
    return input ? input->SafeArea() : SafeAreaInsets{};
}

std::vector<SceneObject*> UISystem::Roots() const {
    std::vector<SceneObject*> roots = runtime_->RootObjects(runtime_->ActiveScene());
    for (SceneObject* o : runtime_->RootObjects(runtime_->KeptScene())) roots.push_back(o);
    return roots;
}

void UISystem::Draw(Canvas& canvas) const {
    const UIArea screen = ScreenArea(canvas.Size(), Insets());
    for (const SceneObject* root : Roots()) DrawTree(canvas, *root, screen);
}

void UISystem::Render() {
    if (canvas_) Draw(*canvas_);
}

void UISystem::DrawTree(Canvas& canvas, const SceneObject& object, const UIArea& parent) const {
    if (!object.ActiveInHierarchy() || object.IsDestroyRequested()) return;
    UIArea area = Place(object, parent);
    const Button* button = object.GetComponent<Button>();
    const bool live = button && button->IsActiveAndEnabled();
    const bool pressed = live && button->interactable && IsPressed(*button);
    if (pressed) {
        const float k = ScaleFactor(button->pressedScale);
        area = Scaled(area, {0.5f, 0.5f}, k, k, true);
    }

    const FadingGroup* group = object.GetComponent<FadingGroup>();
    const bool fades = group && group->IsActiveAndEnabled();
    if (fades) {
        const float alpha = group->EffectiveAlpha();
        if (alpha <= 0) return; // nothing beneath can show
        canvas.PushAlpha(alpha);
    }

    UIDrawContext context;
    context.scale = area.scale;
    context.magnified = area.magnified;
    context.sprites = &sprites_;
    if (live) context.tint = button->StateTint(pressed);
    canvas.SetSource(&object);
    for (const auto& c : object.Components())
        if (const auto* g = dynamic_cast<const UIGraphic*>(c.get()); g && g->IsActiveAndEnabled())
            g->Draw(canvas, g->FillsCover() ? area.cover : area.content, context);
    for (const Transform* child : object.GetTransform().Children()) DrawTree(canvas, child->Object(), area);

    if (fades) canvas.PopAlpha();
}

void UISystem::HitTree(const SceneObject& object, const UIArea& parent, Vec2 point,
                       const SceneObject*& hit) const {
    if (!object.ActiveInHierarchy() || object.IsDestroyRequested()) return;
    const UIArea area = Place(object, parent);
    if (const FadingGroup* g = object.GetComponent<FadingGroup>();
        g && g->IsActiveAndEnabled() && !g->takesHits)
        return;

    if (area.cover.Contains(point)) {
        for (const auto& c : object.Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            const auto* graphic = dynamic_cast<const UIGraphic*>(c.get());
            const auto* button = dynamic_cast<const Button*>(c.get());
            if ((graphic && graphic->takesHits) || (button && button->takesHits)) {
                hit = &object; // later in the walk is drawn on top
                break;
            }
        }
    }
    for (const Transform* child : object.GetTransform().Children())
        HitTree(child->Object(), area, point, hit);
}

const SceneObject* UISystem::TopmostAt(Vec2 point) const {
    const UIArea screen = ScreenArea(ScreenSize(), Insets());
    const SceneObject* hit = nullptr;
    for (const SceneObject* root : Roots()) HitTree(*root, screen, point, hit);
    return hit;
}

bool UISystem::IsOverUI(Vec2 point) const {
    return TopmostAt(point) != nullptr;
}

bool UISystem::IsFingerOverUI(int fingerId) const {
    const Input* input = GetInput();
    if (!input) return false;
    for (const Touch& t : input->Touches())
        if (t.fingerId == fingerId) return IsOverUI(t.position);
    return false;
}

Button* UISystem::ButtonAt(Vec2 point) const {
    for (const SceneObject* o = TopmostAt(point); o;) {
        if (Button* b = o->GetComponent<Button>()) return b;
        const Transform* parent = o->GetTransform().Parent();
        o = parent ? &parent->Object() : nullptr;
    }
    return nullptr;
}

bool UISystem::IsPressed(const Button& button) const {
    if (pointerDown_ && pointerPress_.Get() == &button) return true;
    for (const auto& [finger, pressed] : fingerPresses_)
        if (pressed.Get() == &button) return true;
    return false;
}

int UISystem::AddClickListener(ClickListener listener) {
    clickListeners_.emplace_back(nextClickListener_, std::move(listener));
    return nextClickListener_++;
}

void UISystem::RemoveClickListener(int id) {
    clickListeners_.erase(std::remove_if(clickListeners_.begin(), clickListeners_.end(),
                                         [id](const auto& l) { return l.first == id; }),
                          clickListeners_.end());
}

void UISystem::Release(const Handle<Button>& pressed, Vec2 point) {
    Button* button = pressed.Get();
    if (!button || ButtonAt(point) != button) return;
    if (!button->interactable || !button->IsActiveAndEnabled()) return;
    // A listener may remove listeners (its own component going away): walk the list as it was.
    const std::vector<std::pair<int, ClickListener>> listeners = clickListeners_;
    for (const auto& l : listeners)
        if (l.second && pressed.Get()) l.second(*button);
    if (pressed.Get()) button->Click();
}

void UISystem::PointerEvents() {
    InstallHitTest();
    Input* input = GetInput();
    if (!input) return;
    // Copied: a click may feed the input (a test, a script), and the list must not move under us.
    const std::vector<Touch> touches = input->Touches();

    // A finger the input no longer lists ended without us seeing it: its press is void. (By finger
    // id throughout: a frame may bring any number of fingers.)
    std::unordered_set<int> listed;
    listed.reserve(touches.size());
    for (const Touch& t : touches) listed.insert(t.fingerId);
    for (auto it = fingerPresses_.begin(); it != fingerPresses_.end();)
        it = listed.count(it->first) ? std::next(it) : fingerPresses_.erase(it);
    auto take = [&](int fingerId, Handle<Button>& out) {
        const auto it = fingerPresses_.find(fingerId);
        if (it == fingerPresses_.end()) return false;
        out = it->second;
        fingerPresses_.erase(it);
        return true;
    };

    for (const Touch& t : touches) {
        Handle<Button> pressed;
        switch (t.phase) {
        case TouchPhase::Began:
            take(t.fingerId, pressed);
            fingerPresses_[t.fingerId] = ButtonAt(t.position);
            break;
        case TouchPhase::Ended:
            // Not seen going down: it went down and up within this frame, a tap where it lifted.
            if (!take(t.fingerId, pressed)) pressed = ButtonAt(t.position);
            Release(pressed, t.position);
            break;
        case TouchPhase::Cancelled:
            take(t.fingerId, pressed);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            break;
        }
    }

    const bool pointerPresses = !input->IsTouchPlatform() && touches.empty();
    const Vec2 pointer = input->PointerPosition();
    auto press = [&] {
        pointerDown_ = pointerPresses;
        pointerPress_ = pointerPresses ? ButtonAt(pointer) : nullptr;
    };
    auto release = [&] {
        if (!pointerDown_) return;
        pointerDown_ = false;
        const Handle<Button> pressed = pointerPress_;
        pointerPress_.Reset();
        if (pointerPresses) Release(pressed, pointer);
    };
    // Both edges can come in one frame: a quick click (pressed, then released) or a quick re-press
    // (released, then pressed again, and still held).
    const bool down = input->ButtonWentDown(0), up = input->ButtonWentUp(0);
    if (down && up && input->ButtonHeld(0)) {
        release();
        press();
    } else {
        if (down) press();
        if (up) release();
    }
}

} // namespace np

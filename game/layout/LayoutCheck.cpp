// The layout check (LayoutCheck.h).
//
//   Sections: ISOLATION (the process state a level touches, saved and put back), DRAWING (a level's
//   screens, stepped through the frame loop and recorded), READING (what the recorded calls show:
//   texts, pieces, cards, covers, the board), RULES (the faults), ENTRY POINTS.
//
// Everything is measured in screen pixels on what was really drawn: texts by the game font's advances
// (engine/render/TextMetrics.h) from the anchor the renderer chose, pieces by the bounds of the shapes
// their objects drew, cards and buttons by the UI layout. Only the state at rest is looked at: each
// screen is drawn after its panels have finished appearing.
#include "game/layout/LayoutCheck.h"

#include "engine/assets/AssetLibrary.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Canvas.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextMetrics.h"
#include "engine/render/Views.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameData.h"
#include "game/flow/SaveManager.h"
#include "game/flow/UIManager.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/DrawEndPos.h"
#include "game/puzzle/DrawManager.h"
#include "game/puzzle/DrawStartPos.h"
#include "game/puzzle/Gate.h"
#include "game/puzzle/TutorialDrawer.h"
#include "game/services/Services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace game {

namespace {

constexpr float FRAME = 1 / 60.0f;
// A text this faint, or an image this see-through, is not what the player reads or what hides.
constexpr float VISIBLE_ALPHA = 0.05f;
constexpr float COVER_ALPHA = 1 / 3.0f;
// An image over this share of the screen is a panel over the level: what it covers is not looked at.
constexpr float PANEL_SHARE = 0.4f;
// A text smaller than this is not read but seen as a mark (a sign far down a road): not looked at.
constexpr float READABLE_PIXELS = 8;
// Rounding of anchors and font hinting: overlaps smaller than this are not faults.
constexpr float SLACK = 1.0f;
// A piece keeps this share of the board's width clear of the board's edge.
constexpr float PIECE_MARGIN = 0.015f;
constexpr int32_t WIDEST_LEVEL_INDEX = 998; // shown as "Lvl 999"
constexpr int32_t WIDEST_COINS = 99999;
// Long enough for a panel's motion to come to rest.
constexpr float SETTLE_SECONDS = 0.6f;

// ---- ISOLATION ------------------------------------------------------------------------------------

// The level plays against a store of its own; the class-wide flag of the puzzle is put back after it.
class Isolation {
  public:
    Isolation() : store_(&np::PreferenceStore::Active()), gameEnd_(DevGameManager::GAME_END) {
        np::PreferenceStore::SetActive(&memory_);
        Services::Install(std::make_unique<FileAnalytics>(std::filesystem::path{}));
    }
    ~Isolation() {
        np::PreferenceStore::SetActive(store_);
        DevGameManager::GAME_END = gameEnd_;
    }
    Isolation(const Isolation&) = delete;
    Isolation& operator=(const Isolation&) = delete;

    np::MemoryStore& Store() { return memory_; }

  private:
    np::PreferenceStore* store_;
    np::MemoryStore memory_;
    bool gameEnd_;
};

// ---- DRAWING --------------------------------------------------------------------------------------

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    static Box Of(const np::Rect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
    bool Empty() const { return !(x1 > x0) || !(y1 > y0); }
    Box Union(const Box& b) const {
        if (Empty()) return b;
        if (b.Empty()) return *this;
        return {std::min(x0, b.x0), std::min(y0, b.y0), std::max(x1, b.x1), std::max(y1, b.y1)};
    }
    Box Inset(float d) const { return {x0 + d, y0 + d, x1 - d, y1 - d}; }
    // More than `slack` pixels of overlap each way.
    bool Overlaps(const Box& b, float slack = SLACK) const {
        return std::min(x1, b.x1) - std::max(x0, b.x0) > slack &&
               std::min(y1, b.y1) - std::max(y0, b.y0) > slack;
    }
    bool Contains(const Box& b, float slack = SLACK) const {
        return b.x0 >= x0 - slack && b.y0 >= y0 - slack && b.x1 <= x1 + slack && b.y1 <= y1 + slack;
    }
};

std::string Pixels(const Box& b) {
    char text[96];
    std::snprintf(text, sizeof text, "%.0f x %.0f px at (%.0f, %.0f)", b.Width(), b.Height(), b.x0, b.y0);
    return text;
}

// One drawn screen: the recorded calls and the screen they were drawn on.
struct Shot {
    std::string screen;
    np::RecordingCanvas canvas;
    np::Vec2 size;
    np::SafeAreaInsets insets;
};

class Player {
  public:
    Player(const np::ComponentRegistry& registry, const std::string& root, const LayoutLevel& level,
           const LayoutShape& shape, Isolation& isolation)
        : library_(registry, root), shape_(shape) {
        SeedWidestNumbers(isolation.Store());
        np::AddUI(rt_);
        rt_.GetSystem<np::Input>()->SetScreenSize(shape.size);
        rt_.GetSystem<np::Input>()->SetSafeArea(shape.insets);
        if (!level.text.empty())
            library_.BuildScene(rt_, level.text, level.file);
        else
            library_.BuildSceneFile(rt_, level.file);
    }
    ~Player() { rt_.Shutdown(); }

    np::Runtime& Runtime() { return rt_; }

    void Step(float seconds) {
        for (int i = 0; i < int(std::ceil(seconds / FRAME)); ++i) rt_.Step(FRAME);
    }
    // Steps until `done` holds (or `limit` seconds have passed), then a little more so that whatever
    // moves as a panel appears has come to rest.
    void StepUntil(const std::function<bool()>& done, float limit) {
        for (int i = 0; i < int(limit / FRAME) && !done(); ++i) rt_.Step(FRAME);
        Step(SETTLE_SECONDS);
    }
    Shot Draw(std::string screen) {
        Shot shot{std::move(screen), np::RecordingCanvas(shape_.size), shape_.size, shape_.insets};
        np::RenderSystem::Of(rt_).DrawFrame(shot.canvas);
        return shot;
    }

  private:
    // The record and the store as a long-playing player has them, so the widest labels are the ones
    // drawn. The tutorial is kept on, since it is one of the screens looked at.
    void SeedWidestNumbers(np::MemoryStore& store) {
        store.SetInt("FirstLaunch", 1);
        store.SetInt("COIN_COUNT", WIDEST_COINS);
        try {
            np::AssetRef<GameData> data = library_.Load<GameData>("GameData");
            data->fakeLevelIndex = WIDEST_LEVEL_INDEX;
            data->finiteTutorial = false;
            SaveManager::SaveGameData(*data);
        } catch (const np::AssetError&) {
            // A level without the shared record shows no level number; nothing to widen.
        }
    }

    np::AssetLibrary library_;
    np::Runtime rt_;
    LayoutShape shape_;
};

template <class T>
T* Find(np::Runtime& rt) {
    return rt.FindComponent<T>();
}

bool PanelShown(np::Runtime& rt, np::Handle<np::SceneObject> UIManager::*panel) {
    UIManager* ui = Find<UIManager>(rt);
    if (!ui) return true;
    np::SceneObject* o = (ui->*panel).Get();
    if (!o) return true; // a level without this panel: nothing to wait for
    if (!o->ActiveInHierarchy()) return false;
    const np::FadingGroup* group = o->GetComponent<np::FadingGroup>();
    return !group || group->EffectiveAlpha() >= 0.999f;
}

// The screens of one level, in the order a player meets them, each handed to `look` while its level
// still runs (what the recording names lives only as long). Each end panel needs a level of its own.
using LookAt = std::function<void(const Shot&, np::Runtime&)>;

void PlayScreens(const np::ComponentRegistry& registry, const std::string& root, const LayoutLevel& level,
                 const LayoutShape& shape, const LookAt& look) {
    Isolation isolation;
    {
        Player p(registry, root, level, shape, isolation);
        np::Runtime& rt = p.Runtime();
        auto draw = [&](const char* screen) { look(p.Draw(screen), rt); };
        p.Step(SETTLE_SECONDS); // what slides in as the level opens has arrived
        draw("start");
        if (TutorialDrawer* hand = Find<TutorialDrawer>(rt); hand && hand->IsActiveAndEnabled()) {
            p.Step(1.5f - SETTLE_SECONDS); // the hand halfway along its pass, its line drawn up to it
            draw("tutorial");
        }
        EventManager::StartLevel.Raise();
        p.Step(SETTLE_SECONDS);
        draw("in-game");
        if (UIManager* ui = Find<UIManager>(rt); ui && ui->isIncrementalIdlePanel.Get()) {
            np::SceneObject* shop = ui->isIncrementalIdlePanel.Get();
            const bool shown = shop->ActiveSelf();
            shop->SetActive(true);
            p.Step(SETTLE_SECONDS);
            draw("shop");
            shop->SetActive(shown);
        }
        EventManager::SwitchPauseLevel.Raise();
        p.StepUntil([&] { return PanelShown(rt, &UIManager::pausePanel); }, 2);
        draw("pause");
        EventManager::SwitchPauseLevel.Raise();
        p.Step(FRAME);
        EventManager::SetWin.Raise();
        p.StepUntil([&] { return PanelShown(rt, &UIManager::winPanel); }, 10);
        draw("win");
    }
    {
        Player p(registry, root, level, shape, isolation);
        np::Runtime& rt = p.Runtime();
        p.Step(2 * FRAME);
        EventManager::StartLevel.Raise();
        p.Step(FRAME);
        EventManager::SetLose.Raise();
        p.StepUntil([&] { return PanelShown(rt, &UIManager::failPanel); }, 10);
        look(p.Draw("fail"), rt);
    }
}

// ---- READING --------------------------------------------------------------------------------------

using Op = np::RecordingCanvas::Op;
using Kind = np::RecordingCanvas::Kind;

Box BoundsOf(const Op& op) {
    Box b;
    switch (op.kind) {
    case Kind::FillPolygon:
    case Kind::StrokePolyline: {
        if (op.points.empty()) return b;
        b = {op.points[0].x, op.points[0].y, op.points[0].x, op.points[0].y};
        for (const np::Vec2& p : op.points)
            b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
        const float w = op.kind == Kind::StrokePolyline ? op.width / 2 : 0;
        return b.Inset(-w);
    }
    case Kind::FillCircle:
    case Kind::StrokeCircle: {
        const float r = op.radius + (op.kind == Kind::StrokeCircle ? op.width / 2 : 0);
        const np::Vec2 c = op.points.empty() ? np::Vec2(0) : op.points[0];
        return {c.x - r, c.y - r, c.x + r, c.y + r};
    }
    case Kind::FillRoundedRect:
    case Kind::FillGradient:
    case Kind::Image:
        return Box::Of(op.rect);
    case Kind::StrokeRoundedRect:
        return Box::Of(op.rect).Inset(-op.width / 2);
    default:
        return b;
    }
}

bool HasDescender(const std::string& text) {
    return text.find_first_of("gjpqyQ,;()[]{}|@$_") != std::string::npos;
}

Box TextBox(const Op& op) {
    const float size = op.style.size;
    const float width = np::TextWidth(op.text, size, op.style.bold);
    const np::Vec2 at = op.points.empty() ? np::Vec2(0) : op.points[0];
    float x0 = at.x;
    if (op.style.align == np::TextAlign::Center) x0 -= width / 2;
    if (op.style.align == np::TextAlign::Right) x0 -= width;
    const float below = HasDescender(op.text) ? np::TEXT_DESCENT : 0;
    // Ascenders and accents rise a little above the capitals.
    return {x0, at.y - below * size, x0 + width, at.y + (np::TEXT_CAP_HEIGHT + 0.03f) * size};
}

bool IsWithin(const np::SceneObject* object, const np::SceneObject* ancestor) {
    for (const np::Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent())
        if (&t->Object() == ancestor) return true;
    return false;
}

const np::SceneObject* RouteOf(const np::SceneObject* object) {
    for (const np::Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent())
        if (t->Object().GetComponent<DrawManager>()) return &t->Object();
    return nullptr;
}

struct Text {
    Box box;
    std::string text;
    const np::SceneObject* object;
    size_t op;
    bool ui;
};

struct Drawn {
    Box box;
    const np::SceneObject* object;
    size_t lastOp;
};

struct Piece {
    Box box;
    const np::SceneObject* object;
    std::string kind; // "start pad", "end pad", "gate"
    size_t lastOp;
};

struct Cover {
    Box box;
    size_t op;
    const np::SceneObject* object;
    bool panel; // big enough to be a panel over the level (a dim, a backdrop) rather than a card on it
};

struct Board {
    Box box;
    float radius = 0;
    bool found = false;
    const np::SceneObject* object = nullptr;
};

std::string Describe(const Text& t) {
    return "text \"" + t.text + "\" (" + (t.object ? t.object->Path() : std::string("?")) + ")";
}
std::string Describe(const Piece& p) {
    return p.kind + " (" + p.object->Path() + ")";
}

// What one recorded screen shows.
class Reading {
  public:
    explicit Reading(const Shot& shot) : shot_(shot) {
        const std::vector<Op>& ops = shot.canvas.Ops();
        std::map<const np::SceneObject*, size_t> drawnIndex;
        for (size_t i = 0; i < ops.size(); ++i) {
            const Op& op = ops[i];
            if (op.kind == Kind::Text) {
                if (op.color.a >= VISIBLE_ALPHA && op.style.size >= READABLE_PIXELS && !op.text.empty())
                    texts_.push_back({TextBox(op), op.text, op.source, i,
                                      op.source && op.source->GetComponent<np::TextLabel>()});
                continue;
            }
            const Box b = BoundsOf(op);
            if (b.Empty() || !op.source) continue;
            auto [it, added] = drawnIndex.emplace(op.source, drawn_.size());
            if (added) drawn_.push_back({b, op.source, i});
            drawn_[it->second].box = drawn_[it->second].box.Union(b);
            drawn_[it->second].lastOp = i;
            const bool card = op.kind == Kind::FillRoundedRect || op.kind == Kind::FillGradient;
            const bool fill =
                card || op.kind == Kind::FillPolygon || op.kind == Kind::FillCircle || op.kind == Kind::Image;
            const float opacity = op.kind == Kind::FillGradient ? std::min(op.color.a, op.top.a) : op.color.a;
            if (fill && opacity >= COVER_ALPHA && op.source->GetComponent<np::UIImage>())
                covers_.push_back(
                    {b, i, op.source, b.Width() * b.Height() >= PANEL_SHARE * shot.size.x * shot.size.y});
            // The board: the largest world sprite, when it fills a good part of the screen; of its fills
            // the last, which is the card itself rather than the shadow it casts.
            if (card && op.source->GetComponent<np::SpriteView>()) {
                const float area = b.Width() * b.Height();
                const bool same = board_.found && board_.object == op.source;
                if (area > 0.2f * shot.size.x * shot.size.y &&
                    (!board_.found || same || area > board_.box.Width() * board_.box.Height()))
                    board_ = {b, op.radius, true, op.source};
            }
        }
        for (const Drawn& d : drawn_) {
            const char* kind = d.object->GetComponent<DrawStartPos>() ? "start pad"
                               : d.object->GetComponent<DrawEndPos>() ? "end pad"
                               : d.object->GetComponent<Gate>()       ? "gate"
                                                                      : nullptr;
            if (kind && !Hidden(d.box, d.lastOp)) pieces_.push_back({d.box, d.object, kind, d.lastOp});
        }
        texts_.erase(
            std::remove_if(texts_.begin(), texts_.end(), [&](const Text& t) { return Hidden(t.box, t.op); }),
            texts_.end());
    }

    const std::vector<Text>& Texts() const { return texts_; }
    const std::vector<Piece>& Pieces() const { return pieces_; }
    const Board& BoardShape() const { return board_; }
    Box Screen() const { return {0, 0, shot_.size.x, shot_.size.y}; }
    Box Safe() const { return Box::Of(np::UISystem::SafeRect(shot_.size, shot_.insets)); }
    bool HasInsets() const { return !(shot_.insets == np::SafeAreaInsets{}); }

    // Wholly under a panel drawn later that is opaque enough to hide it.
    bool Hidden(const Box& b, size_t op) const {
        return std::any_of(covers_.begin(), covers_.end(),
                           [&](const Cover& c) { return c.panel && c.op > op && c.box.Contains(b, 0); });
    }
    // The first card (an image smaller than a panel) drawn over part of it, or null.
    const Cover* CardOver(const Box& b, size_t op) const {
        for (const Cover& c : covers_)
            if (!c.panel && c.op > op && c.box.Overlaps(b)) return &c;
        return nullptr;
    }
    const Drawn* DrawnBy(const np::SceneObject* object) const {
        for (const Drawn& d : drawn_)
            if (d.object == object) return &d;
        return nullptr;
    }

    // The card under a text: for a UI text the nearest element at or above it that draws an image, for
    // a text on the board the drawing of the object that carries it. Empty when there is none.
    bool CardOf(const Text& t, Box& card, const np::SceneObject*& cardObject) const {
        if (!t.object) return false;
        if (t.ui) {
            for (const np::Transform* tr = &t.object->GetTransform(); tr; tr = tr->Parent()) {
                const np::SceneObject& o = tr->Object();
                const np::UIImage* image = o.GetComponent<np::UIImage>();
                if (!image || !image->IsActiveAndEnabled() || !DrawnBy(&o)) continue;
                card = Box::Of(np::UISystem::CoverOf(o, shot_.size, shot_.insets));
                cardObject = &o;
                return true;
            }
            return false;
        }
        const np::Transform* parent = t.object->GetTransform().Parent();
        const Drawn* d = parent ? DrawnBy(&parent->Object()) : nullptr;
        if (!d) return false;
        card = d->box;
        cardObject = d->object;
        return true;
    }

    // Inside the board's rounded rectangle, corners included.
    bool OnBoard(const Box& b, float margin) const {
        const Box inner = board_.box.Inset(margin);
        if (!inner.Contains(b, 0)) return false;
        const float r = std::max(0.0f, board_.radius - margin);
        const np::Vec2 corners[] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
        for (const np::Vec2& p : corners) {
            const float cx = std::clamp(p.x, inner.x0 + r, inner.x1 - r);
            const float cy = std::clamp(p.y, inner.y0 + r, inner.y1 - r);
            if (std::hypot(p.x - cx, p.y - cy) > r + SLACK) return false;
        }
        return true;
    }

  private:
    const Shot& shot_;
    std::vector<Text> texts_;
    std::vector<Drawn> drawn_;
    std::vector<Piece> pieces_;
    std::vector<Cover> covers_;
    Board board_;
};

// ---- RULES ----------------------------------------------------------------------------------------

class Rules {
  public:
    Rules(const LayoutLevel& level, const LayoutShape& shape, std::vector<LayoutFault>& out)
        : level_(level), shape_(shape), out_(out) {}

    void Check(const Shot& shot, np::Runtime& rt) {
        const Reading r(shot);
        screen_ = shot.screen;
        const std::vector<Text>& texts = r.Texts();
        for (size_t i = 0; i < texts.size(); ++i) {
            const Text& t = texts[i];
            if (!r.Safe().Contains(t.box))
                Add(LayoutFaultKind::TextOffScreen, Describe(t),
                    r.HasInsets() ? "the screen's safe area" : "the screen", Pixels(t.box));
            Box card;
            const np::SceneObject* cardObject = nullptr;
            if (r.CardOf(t, card, cardObject)) {
                if (!card.Contains(t.box))
                    Add(LayoutFaultKind::TextOutsideCard, Describe(t),
                        "its card (" + cardObject->Path() + ")", Pixels(t.box) + " against " + Pixels(card));
            } else if (r.BoardShape().found && t.box.Overlaps(r.BoardShape().box, 0) &&
                       !r.OnBoard(t.box, 0)) {
                Add(LayoutFaultKind::TextAcrossBoard, Describe(t), "the board's edge", Pixels(t.box));
            }
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (texts[j].object != t.object && t.box.Overlaps(texts[j].box))
                    Add(LayoutFaultKind::TextsOverlap, Describe(t), Describe(texts[j]),
                        Pixels(t.box) + " and " + Pixels(texts[j].box));
            if (const Cover* c = r.CardOver(t.box, t.op))
                Add(LayoutFaultKind::CardCovers, "card (" + c->object->Path() + ")", Describe(t),
                    Pixels(c->box) + " over " + Pixels(t.box));
            for (const Piece& p : r.Pieces()) {
                const bool own = IsWithin(t.object, p.object) ||
                                 (RouteOf(t.object) && RouteOf(t.object) == RouteOf(p.object));
                if (!own && t.box.Overlaps(p.box))
                    Add(LayoutFaultKind::TextCoversPiece, Describe(t), Describe(p),
                        Pixels(t.box) + " over " + Pixels(p.box));
            }
        }
        for (const Piece& p : r.Pieces())
            if (const Cover* c = r.CardOver(p.box, p.lastOp))
                Add(LayoutFaultKind::CardCovers, "card (" + c->object->Path() + ")", Describe(p),
                    Pixels(c->box) + " over " + Pixels(p.box));
        if (r.BoardShape().found) {
            const float margin = PIECE_MARGIN * r.BoardShape().box.Width();
            for (const Piece& p : r.Pieces())
                if (!r.OnBoard(p.box, margin))
                    Add(LayoutFaultKind::PieceAcrossBoard, Describe(p), "the board's edge",
                        Pixels(p.box) + " on a board of " + Pixels(r.BoardShape().box));
        }
        CheckButtons(r, rt);
    }

  private:
    void CheckButtons(const Reading& r, np::Runtime& rt) {
        const float finger = FINGER_MILLIMETRES * shape_.pixelsPerMillimetre;
        for (np::Button* b : rt.FindComponents<np::Button>()) {
            if (!b->IsActiveAndEnabled()) continue;
            const np::SceneObject& o = b->Object();
            const Drawn* d = r.DrawnBy(&o);
            if (!d) continue; // nothing of it shows (a panel faded out)
            const Box box = Box::Of(np::UISystem::CoverOf(o, shape_.size, shape_.insets));
            if (r.Hidden(box, d->lastOp)) continue;
            if (std::min(box.Width(), box.Height()) + SLACK < finger) {
                char detail[64];
                std::snprintf(detail, sizeof detail, "%.0f x %.0f px, a finger %.0f px", box.Width(),
                              box.Height(), finger);
                Add(LayoutFaultKind::ButtonTooSmall, "button (" + o.Path() + ")", "a finger", detail);
            }
        }
    }

    void Add(LayoutFaultKind kind, std::string first, std::string second, std::string detail) {
        out_.push_back({kind, level_.name, shape_.name, screen_, std::move(first), std::move(second),
                        std::move(detail)});
    }

    const LayoutLevel& level_;
    const LayoutShape& shape_;
    std::vector<LayoutFault>& out_;
    std::string screen_;
};

} // namespace

// ---- ENTRY POINTS ---------------------------------------------------------------------------------

const std::vector<LayoutShape>& LayoutShapes() {
    constexpr float PHONE_CSS_PER_MM = 160 / 25.4f;
    constexpr float TABLET_CSS_PER_MM = 132 / 25.4f;
    static const std::vector<LayoutShape> shapes = {
        {"540x960", {540, 960}, 1.5f * PHONE_CSS_PER_MM},
        {"390x844", {390, 844}, PHONE_CSS_PER_MM},
        {"844x390", {844, 390}, PHONE_CSS_PER_MM},
        {"768x1024", {768, 1024}, TABLET_CSS_PER_MM},
        {"1080x1920", {1080, 1920}, 3.0f * PHONE_CSS_PER_MM},
        {"960x540", {960, 540}, 1.5f * PHONE_CSS_PER_MM},
        {"1024x768", {1024, 768}, TABLET_CSS_PER_MM},
    };
    return shapes;
}

const char* LayoutFaultKindName(LayoutFaultKind kind) {
    switch (kind) {
    case LayoutFaultKind::TextOffScreen:
        return "runs outside";
    case LayoutFaultKind::TextOutsideCard:
        return "runs outside";
    case LayoutFaultKind::TextAcrossBoard:
        return "lies across";
    case LayoutFaultKind::TextsOverlap:
        return "overlaps";
    case LayoutFaultKind::TextCoversPiece:
        return "covers";
    case LayoutFaultKind::PieceAcrossBoard:
        return "runs over";
    case LayoutFaultKind::ButtonTooSmall:
        return "is smaller than";
    case LayoutFaultKind::CardCovers:
        return "covers";
    }
    return "?";
}

std::string LayoutFault::Message() const {
    return level + ", " + shape + ", " + screen + ": " + first + " " + LayoutFaultKindName(kind) + " " +
           second + " (" + detail + ")";
}

std::vector<LayoutFault> CheckLayout(const np::ComponentRegistry& registry, const std::string& assetsRoot,
                                     const LayoutLevel& level, const LayoutShape& shape) {
    std::vector<LayoutFault> faults;
    Rules rules(level, shape, faults);
    PlayScreens(registry, assetsRoot, level, shape,
                [&](const Shot& shot, np::Runtime& rt) { rules.Check(shot, rt); });
    return faults;
}

std::vector<LayoutFault> CheckScreen(np::Runtime& runtime, const std::string& level, const LayoutShape& shape,
                                     const std::string& screen) {
    std::vector<LayoutFault> faults;
    const LayoutLevel named{level, {}, {}};
    Rules rules(named, shape, faults);
    Shot shot{screen, np::RecordingCanvas(shape.size), shape.size, shape.insets};
    np::RenderSystem::Of(runtime).DrawFrame(shot.canvas);
    rules.Check(shot, runtime);
    return faults;
}

std::vector<LayoutFault> CheckBuildList(const np::ComponentRegistry& registry, const std::string& assetsRoot,
                                        const std::vector<LayoutShape>& shapes) {
    std::vector<np::SceneEntry> scenes;
    {
        np::AssetLibrary library(registry, assetsRoot);
        scenes = library.LoadBuildList();
    }
    std::vector<LayoutFault> faults;
    for (size_t i = 1; i < scenes.size(); ++i) {
        if (scenes[i].file.empty()) continue;
        const LayoutLevel level{scenes[i].name, scenes[i].file, {}};
        for (const LayoutShape& shape : shapes) {
            std::vector<LayoutFault> found = CheckLayout(registry, assetsRoot, level, shape);
            faults.insert(faults.end(), found.begin(), found.end());
        }
    }
    return faults;
}

} // namespace game

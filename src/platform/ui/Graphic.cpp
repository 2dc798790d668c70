/*
 * Holds what all drawn UI elements share: finding their canvas, loading colour and hit settings,
 * and fading a tint. Starting a fade stores its end points and registers the graphic with the UI
 * system, which then advances it until the duration is reset to 0, the mark for no running fade.
 */
#include "platform/ui/Graphic.h"

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteAccess.h"
#include "platform/ui/UISystem.h"

namespace engine {

TextAnchor ParseTextAnchor(const std::string& s, TextAnchor fallback) {
    // The order must match TextAnchor, since the index is cast straight to it.
    static const char* names[] = {"UpperLeft",  "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft",  "LowerCenter", "LowerRight"};
    for (int i = 0; i < 9; ++i)
        if (s == names[i]) return static_cast<TextAnchor>(i);
    return fallback;
}

void ReportLoadError(LoadContext& ctx, const std::string& message) { ctx.Error(message); }

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

Canvas* Graphic::canvas() const {
    for (Transform* t = &transform(); t; t = t->parent())
        for (Canvas* c : t->gameObject().GetComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    if (!useRGB && !useAlpha) return;
    Color to = target;
    // A channel left out of the fade gets its present tint as target, so it stays still.
    if (!useRGB) to = {m_tint.r, m_tint.g, m_tint.b, target.a};
    if (!useAlpha) to.a = m_tint.a;
    UISystem* ui = UISystem::Get();
    // Without a UI system or while inactive, the tint jumps to its target and any running fade
    // ends.
    if (duration <= 0 || !ui || !isActiveAndEnabled()) {
        m_tint = to;
        m_fadeDuration = 0;
        return;
    }
    // A fade begun during another starts from the tint reached so far, so nothing jumps.
    m_fadeFrom = m_tint;
    m_fadeTo = to;
    m_fadeTime = 0;
    m_fadeDuration = duration;
    m_fadeUnscaled = ignoreTimeScale;
    ui->RegisterFade(*this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor({1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

void Graphic::AdvanceFade(float deltaTime, float unscaledDeltaTime) {
    if (m_fadeDuration <= 0) return;
    m_fadeTime += m_fadeUnscaled ? unscaledDeltaTime : deltaTime;
    float t = std::min(1.f, m_fadeTime / m_fadeDuration);
    m_tint = Color::Lerp(m_fadeFrom, m_fadeTo, t);
    if (t >= 1) m_fadeDuration = 0;
}

void Graphic::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("color")) color = ctx.ReadColor(data["color"], color);
    raycastTarget = ctx.Get<bool>(data, "raycastTarget", raycastTarget);
}

}  // namespace engine

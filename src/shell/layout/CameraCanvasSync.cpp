/*
 * Fits the orthographic size of the camera on its own object to the height of a canvas. Awake
 * fetches the camera, and each resolution change derives the size anew, enlarging it in
 * ClampRatioMode when the screen lies outside MinRatio to MaxRatio. Without a canvas or a camera
 * the size is left alone.
 */
#include "shell/layout/CameraCanvasSync.h"

#include <fmt/format.h>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"

namespace Tamsel::InteractiveCore::Utils {

namespace {
// Seven significant digits: all a single-precision number holds, so the logged
// value reads back as the same float.
std::string Number(float v) { return fmt::format("{:.7g}", v); }
}  // namespace

void CameraCanvasSync::Awake() {
    m_targetCamera = GetComponent<engine::Camera>();
    if (m_targetCamera && m_targetCamera->orthographicSize <= 0) m_targetCamera->orthographicSize = 8;
}

void CameraCanvasSync::OnResolutionChanged() {
    // The canvas found is kept, so later changes skip the search and the warning while it exists.
    if (!m_targetCanvas) {
        auto canvases = engine::FindObjectsOfType<engine::Canvas>();
        m_targetCanvas = canvases.empty() ? nullptr : canvases.front();
        engine::Debug::LogWarning("타겟 Canvas가 지정되지 않았습니다");
    }
    if (!m_targetCanvas || !m_targetCamera) return;
    engine::RectTransform* rt = m_targetCanvas->rectTransform();
    // The orthographic size is half the visible height, so a canvas 1080 high gives a base of 5.4.
    float height = rt ? rt->rect().height : 0;
    // 100 canvas units make one world unit.
    float base = height * 0.5f / 100.f;
    if (ClampRatioMode) {
        float aspect = ScreenAspect();
        float maxRatio = MaxRatio.x / MaxRatio.y;
        float minRatio = MinRatio.x / MinRatio.y;
        engine::Debug::Log("onMode");
        engine::Debug::Log(Number(aspect) + " : " + Number(maxRatio));
        if (aspect > maxRatio) {
            // Only half of the excess counts: aspect 2.8 against a limit of 2 gives f = 1.2, and a
            // base of 5.4 becomes 6.48.
            float f = 1 + (aspect / maxRatio - 1) * 0.5f;
            m_targetCamera->orthographicSize = base * f;
            engine::Debug::Log("over!" + Number(f));
            return;
        }
        if (aspect < minRatio) {
            // Here f is below 1, so dividing enlarges the view as well: aspect 1 against 1.25
            // gives 0.9, and 5.4 becomes 6.
            float f = 1 + (aspect / minRatio - 1) * 0.5f;
            m_targetCamera->orthographicSize = base / f;
            engine::Debug::Log("less!" + Number(f));
            return;
        }
    }
    m_targetCamera->orthographicSize = base;
}

void CameraCanvasSync::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("m_targetCanvas")) ctx.Reference(data["m_targetCanvas"], m_targetCanvas);
    ClampRatioMode = ctx.Get<bool>(data, "ClampRatioMode", ClampRatioMode);
    if (data.contains("MinRatio")) MinRatio = ctx.ReadVector2(data["MinRatio"], MinRatio);
    if (data.contains("MaxRatio")) MaxRatio = ctx.ReadVector2(data["MaxRatio"], MaxRatio);
}

}  // namespace Tamsel::InteractiveCore::Utils

/*
 * Shows the chosen option in a caption and, on a click, builds a temporary list from a JSON
 * template. Show splits the template into a list and an item, clones the item once per option,
 * stacks the clones, and lays an invisible blocker under the list to catch taps outside it. A
 * toggle change leads through OnSelectItem to the new value and then to Hide, which fades the list
 * out before destroying it. m_list stays set until that fade ends, so it also guards against
 * opening twice. Child order in the content matters: the hidden item template must stay first.
 */
#include "platform/ui/Dropdown.h"

#include "platform/Canvas.h"
#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteAccess.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIScene.h"

namespace engine {

namespace {

constexpr float kFadeSeconds = 0.15f;
constexpr int kListSortingOrder = 30000;

// The look of a list when the dropdown names no template of its own.
const Json& DefaultTemplate() {
    // Parsed once, on first use, and shared by every dropdown without a template; callers must
    // copy it before editing.
    static const Json node = Json::parse(R"({
      "name": "Template",
      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 1], "anchoredPosition": [0, 2],
               "sizeDelta": [0, 150]},
      "components": [
        {"type": "Image", "color": [1, 1, 1, 1]},
        {"type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport", "horizontal": false,
         "movementType": "Clamped"}
      ],
      "children": [{
        "name": "Viewport",
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "RectMask2D"}],
        "children": [{
          "name": "Content",
          "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 28]},
          "children": [{
            "name": "Item",
            "rect": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [0, 20]},
            "components": [{"type": "Toggle", "targetGraphic": "Item Background", "graphic": "Item Checkmark"}],
            "children": [
              {"name": "Item Background", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
               "components": [{"type": "Image", "color": [0.96, 0.96, 0.96, 1]}]},
              {"name": "Item Checkmark",
               "rect": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [10, 0],
                        "sizeDelta": [12, 12]},
               "components": [{"type": "Image", "color": [0.2, 0.2, 0.2, 1]}]},
              {"name": "Item Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [20, 1],
                                              "offsetMax": [-10, -2]},
               "components": [{"type": "Text", "fontSize": 14, "color": [0.2, 0.2, 0.2, 1],
                               "alignment": "MiddleLeft"}]}
            ]
          }]
        }]
      }]
    })");
    return node;
}

// Returns a pointer into the node, so it holds only while the children array that contains the
// match is left unchanged. Null means no such child.
Json* ChildNamed(Json& node, const std::string& name) {
    auto it = node.find("children");
    if (it == node.end() || !it->is_array()) return nullptr;
    for (Json& ch : *it)
        if (ch.is_object() && ch.value("name", std::string()) == name) return &ch;
    return nullptr;
}

template <class T>
T* FindIn(GameObject& root, const std::string& path) {
    // An empty path means the root object itself. A path that leads nowhere gives null, and
    // callers then leave that part out.
    Transform* t = path.empty() ? &root.transform() : root.transform().Find(path);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace

const Json& Dropdown::TemplateNode() const { return m_template.is_object() ? m_template : DefaultTemplate(); }

void Dropdown::Set(int v, bool sendCallback) {
    // An empty option list must leave here, because the clamp below would get an upper bound of
    // -1, under its lower bound. With three options, 7 becomes 2 and -4 becomes 0.
    if (v == m_value || options.empty()) return;
    m_value = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
    if (sendCallback) onValueChanged.Invoke(m_value);
}

void Dropdown::RefreshShownValue() {
    // With no valid option the pointer is null, which empties the caption text and switches the
    // caption image off.
    const OptionData* data = m_value >= 0 && m_value < static_cast<int>(options.size()) ? &options[m_value] : nullptr;
    if (Text* t = captionText.get()) t->text = data ? data->text : std::string();
    if (Image* img = captionImage.get()) {
        img->sprite = data ? data->image : nullptr;
        img->SetEnabled(img->sprite != nullptr);
    }
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& list) {
    options.insert(options.end(), list.begin(), list.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    // The value returns to 0 without raising onValueChanged.
    m_value = 0;
    RefreshShownValue();
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    Show();
}

void Dropdown::Show() {
    // m_list is still set while an old list fades out, so a click during the fade opens nothing.
    if (!isActiveAndEnabled() || !IsInteractable() || m_list) return;
    Canvas* own = gameObject().GetComponentInParent<Canvas>();
    if (!own) {
        Debug::LogError("[Exception] Dropdown '" + gameObject().name + "' is not under a canvas");
        return;
    }
    Canvas* root = own->rootCanvas();

    // The item template is built on its own so that its references stay
    // relative to the item, as they are in the template.
    Json node = TemplateNode();
    // All edits below go to the local copy, so the stored template stays whole for the next
    // opening.
    Json* viewport = ChildNamed(node, "Viewport");
    Json* contentNode = viewport ? ChildNamed(*viewport, "Content") : nullptr;
    if (!contentNode || !contentNode->contains("children") || (*contentNode)["children"].empty()) {
        Debug::LogError("[Exception] Dropdown '" + gameObject().name +
                        "': the template needs Viewport/Content with an item as its first child");
        return;
    }
    // Copied out before the children are emptied, since the array holds the only item node in this
    // copy. Only the first child serves as the item; any others are dropped from the list.
    Json itemNode = (*contentNode)["children"][0];
    (*contentNode)["children"] = Json::array();
    // Forces the list on even if its template node is marked inactive.
    node["active"] = true;

    Template listTemplate("Dropdown List", m_templateFile, node);
    GameObject* listGo = listTemplate.Instantiate(&transform(), true);
    if (!listGo) return;
    listGo->name = "Dropdown List";
    // Stored before the checks that follow, so that DestroyList can remove a half-built list when
    // they fail.
    m_list = listGo;
    m_closing = false;

    Canvas* listCanvas = listGo->GetComponent<Canvas>();
    if (!listCanvas) listCanvas = listGo->AddComponent<Canvas>();
    // The list hangs under the dropdown, so it needs a sorting order of its own to be drawn over
    // neighbours that would otherwise cover it.
    listCanvas->overrideSorting = true;
    listCanvas->sortingLayerName = root->sortingLayerName;
    listCanvas->sortingOrder = kListSortingOrder;
    if (!listGo->GetComponent<GraphicRaycaster>()) listGo->AddComponent<GraphicRaycaster>();
    CanvasGroup* group = listGo->GetComponent<CanvasGroup>();
    if (!group) group = listGo->AddComponent<CanvasGroup>();
    // Starts invisible; the fade begun at the end of this method brings it in.
    group->alpha = 0;

    auto* listRect = dynamic_cast<RectTransform*>(&listGo->transform());
    Transform* contentT = listGo->transform().Find("Viewport/Content");
    auto* contentRect = contentT ? dynamic_cast<RectTransform*>(contentT) : nullptr;
    Template itemTemplate("Item", m_templateFile, itemNode);
    // This first instance is only measured, then hidden. It becomes child 0 of the content, ahead
    // of the option items.
    GameObject* templateItem = contentRect ? itemTemplate.Instantiate(contentT, true) : nullptr;
    auto* templateRect = templateItem ? dynamic_cast<RectTransform*>(&templateItem->transform()) : nullptr;
    if (!listRect || !templateRect) {
        Debug::LogError("[Exception] Dropdown '" + gameObject().name + "': the list template is not a UI tree");
        DestroyList();
        return;
    }

    // offMin and offMax are the distances from the content's lower-left and upper-right corners to
    // the item's, in content space. In the default template, the content is 28 high and the item
    // 20, so with a centred pivot offMin.y is 4 and offMax.y is -4: a margin of 4 at both ends.
    Rect cr = contentRect->rect();
    Rect ir = templateRect->rect();
    Vector2 lp{templateRect->localPosition().x, templateRect->localPosition().y};
    Vector2 offMin = Vector2{ir.xMin() - cr.xMin(), ir.yMin() - cr.yMin()} + lp;
    Vector2 offMax = Vector2{ir.xMax() - cr.xMax(), ir.yMax() - cr.yMax()} + lp;
    Vector2 itemSize = ir.size();

    std::vector<RectTransform*> items;
    // The listeners below may run after the dropdown has gone, so they hold this reference and
    // test it before use.
    Ref<Dropdown> self(this);
    for (size_t i = 0; i < options.size(); ++i) {
        const OptionData& data = options[i];
        GameObject* item = itemTemplate.Instantiate(contentT, true);
        if (!item) continue;
        item->name = "Item " + std::to_string(i) + (data.text.empty() ? "" : ": " + data.text);
        if (Text* label = FindIn<Text>(*item, itemTextPath)) label->text = data.text;
        if (Image* img = FindIn<Image>(*item, itemImagePath)) {
            img->sprite = data.image;
            img->SetEnabled(data.image != nullptr);
        }
        Toggle* toggle = item->GetComponentInChildren<Toggle>();
        if (toggle) {
            // Set silently and before the listener is attached, so that marking the current option
            // while opening does not count as a choice.
            toggle->SetIsOnWithoutNotify(m_value == static_cast<int>(i));
            Ref<Toggle> tref(toggle);
            toggle->onValueChanged.AddListener([self, tref](bool) {
                if (self && tref) self->OnSelectItem(*tref);
            });
            if (m_value == static_cast<int>(i)) toggle->Select();
        }
        if (auto* rt = dynamic_cast<RectTransform*>(&item->transform())) items.push_back(rt);
    }

    // Items stacked from the top of the content, which grows to hold them; a
    // list taller than its items shrinks to them.
    int n = static_cast<int>(items.size());
    Vector2 sd = contentRect->sizeDelta();
    // Three items of 20 with margins of 4 need 20 * 3 + 4 + 4 = 68. Writing this to sizeDelta
    // gives the height itself as long as the content's vertical anchors coincide, as in the
    // default template.
    contentRect->SetSizeDelta({sd.x, itemSize.y * n + offMin.y - offMax.y});
    // A default list of 150 over a content of 68 has 82 to spare and shrinks to 68. With longer
    // content, extra is negative and the list keeps its height.
    float extra = listRect->rect().height - contentRect->rect().height;
    if (extra > 0) listRect->SetSizeDelta({listRect->sizeDelta().x, listRect->sizeDelta().y - extra});
    for (int i = 0; i < n; ++i) {
        RectTransform* r = items[i];
        // Anchoring to the bottom edge makes the positions independent of the content's height.
        // Option 0 gets the largest offset: with three items of 20, a margin of 4 and a centred
        // pivot, the positions are 54, 34 and 14.
        r->SetAnchors({r->anchorMin().x, 0}, {r->anchorMax().x, 0});
        r->SetAnchoredPosition({r->anchoredPosition().x, offMin.y + itemSize.y * (n - 1 - i) + itemSize.y * r->pivot().y});
        r->SetSizeDelta({r->sizeDelta().x, itemSize.y});
    }
    // Hidden but not destroyed, because OnSelectItem subtracts its place from the child index.
    templateItem->SetActive(false);

    // A tap anywhere outside the list closes it.
    GameObject* blocker = GameObject::CreateUI("Blocker");
    // Parented to the root canvas and stretched over it, so that it covers the area outside the
    // dropdown too.
    blocker->transform().SetParent(&root->transform(), false);
    if (auto* br = dynamic_cast<RectTransform*>(&blocker->transform())) {
        br->SetAnchors({0, 0}, {1, 1});
        br->SetSizeDelta({0, 0});
        br->SetAnchoredPosition({0, 0});
    }
    auto* blockerCanvas = blocker->AddComponent<Canvas>();
    blockerCanvas->overrideSorting = true;
    blockerCanvas->sortingLayerName = listCanvas->sortingLayerName;
    // One step below the list, so the list's items win the pointer while canvases sorted lower in
    // that layer are shielded.
    blockerCanvas->sortingOrder = listCanvas->sortingOrder - 1;
    blocker->AddComponent<GraphicRaycaster>();
    auto* blockerImage = blocker->AddComponent<Image>();
    // Fully transparent, yet still a graphic for the raycaster to hit.
    blockerImage->color = Color::clear();
    auto* blockerButton = blocker->AddComponent<Button>();
    blockerButton->transition = Selectable::Transition::None;
    blockerButton->onClick.AddListener([self] {
        if (self) self->Hide();
    });
    m_blocker = blocker;

    StopRoutine(m_fade);
    m_fade = StartRoutine(CorFade(0, 1, false));
}

void Dropdown::OnSelectItem(Toggle& toggle) {
    // Clicking the option already chosen switches its toggle off; it is put back on and the list
    // still closes.
    if (!toggle.isOn()) toggle.SetIsOn(true);
    Transform& t = toggle.transform();
    Transform* parent = t.parent();
    int index = -1;
    if (parent)
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->GetChild(i) == &t) {
                // The third option sits at child 3 and gives 2. The template itself would give -1,
                // which is rejected below.
                index = i - 1;  // the inactive item template comes first
                break;
            }
    if (index < 0) return;
    SetValue(index);
    Hide();
}

void Dropdown::Hide() {
    if (m_list && !m_closing) {
        m_closing = true;
        StopRoutine(m_fade);
        float from = 1;
        // Starting from the present alpha avoids a jump when the list is closed halfway through
        // its fade in.
        if (auto* g = m_list->GetComponent<CanvasGroup>()) from = g->alpha;
        // The fade runs as a routine of this component, so an inactive dropdown drops its list at
        // once.
        if (isActiveAndEnabled())
            m_fade = StartRoutine(CorFade(from, 0, true));
        else
            DestroyList();
    }
    // Removed without waiting for the fade, so that the rest of the screen takes input again
    // immediately.
    if (m_blocker) {
        Destroy(m_blocker.get());
        m_blocker = nullptr;
    }
    if (isActiveAndEnabled()) Select();
}

Routine Dropdown::CorFade(float from, float to, bool destroyAtEnd) {
    float t = 0;
    while (true) {
        // The list is looked up anew each frame because it may be destroyed between two steps.
        // Fading from 0 to 1, a t of 0.05 gives a third; the cap at 1 makes the last step land
        // exactly on the target.
        if (m_list)
            if (auto* g = m_list->GetComponent<CanvasGroup>()) g->alpha = from + (to - from) * std::min(1.f, t / kFadeSeconds);
        // Tested after the write, so the final alpha is set before the loop ends.
        if (t >= kFadeSeconds) break;
        co_await NextFrame{};
        // Unscaled time lets the fade finish even while game time is paused.
        t += Time::unscaledDeltaTime;
    }
    if (destroyAtEnd) DestroyList();
}

void Dropdown::DestroyList() {
    if (m_list) Destroy(m_list.get());
    m_list = nullptr;
    // Clearing both members lets Show build a new list and Hide act on it.
    m_closing = false;
}

// Load sets the value without touching the caption, so the loaded choice is first shown here.
void Dropdown::Start() { RefreshShownValue(); }

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    DestroyList();
    // The blocker lives under the root canvas, not under this object; left behind, it would go on
    // catching taps.
    if (m_blocker) Destroy(m_blocker.get());
    m_blocker = nullptr;
}

void Dropdown::Load(const Json& data, LoadContext& ctx) {
    Selectable::Load(data, ctx);
    if (auto it = data.find("options"); it != data.end() && it->is_array()) {
        // A given array replaces the options, while a missing key keeps them. An invalid entry is
        // reported and skipped, so later options move up one index.
        options.clear();
        for (const Json& o : *it) {
            if (o.is_string()) {
                options.push_back({o.get<std::string>(), nullptr});
            } else if (o.is_object()) {
                OptionData d;
                d.text = o.value("text", std::string());
                if (o.contains("image") && o["image"].is_string()) d.image = LoadUISprite(o["image"].get<std::string>(), ctx);
                options.push_back(std::move(d));
            } else {
                ctx.Error("a dropdown option is a text or {\"text\", \"image\"}");
            }
        }
    }
    // Must follow the options, whose count bounds the value. With none, the upper bound is held at
    // 0.
    m_value = std::clamp(ctx.Get<int>(data, "value", m_value), 0, std::max(0, static_cast<int>(options.size()) - 1));
    if (data.contains("captionText")) ctx.Reference(data["captionText"], captionText);
    if (data.contains("captionImage")) ctx.Reference(data["captionImage"], captionImage);
    itemTextPath = ctx.Get<std::string>(data, "itemText", itemTextPath);
    itemImagePath = ctx.Get<std::string>(data, "itemImage", itemImagePath);
    // The file is kept with the template node, as both are handed to Template in Show.
    m_templateFile = ctx.file();
    if (auto it = data.find("template"); it != data.end()) {
        if (it->is_object())
            m_template = *it;
        else
            ctx.Error("a dropdown template is an object node");
    }
    // Read after the inline template, so an asset that loads wins over it and replaces node and
    // file together; one that fails leaves both as they were.
    if (auto it = data.find("templateAsset"); it != data.end() && it->is_string()) {
        if (auto t = Resources::Load<Template>(it->get<std::string>())) {
            m_template = t->root();
            m_templateFile = t->file();
        } else {
            ctx.Error("no template at '" + it->get<std::string>() + "'");
        }
    }
    onValueChanged.LoadField(data, "onValueChanged", ctx);
}

}  // namespace engine

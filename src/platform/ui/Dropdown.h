#pragma once
// A dropdown: shows the chosen option and, when clicked, opens a list of all
// options to choose from.
//
// The opened list is built from a template (a JSON object node: given inline
// as "template", as a template asset "templateAsset", or the built-in one). It
// is created next to the dropdown as "Dropdown List" with the children
// "Viewport" / "Content"; the content's first child is the item template
// (inactive), followed by one item per option named "Item <i>: <text>"
// ("Item <i>" for an option without text). Each item holds a toggle; choosing
// one sets the value and closes the list. The list draws above the rest of
// its canvas, and a full-screen "Blocker" behind it closes it on a tap
// outside. Opening and closing fade over 0.15 s; the list is destroyed at the
// end of the closing fade.
#include <memory>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Routine.h"
#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Image;
class Text;
class Toggle;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<const Sprite> image;
    };

    std::vector<OptionData> options;
    /// Shows the chosen option's text and image.
    Ref<Text> captionText;
    Ref<Image> captionImage;
    /// Paths inside the item template of the item's label and picture.
    std::string itemTextPath = "Item Label";
    std::string itemImagePath = "Item Image";
    Event<int> onValueChanged;

    int value() const { return m_value; }
    /// Clamps to the options; raises onValueChanged when it changed.
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    void RefreshShownValue();

    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& list);
    /// Removes every option; the value goes back to 0.
    void ClearOptions();

    /// Opens the list (when interactable and not open).
    void Show();
    /// Starts closing the list.
    void Hide();
    /// The opened list, or null.
    GameObject* list() const { return m_list.get(); }
    bool IsExpanded() const { return m_list && !m_closing; }

    /// Replaces the list template (a JSON object node).
    void SetTemplate(Json node) { m_template = std::move(node); }

    void OnPointerClick(PointerEventData& e) override;
    void Start() override;
    void OnDisable() override;
    void Load(const Json& data, LoadContext& ctx) override;

private:
    void Set(int v, bool sendCallback);
    void OnSelectItem(Toggle& toggle);
    Routine CorFade(float from, float to, bool destroyAtEnd);
    void DestroyList();
    const Json& TemplateNode() const;

    int m_value = 0;
    Json m_template;
    std::string m_templateFile = "<dropdown>";
    Ref<GameObject> m_list;
    Ref<GameObject> m_blocker;
    bool m_closing = false;
    RoutineHandle m_fade;
};

}  // namespace engine

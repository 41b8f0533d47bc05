#pragma once
// A text entry box. Every way text gets in (SetText, Type) goes through the same filters: the content
// type decides which characters are allowed where (IntegerNumber: digits and a leading '-';
// DecimalNumber: also one '.'; Pin: digits; Alphanumeric: ASCII letters and digits; Name: letters with
// single spaces and one apostrophe between them, each word capitalised; EmailAddress: the characters of
// an address with one '@' and no ".."), a single-line field drops line breaks, and a characterLimit
// above 0 caps the length in characters (UTF-8 code points). The label (`textComponent`) shows the text
// (masked for Password and Pin), the placeholder is enabled only while the text is empty.
#include "engine/ui/input/Event.h"
#include "engine/ui/widgets/Selectable.h"

#include <string>
#include <string_view>

namespace engine {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(InputField)
  public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin,
        Custom
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;
    char asteriskChar = '*';
    Ref<Graphic> placeholder;
    Ref<Text> textComponent;
    Event<std::string> onValueChanged;
    // Raised with the text when editing ends (focus lost).
    Event<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Filtered and truncated; raises onValueChanged when the stored text changed.
    void SetText(std::string_view value) { Set(value, true); }
    void SetTextWithoutNotify(std::string_view value) { Set(value, false); }
    // What the label shows: the text, or one asterisk per character for Password and Pin.
    std::string DisplayText() const;

    bool isFocused() const { return focused_; }
    // Gives the field the keyboard focus (when interactable).
    void ActivateInputField();
    // Ends editing: drops the focus and raises onEndEdit.
    void DeactivateInputField();

    // Keyboard input for tests and the console: appends `typed` through the filters as one input (one
    // onValueChanged). Ignored while read-only or not interactable.
    void Type(std::string_view typed);
    // Removes the last character.
    void Backspace();

    // `text` as the filters of this type, line type and limit would store it.
    static std::string Filter(std::string_view text, ContentType type, LineType lineType, int characterLimit);
    // Number of characters (UTF-8 code points).
    static std::size_t CharacterCount(std::string_view text);

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Set(std::string_view value, bool sendCallback);
    void UpdateLabel();

    std::string text_;
    bool focused_ = false;
};

} // namespace engine

/*
 * Filters, stores and displays the text of an entry box. Set refilters a whole value from empty,
 * while Type extends the stored text; both go through AppendFiltered, which asks Validate about
 * one code point at a time, given the text accepted so far. A changed result is stored first, then
 * the label and placeholder are refreshed, and only then is onValueChanged raised, so handlers see
 * a consistent field. Focus is a separate flag driven by click, selection and enable state.
 */
#include "engine/ui/widgets/InputField.h"

#include "engine/core/Scene.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Text.h"

#include <string_view>

namespace engine {

namespace {

// Decodes one UTF-8 code point at text[i] and advances i; malformed bytes come out one at a time as
// themselves.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    // The lead byte tells how many continuation bytes follow; bytes that cannot lead a sequence
    // get 0 and stand for themselves. For C3 A9, extra is 1, the lead contributes 3, and (3 << 6)
    // | 0x29 gives 0xE9.
    int extra = b >= 0xC2 && b < 0xE0 ? 1 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xF0 && b < 0xF5 ? 3 : 0;
    // A sequence cut off by the end of the text must not be read past it, so its lead byte is
    // taken alone.
    if (extra > 0 && i + extra >= text.size()) extra = 0;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = byte(i + k);
        // On a broken sequence only the lead byte is consumed; the byte that broke it is decoded
        // afresh on the next call.
        if ((c & 0xC0) != 0x80) {
            extra = 0;
            cp = b;
            break;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += 1 + extra;
    return cp;
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Letters of other scripts (names are often not Latin) count as letters too.
bool IsLetter(char32_t c) { return IsAsciiLetter(c) || c >= 0x80; }
char32_t ToUpper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
char32_t ToLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Steps back over continuation bytes to the lead byte. Returns 0 for empty text.
char32_t LastCodePoint(std::string_view s) {
    if (s.empty()) return 0;
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return NextCodePoint(s, i);
}

// The character to append to `sofar` for the typed `c`, or 0 when it is refused.
char32_t Validate(std::string_view sofar, char32_t c, InputField::ContentType type,
                  InputField::LineType line) {
    using CT = InputField::ContentType;
    // 0 doubles as the refusal code, so a NUL character can never be stored.
    if (c == 0) return 0;
    // Passing this test is not enough: the content type below may still refuse the break.
    if ((c == '\n' || c == '\r') && line != InputField::LineType::MultiLineNewline) return 0;
    char32_t last = LastCodePoint(sofar);
    switch (type) {
    case CT::Standard:
    case CT::Autocorrected:
    case CT::Password:
    case CT::Custom:
        return c;
    case CT::IntegerNumber:
        if (IsDigit(c) || (c == '-' && sofar.empty())) return c;
        return 0;
    case CT::DecimalNumber:
        if (IsDigit(c) || (c == '-' && sofar.empty())) return c;
        if (c == '.' && sofar.find('.') == std::string_view::npos) return c;
        return 0;
    case CT::Pin:
        return IsDigit(c) ? c : 0;
    case CT::Alphanumeric:
        return IsDigit(c) || IsAsciiLetter(c) ? c : 0;
    case CT::Name:
        // Case is forced except right after an apostrophe, where it is kept: "o'BRIEN" becomes
        // "O'Brien". Letters outside ASCII pass unchanged.
        if (IsLetter(c)) {
            bool wordStart = sofar.empty() || last == ' ';
            if (wordStart) return ToUpper(c);
            return last == '\'' ? c : ToLower(c);
        }
        if (c == ' ') return !sofar.empty() && last != ' ' && last != '\'' ? c : 0;
        if (c == '\'')
            return !sofar.empty() && last != ' ' && sofar.find('\'') == std::string_view::npos ? c : 0;
        return 0;
    case CT::EmailAddress: {
        if (IsDigit(c) || IsAsciiLetter(c)) return c;
        if (c == '@') return sofar.find('@') == std::string_view::npos ? c : 0;
        if (c == '.') return last != '.' ? c : 0;
        static constexpr std::string_view specials = "!#$%&'*+-/=?^_`{|}~";
        // The range test comes before the cast, which would otherwise cut a larger code point down
        // to some unrelated char.
        return c < 0x80 && specials.find(static_cast<char>(c)) != std::string_view::npos ? c : 0;
    }
    }
    return 0;
}

// Appends `typed` to `text` through the filters, up to the limit.
void AppendFiltered(std::string& text, std::string_view typed, InputField::ContentType type,
                    InputField::LineType line, int limit) {
    std::size_t count = InputField::CharacterCount(text);
    // Refused characters use up no room: "1a23" as an IntegerNumber with limit 3 gives "123". The
    // index advances inside NextCodePoint, so skipping cannot stall the loop. A limit of 0 or less
    // means no limit.
    for (std::size_t i = 0; i < typed.size();) {
        if (limit > 0 && count >= static_cast<std::size_t>(limit)) break;
        char32_t c = Validate(text, NextCodePoint(typed, i), type, line);
        if (c == 0) continue;
        AppendUtf8(text, c);
        ++count;
    }
}

} // namespace

std::size_t InputField::CharacterCount(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) NextCodePoint(text, i);
    return n;
}

std::string InputField::Filter(std::string_view text, ContentType type, LineType lineType,
                               int characterLimit) {
    std::string out;
    AppendFiltered(out, text, type, lineType, characterLimit);
    return out;
}

std::string InputField::DisplayText() const {
    if (contentType == ContentType::Password || contentType == ContentType::Pin)
        return std::string(CharacterCount(text_), asteriskChar);
    return text_;
}

void InputField::Set(std::string_view value, bool sendCallback) {
    std::string filtered = Filter(value, contentType, lineType, characterLimit);
    // The comparison uses the filtered text, so input that differs only in refused characters
    // raises no event.
    if (filtered == text_) return;
    text_ = std::move(filtered);
    UpdateLabel();
    if (sendCallback) onValueChanged.Invoke(text_);
}

void InputField::Type(std::string_view typed) {
    if (readOnly || !IsInteractable()) return;
    // Working on a copy lets the whole input count as one change, with a single event.
    std::string next = text_;
    AppendFiltered(next, typed, contentType, lineType, characterLimit);
    if (next == text_) return;
    text_ = std::move(next);
    UpdateLabel();
    onValueChanged.Invoke(text_);
}

void InputField::Backspace() {
    if (readOnly || !IsInteractable() || text_.empty()) return;
    // Finds the lead byte of the last character, so that a multi-byte one goes as a whole: "aé" is
    // three bytes and is cut at index 1.
    std::size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
    text_.erase(i);
    UpdateLabel();
    onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable()) return;
    focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a handler that deactivates the field again does not raise
    // onEndEdit twice.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent.Get()) label->text = DisplayText();
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    DeactivateInputField();
    Selectable::OnDeselect(e);
}

void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(placeholder);
    map.Remap(textComponent);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    // Focus is dropped directly here, so disabling the field raises no onEndEdit.
    focused_ = false;
    Selectable::OnDisable();
}

} // namespace engine

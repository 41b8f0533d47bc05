#pragma once
// A UI label. The text is kept exactly as set, rich-text tags included; PlainText() gives what a reader
// would see. Nothing is drawn: font, size, alignment and overflow are stored state.
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

#include <string>
#include <string_view>

namespace engine {

class Text : public Graphic {
    ENGINE_COMPONENT(Text)
  public:
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
    enum class HorizontalWrapMode { Wrap, Overflow };
    enum class VerticalWrapMode { Truncate, Overflow };

    std::string text;
    std::string font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    bool resizeTextForBestFit = false;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    void SetText(std::string value) { text = std::move(value); }
    // The text without the <color=..>, <b>, <i> and <size=..> tags (and their closing tags) when rich
    // text is on; the text as it is otherwise, since the tags then show literally.
    std::string PlainText() const;
    static std::string StripRichText(std::string_view text);
};

} // namespace engine

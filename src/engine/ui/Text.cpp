#include "engine/ui/Text.h"

namespace engine {

namespace {

// Length of the rich-text tag starting at text[i] (which is '<'), or 0 when none starts there.
std::size_t TagLength(std::string_view text, std::size_t i) {
    std::string_view rest = text.substr(i);
    for (std::string_view simple : {"<b>", "</b>", "<i>", "</i>", "</color>", "</size>"})
        if (rest.starts_with(simple)) return simple.size();
    for (std::string_view valued : {"<color=", "<size="}) {
        if (!rest.starts_with(valued)) continue;
        std::size_t end = rest.find_first_of("<>", valued.size());
        // A tag needs a value and its closing '>'.
        if (end == std::string_view::npos || rest[end] != '>' || end == valued.size()) return 0;
        return end + 1;
    }
    return 0;
}

} // namespace

std::string Text::StripRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            if (std::size_t n = TagLength(text, i)) {
                i += n;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::string Text::PlainText() const { return supportRichText ? StripRichText(text) : text; }

} // namespace engine

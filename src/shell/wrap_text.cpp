#include "shell/wrap_text.h"

namespace {

struct Group {
    std::string text;       // the group, its words one space apart
    std::string separator;  // the spaces before it in the text ("" for the first)
};

std::vector<Group> groupsOf(const std::string& text) {
    std::vector<Group> groups;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        std::string separator = groups.empty() ? "" : text.substr(at, start - at);
        // A group runs up to the next run of two spaces.
        size_t end = text.find("  ", start);
        if (end == std::string::npos) end = text.size();
        while (end > start && text[end - 1] == ' ') --end;
        groups.push_back({text.substr(start, end - start), separator});
        at = end;
    }
    return groups;
}

}  // namespace

std::vector<std::string> wrapToWidth(const std::string& text, float maxWidth,
                                     const std::function<float(const std::string&)>& widthOf) {
    std::vector<std::string> lines;
    std::string line;
    const auto place = [&](const std::string& piece, const std::string& separator) {
        if (line.empty()) {
            line = piece;
        } else if (widthOf(line + separator + piece) <= maxWidth) {
            line += separator + piece;
        } else {
            lines.push_back(line);
            line = piece;
        }
    };
    for (const Group& group : groupsOf(text)) {
        if (widthOf(group.text) <= maxWidth) {
            place(group.text, group.separator);
            continue;
        }
        // Words within a group are one space apart.
        size_t start = 0;
        while (start <= group.text.size()) {
            size_t end = group.text.find(' ', start);
            if (end == std::string::npos) end = group.text.size();
            place(group.text.substr(start, end - start), start == 0 ? group.separator : " ");
            start = end + 1;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

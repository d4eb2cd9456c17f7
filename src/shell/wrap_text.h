// Lines of a note broken to fit a width, for windows narrower than the note
// (a phone held upright).
#pragma once

#include <functional>
#include <string>
#include <vector>

// Breaks text into lines no wider than maxWidth as widthOf measures them.
// Groups set apart by two or more spaces ("p pause    m mute") stay whole
// where they fit, and a line breaks between them first; a group too wide for
// a line breaks between its words. A word wider than a line has one of its own.
std::vector<std::string> wrapToWidth(const std::string& text, float maxWidth,
                                     const std::function<float(const std::string&)>& widthOf);

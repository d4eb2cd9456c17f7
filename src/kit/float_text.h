// A float as the shortest text that reads back as the same float, spelled as
// std::to_chars(first, last, value) spells it, on every standard library.
#pragma once

#include <string>

namespace kit {

// The fewest significant digits that read back as v, the ones closest to v
// where several do; then the shorter of the fixed ("0.001", "35221552") and
// scientific ("1e+05", "1.234e-07") spellings, fixed on a tie. A whole number
// in fixed spelling shows all its digits exactly. "inf", "-inf", "nan",
// "-nan", "0", "-0" as to_chars writes them.
std::string floatText(float v);

}  // namespace kit

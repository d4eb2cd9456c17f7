// Counts the draws of the shared random sequence made since it was created,
// so a test can check how many draws an operation takes.
#pragma once

#include <cstdint>

#include "kit/kit.h"

struct DrawCounter {
    uint64_t start = kit::randomDrawCount();
    uint64_t count() const { return kit::randomDrawCount() - start; }
};

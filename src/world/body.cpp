// The Body record's own operations: the on-screen test and removal by position.
#include "world/body.h"

#include "kit/kit.h"

bool Body::isOnScreen() const {
    const float margin = static_cast<float>(5 * radius);
    const float width = static_cast<float>(kit::windowWidth());
    const float height = static_cast<float>(kit::windowHeight());
    return pos.x > -margin && pos.x < width + margin && pos.y > -margin && pos.y < height + margin;
}

void removeBody(std::vector<Body>& bodies, size_t i) {
    bodies.erase(bodies.begin() + static_cast<std::ptrdiff_t>(i));
}

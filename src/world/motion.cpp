#include "world/body.h"

void Body::steer(Vec3, Vec3) {}
void Body::move() {}
void Body::tickTimers() {}

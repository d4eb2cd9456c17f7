#include "world/body.h"

void Body::generate(int32_t, float) {}
void Body::giveGift() {}

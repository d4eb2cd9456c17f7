/*
 * Drawing a Body, its dying or its blast rings puts nothing on screen: the three members are
 * empty.
 */
#include "world/body.h"

void Body::drawBody() const {}
void Body::drawDying() const {}
void Body::drawBlastRings() const {}

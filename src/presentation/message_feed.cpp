/*
 * The feed keeps and shows nothing: a pushed message is dropped, and updating or drawing has no
 * effect.
 */
#include "presentation/message_feed.h"

MessageFeed::MessageFeed() {}
void MessageFeed::pushMessage(const std::string&) {}
void MessageFeed::updateFeed() {}
void MessageFeed::drawFeed() const {}

#include "world/name_generator.h"

std::string NameGenerator::pickLetter() { return "e"; }
std::string NameGenerator::pickCapital() { return "E"; }
std::string NameGenerator::makeName(int) { return buffer; }
std::string NameGenerator::makeWord(int) { return buffer; }
std::string NameGenerator::makePhrase(int) { return ""; }

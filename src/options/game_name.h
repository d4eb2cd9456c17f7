#pragma once

// The window's title.
inline constexpr const char* kGameName = "Orrery Drift";

// The name and version the engine gives itself: in its banner, to the
// interfaces and in the games it saves.
#pragma once

constexpr char EngineName[] = "Kiv 0.8.7b";

// The console's two shaders as SPIR-V words, compiled from ConsoleQuad.vert and
// ConsoleQuad.frag at build time (glslangValidator, from the renderer's CMake).
#pragma once

#include <cstdint>

#include "renderers/vulkan/ConsoleQuad.frag.h"
#include "renderers/vulkan/ConsoleQuad.vert.h"

/*
 * Defines a shader renderer maker that builds nothing.
 */
#include "Renderer.h"
namespace vorlik { namespace renderers {
// Null even when the context's `shaders` is true; callers must check.
Renderer* makeShaderRenderer(const ContextInfo&) { return nullptr; }
} }

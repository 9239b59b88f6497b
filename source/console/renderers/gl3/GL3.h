// The GL 3 / GLES 3 entry points of the shader renderer. Mesa's libGL exports
// them on Linux, so their prototypes are declared and called directly; an
// Emscripten build takes them from the GLES 3 header (WebGL 2). On Windows
// opengl32 exports only GL 1.1: the rest come through wglGetProcAddress into
// the small table below (a loader library would have to be cross-built too;
// these few dozen names are all the renderer calls).
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#elif defined(_WIN32)
#include "platform/GL.h"
#include <GL/glext.h>

namespace vorlik {
namespace renderers {

// One row per entry point: its pointer type from glext.h, then its GL name without the "gl". The
// list is expanded with a macro passed as X, so a row is the only place where a type is written
// down. Each row needs a matching #define further down. Without it, a call to the gl name finds no
// declaration here; a #define without a row names a field that does not exist and fails to compile
// where it is used.
#define VORLIK_GL3_FUNCTIONS(X)                                                                    \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                       \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                         \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                             \
    X(PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation)                                         \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                             \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                                           \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                   \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                                       \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)                                       \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                               \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                             \
    X(PFNGLCLEARDEPTHFPROC, ClearDepthf)                                                           \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                       \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                       \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                         \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                       \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                       \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                                     \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                         \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                             \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)                                           \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                   \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                             \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                                           \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                   \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                         \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                 \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                             \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                           \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                                               \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                         \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                               \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                               \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                             \
    X(PFNGLUNIFORM4IPROC, Uniform4i)                                                               \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                             \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                           \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer)                                         \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)

// One pointer per row, null until filled. The PFN types carry the GL calling convention, which
// matters in 32-bit Windows builds, so a field must keep the exact type of its function.
struct GL3Functions {
// Turns a row into a member: X(PFNGLUSEPROGRAMPROC, UseProgram) becomes "PFNGLUSEPROGRAMPROC
// UseProgram = nullptr;". The semicolon belongs here because the rows have no separators.
#define VORLIK_GL3_FIELD(type, name) type name = nullptr;
    VORLIK_GL3_FUNCTIONS(VORLIK_GL3_FIELD)
#undef VORLIK_GL3_FIELD
};
// One table shared by all who include this header, so exactly one source file must define it.
// wglGetProcAddress answers for the current context, so the table holds the addresses of one
// loading at a time.
extern GL3Functions gGL3;
// Must succeed before the first use of a gl name redirected below, as those calls go straight
// through the pointers with no null check. Declared only in the Windows branch, so a caller needs
// the same platform condition.
bool loadGL3Functions(); // with a context current; false when any entry point is missing

} // namespace renderers
} // namespace vorlik

// From here on, renderer code writes plain GL calls on every platform; here glUseProgram(p)
// becomes vorlik::renderers::gGL3.UseProgram(p). The names are fully qualified so that they
// resolve from any namespace. Macros ignore scope, so a header that declares these functions
// itself has to be included before this one, or its declarations would be rewritten.
#define glActiveTexture vorlik::renderers::gGL3.ActiveTexture
#define glAttachShader vorlik::renderers::gGL3.AttachShader
#define glBindAttribLocation vorlik::renderers::gGL3.BindAttribLocation
// Desktop GL only: the GLES 3 header does not declare it, so a call must be kept out of the
// Emscripten build. It takes effect at the next link of the program.
#define glBindFragDataLocation vorlik::renderers::gGL3.BindFragDataLocation
#define glBindBuffer vorlik::renderers::gGL3.BindBuffer
#define glBindSampler vorlik::renderers::gGL3.BindSampler
#define glBindVertexArray vorlik::renderers::gGL3.BindVertexArray
#define glBlendEquation vorlik::renderers::gGL3.BlendEquation
#define glBlendEquationSeparate vorlik::renderers::gGL3.BlendEquationSeparate
#define glBlendFuncSeparate vorlik::renderers::gGL3.BlendFuncSeparate
#define glBufferData vorlik::renderers::gGL3.BufferData
// The float form comes from GLES and joined core desktop GL only in 4.1, so an older context has
// it only through an extension.
#define glClearDepthf vorlik::renderers::gGL3.ClearDepthf
#define glCompileShader vorlik::renderers::gGL3.CompileShader
#define glCreateProgram vorlik::renderers::gGL3.CreateProgram
#define glCreateShader vorlik::renderers::gGL3.CreateShader
#define glDeleteBuffers vorlik::renderers::gGL3.DeleteBuffers
#define glDeleteProgram vorlik::renderers::gGL3.DeleteProgram
#define glDeleteSamplers vorlik::renderers::gGL3.DeleteSamplers
#define glDeleteShader vorlik::renderers::gGL3.DeleteShader
#define glDeleteVertexArrays vorlik::renderers::gGL3.DeleteVertexArrays
#define glDrawArraysInstanced vorlik::renderers::gGL3.DrawArraysInstanced
#define glEnableVertexAttribArray vorlik::renderers::gGL3.EnableVertexAttribArray
#define glGenBuffers vorlik::renderers::gGL3.GenBuffers
#define glGenSamplers vorlik::renderers::gGL3.GenSamplers
#define glGenVertexArrays vorlik::renderers::gGL3.GenVertexArrays
#define glGetProgramiv vorlik::renderers::gGL3.GetProgramiv
#define glGetShaderInfoLog vorlik::renderers::gGL3.GetShaderInfoLog
#define glGetShaderiv vorlik::renderers::gGL3.GetShaderiv
#define glGetUniformLocation vorlik::renderers::gGL3.GetUniformLocation
#define glLinkProgram vorlik::renderers::gGL3.LinkProgram
#define glSamplerParameteri vorlik::renderers::gGL3.SamplerParameteri
#define glShaderSource vorlik::renderers::gGL3.ShaderSource
#define glUniform1i vorlik::renderers::gGL3.Uniform1i
#define glUniform4f vorlik::renderers::gGL3.Uniform4f
#define glUniform4fv vorlik::renderers::gGL3.Uniform4fv
#define glUniform4i vorlik::renderers::gGL3.Uniform4i
#define glUseProgram vorlik::renderers::gGL3.UseProgram
// A divisor of 1 advances the attribute once per instance instead of once per vertex; 0 is the
// per-vertex default.
#define glVertexAttribDivisor vorlik::renderers::gGL3.VertexAttribDivisor
// Keeps integers as integers for int or uint shader inputs, where glVertexAttribPointer converts
// to float.
#define glVertexAttribIPointer vorlik::renderers::gGL3.VertexAttribIPointer
#define glVertexAttribPointer vorlik::renderers::gGL3.VertexAttribPointer
#else
#ifndef GL_GLEXT_PROTOTYPES
// Has to come before both includes: glext.h declares the prototypes only when this is set, and a
// GL header may pull it in first, after which its include guard makes a second include empty. In
// this branch the calls bind at link time, with no table and no loading step.
#define GL_GLEXT_PROTOTYPES 1
#endif
#include "platform/GL.h"
#include <GL/glext.h>
#endif

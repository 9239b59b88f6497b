// Faces found by fontconfig, as any Linux program would get them.
#include "platform/FontFile.h"

#include <fontconfig/fontconfig.h>

namespace vorlik {
namespace platform {

// Asks fontconfig for the single closest face, so an unknown name normally yields a substitute
// rather than false. False means fontconfig did not start or the match names no file; `file` and
// `index` are then left unwritten.
bool findFontFile(const std::string& face, int size, std::string* file, int* index) {
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, size);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Matching expects both substitutions first: the configuration's rules, then defaults for
    // whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    bool found = false;
    FcChar8* path = nullptr;
    // `path` points into `match`, so the string is copied out before the pattern is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        *file = reinterpret_cast<const char*>(path);
        // A collection file holds several faces, numbered from 0; without a number the first is
        // taken.
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch)
            *index = 0;
        found = true;
    }
    if (match)
        FcPatternDestroy(match);
    return found;
}

// Fontconfig's sort puts the faces closest to a bold monospace one first;
// of those, only the faces whose character set holds the code point count.
bool eachFallbackFontFile(char32_t codePoint, int size,
                          bool (*found)(const char* file, int index, void* user), void* user) {
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, static_cast<FcChar32>(codePoint));
    // The character set only influences the ranking, so the loop below still has to test each face
    // for the code point.
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, size);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps faces that add no new characters over earlier ones; trimmed away, they could
    // not be tried after `found` turns down an earlier face.
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    bool done = false;
    // A null set skips the loop and gives false; otherwise the first accepted face ends it.
    for (int i = 0; fonts && i < fonts->nfont && !done; ++i) {
        FcCharSet* chars = nullptr;
        FcChar8* path = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
            !FcCharSetHasChar(chars, static_cast<FcChar32>(codePoint)) ||
            FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch)
            continue;
        if (FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        // `path` belongs to the font set, destroyed below, so `found` must copy it to keep it.
        done = found(reinterpret_cast<const char*>(path), index, user);
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    return done;
}

} // namespace platform
} // namespace vorlik

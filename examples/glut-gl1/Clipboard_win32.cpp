// The Win32 clipboard's CF_TEXT.
#include "Clipboard.h"

#include "platform/Windows.h"

namespace vorlik {
namespace demo {

std::string clipboardText() {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr))
        return {};
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) {
            // The text ends at its NUL, but never past the block it lives in.
            const SIZE_T size = GlobalSize(data);
            SIZE_T n = 0;
            while (n < size && chars[n])
                ++n;
            text.assign(chars, n);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace demo
} // namespace vorlik

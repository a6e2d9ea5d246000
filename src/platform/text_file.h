// Opening a text file by a wide-character name.
//
// The name is converted to the multibyte encoding of the current C locale
// (LC_CTYPE) and the file is opened with fopen.  Names that cannot be
// converted (a character the locale cannot encode, a name longer than the
// platform's path limit) are treated like files that cannot be opened.
#ifndef LATTIX_SRC_PLATFORM_TEXT_FILE_H
#define LATTIX_SRC_PLATFORM_TEXT_FILE_H

#include <cstddef>
#include <cstdio>

namespace Lattix {

// Longest converted name, terminating NUL included, that OpenTextFileForAppend
// accepts (the usual PATH_MAX of the platform).
inline constexpr std::size_t kMaxNativeFileName = 4096;

// Converts a NUL-terminated wide name into out (capacity bytes, NUL
// terminated).  Returns false, leaving out unspecified, when name is null,
// a character cannot be converted in the current locale, or the result does
// not fit.  Thread-safe: the conversion keeps its state locally.
bool WideFileNameToNative(const wchar_t* name, char* out,
                          std::size_t capacity) noexcept;

// Opens the named file for appending in text mode ("a"); creates it when it
// does not exist.  Returns null when the name cannot be converted or the file
// cannot be opened.  The caller closes the file with std::fclose.
std::FILE* OpenTextFileForAppend(const wchar_t* name) noexcept;

}  // namespace Lattix

#endif  // LATTIX_SRC_PLATFORM_TEXT_FILE_H

#pragma once

#include <string>

namespace Velkaro::WrapperLib
{

// Strict UTF-8 to UTF-16: a malformed sequence (bad lead or continuation
// byte, overlong form, surrogate, beyond U+10FFFF, cut short) becomes U+FFFD
// so a bad item name can never read past its text or produce a broken pair.
std::u16string ConvertUtf8ToUtf16(const std::string& text);

// UTF-16 back to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ConvertUtf16ToUtf8(const std::u16string& text);

} // namespace Velkaro::WrapperLib

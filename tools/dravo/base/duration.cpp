#include "base/duration.h"

#include <cctype>
#include <cstdlib>

#include "base/arguments.h"

namespace dravo {

std::chrono::milliseconds parseDuration(const std::string& text, const char* name) {
    size_t digitsEnd = 0;
    while (digitsEnd < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[digitsEnd])) || text[digitsEnd] == '.'))
        ++digitsEnd;
    const std::string number = text.substr(0, digitsEnd);
    const std::string unit = text.substr(digitsEnd);
    const bool wellFormed = !number.empty() && number.find('.') == number.rfind('.') &&
                            number != "." && (unit == "ms" || unit == "s");
    if (!wellFormed)
        throw UsageError(std::string(name) + " is not a duration: '" + text +
                         "' (a number and ms or s: 250ms, 2s)");
    const double value = std::strtod(number.c_str(), nullptr) * (unit == "s" ? 1000.0 : 1.0);
    if (value > 3600.0 * 1000.0)
        throw UsageError(std::string(name) + " out of range: " + text + " (must be 0 to 3600s)");
    return std::chrono::milliseconds(static_cast<long long>(value + 0.5));
}

}  // namespace dravo

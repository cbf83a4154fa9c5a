#include "NumberText.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>

bool ParseDouble(std::string_view text, double& value)
{
    if (text.empty())
        return false;
    // fast_float, like strtod, accepts no leading '+'; files write it now and then.
    if (text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto result = fast_float::from_chars(text.data(), end, value);
    return result.ptr == end &&
           (result.ec == std::errc() || result.ec == std::errc::result_out_of_range);
}

bool ParseInteger(std::string_view text, long long& value)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

void AppendShortest(std::string& out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

bool IsExactFloat(double value)
{
    if (value != value)
        return true;
    // Outside float's range the conversion is undefined, and no such value is a float anyway.
    if (value > 3.4028234663852886e38 || value < -3.4028234663852886e38)
        return std::isinf(value);
    return static_cast<double>(static_cast<float>(value)) == value;
}

/*
 * Formats counts with thousands separators and draws or erases a single progress line, using a
 * carriage return and an erase-to-end-of-line escape.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cstring>

void FormatCount(char* buffer, std::size_t size, long long value)
{
    char digits[32];
    // The magnitude's digits are printed first so that commas can be placed by their distance from
    // the end.
    std::snprintf(digits, sizeof digits, "%lld", value < 0 ? -value : value);
    const std::size_t length = std::strlen(digits);
    std::size_t out = 0;
    if (value < 0 && out + 1 < size)
        buffer[out++] = '-';
    for (std::size_t i = 0; i < length && out + 1 < size; ++i) {
        // A comma goes before each digit followed by a multiple of three digits: 1234567 has
        // length 7, so commas go before indices 1 and 4.
        if (i > 0 && (length - i) % 3 == 0 && out + 1 < size)
            buffer[out++] = ',';
        if (out + 1 < size)
            buffer[out++] = digits[i];
    }
    buffer[out] = '\0';
}

void ProgressBar::Draw(int triangles, int start, int target, double elapsedSeconds)
{
    constexpr int kWidth = 20;
    const int span = start - target;
    // With start 200,000, target 100,000 and 152,301 triangles left, fraction is 47,699 / 100,000,
    // drawn as 9 of 20 marks and 47%.
    double fraction = span > 0 ? static_cast<double>(start - triangles) / span : 1.0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    const int filled = static_cast<int>(fraction * kWidth);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';

    char now[32];
    char goal[32];
    char rate[32];
    FormatCount(now, sizeof now, triangles);
    FormatCount(goal, sizeof goal, target);
    const double perSecond = elapsedSeconds > 0.0 ? (start - triangles) / elapsedSeconds : 0.0;
    FormatCount(rate, sizeof rate, static_cast<long long>(perSecond));
    std::fprintf(terminal_, "\r[%s] %3d%%  %s -> %s triangles  %s tri/s  %.1f s\x1b[K", bar,
                 static_cast<int>(fraction * 100.0), now, goal, rate, elapsedSeconds);
    std::fflush(terminal_);
    drawn_ = true;
}

void ProgressBar::Clear()
{
    // Without a drawn line there is nothing to erase, so other output on the terminal is left
    // untouched.
    if (!drawn_)
        return;
    std::fputs("\r\x1b[K", terminal_);
    std::fflush(terminal_);
    drawn_ = false;
}

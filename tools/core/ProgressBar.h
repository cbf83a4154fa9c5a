#pragma once
// One redrawn line on a terminal: how far a simplification has come.
//
//   [##########..........]  48%  152,301 -> 100,000 triangles  51,200 tri/s  2.1 s

#include <atomic>
#include <cstdio>

class ProgressBar {
public:
    explicit ProgressBar(std::FILE* terminal) : terminal_(terminal) {}

    // Redraws the line. start and target are the counts the run began at and aims for.
    void Draw(int triangles, int start, int target, double elapsedSeconds);
    // Erases the line if one was drawn.
    void Clear();

private:
    std::FILE* terminal_;
    std::atomic<bool> drawn_{false};  // Clear may come from the signal thread
};

// 1234567 -> "1,234,567".
void FormatCount(char* buffer, std::size_t size, long long value);

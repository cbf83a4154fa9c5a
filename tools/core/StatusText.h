#pragma once
// The entry point's status word in words.

#include <string>

// 1 "simplified"; 2 also says that defective input vertices were kept fixed; anything else
// "failed".
std::string StatusText(int status);

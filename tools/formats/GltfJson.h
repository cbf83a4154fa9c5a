#pragma once
// nlohmann/json for the glTF checks, and the reading of their counts and indices. Include it only
// from the glTF checks' sources.

// nlohmann/json's inlined templates trip GCC's -Wnull-dereference flow analysis (in the
// library's own code, on paths it guards); the warning is off in the files that include this.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif
#include <nlohmann/json.hpp>

#include <cstdint>

// object[key] as a non-negative integer, or fallback when absent (or object is no object);
// false when present but not such a number.
bool GltfCount(const nlohmann::json& object, const char* key, std::uint64_t& value,
               std::uint64_t fallback = 0);

// True when object is an object with key.
bool GltfHas(const nlohmann::json& object, const char* key);

/*
 * Keeps one 64-bit fingerprint per (mesh, mode) key in a map, plus an order vector. Lookups go
 * through the map, while Save writes cases in the order they were first added. Load parses a pin
 * file line by line into Add. Compare reports changed fingerprints and cases missing on either
 * side. Fingerprint is FNV-1a 64 over a byte range.
 */
#include "PinnedResults.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace crosscheck {

std::uint64_t Fingerprint(const unsigned char* bytes, std::size_t count)
{
    // Starts from the FNV offset basis, then XORs in each byte before multiplying by the 64-bit
    // FNV prime; a count of zero returns the offset basis.
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

void PinnedResults::Add(const std::string& mesh, int mode, std::uint64_t fingerprint)
{
    const Key key(mesh, mode);
    // A new key is appended to order_ once. A repeated key only has its fingerprint overwritten,
    // so it keeps its first position and the last value wins.
    if (fingerprints_.emplace(key, fingerprint).second)
        order_.push_back(key);
    else
        fingerprints_[key] = fingerprint;
}

bool PinnedResults::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Skipped lines are still counted, so error messages name the file's real line number.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string mesh;
        int mode = 0;
        std::string hex;
        std::string rest;
        // A successful read into rest means an extra field. Only exactly 16 lowercase hex digits
        // pass, so stoull cannot overflow, and uppercase digits are rejected.
        if (!(fields >> mesh >> mode >> hex) || (fields >> rest) || hex.size() != 16 ||
            hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
            error = path + ":" + std::to_string(number) + ": not '<mesh> <mode> <16 hex digits>'";
            return false;
        }
        Add(mesh, mode, std::stoull(hex, nullptr, 16));
    }
    return true;
}

bool PinnedResults::Save(const std::string& path) const
{
    std::ofstream out(path, std::ios::trunc);
    out << "# Pinned simplification results: <mesh> <mode> <FNV-1a 64 of the case's canonical\n"
           "# bytes>. A change here is a change of the simplifier's output; the commit that\n"
           "# re-pins must say why. Re-pin with: crosscheck OUT LIBRARY --pinned FILE --update\n";
    for (const Key& key : order_) {
        char hex[17];
        // Zero padding to 16 digits keeps leading zeros, so Load's length check accepts the line;
        // hex holds 16 digits plus the terminator.
        std::snprintf(hex, sizeof hex, "%016" PRIx64, fingerprints_.at(key));
        out << key.first << ' ' << key.second << ' ' << hex << '\n';
    }
    return static_cast<bool>(out);
}

std::vector<std::string> PinnedResults::Compare(const PinnedResults& pinned) const
{
    std::vector<std::string> differences;
    // Walks the map, so differences are listed by mesh name and then mode, not in run order.
    for (const auto& [key, fingerprint] : fingerprints_) {
        const std::string name = key.first + " mode " + std::to_string(key.second);
        const auto found = pinned.fingerprints_.find(key);
        if (found == pinned.fingerprints_.end())
            differences.push_back(name + ": not pinned");
        else if (found->second != fingerprint)
            differences.push_back(name + ": result differs from the pinned one");
    }
    // A second pass finds pins that have no case in this run.
    for (const auto& [key, fingerprint] : pinned.fingerprints_) {
        (void)fingerprint;
        if (!fingerprints_.count(key))
            differences.push_back(key.first + " mode " + std::to_string(key.second) +
                                  ": pinned but not run");
    }
    return differences;
}

}  // namespace crosscheck
